#pragma once
// A burst of small particles thrown out from the object, e.g. the sparks of a
// kart bouncing off a wall. Play() starts one burst; the particles fly, fall
// and shrink away in game time (a paused game freezes them). The simulation
// is here, so it runs and can be tested headless; the renderer only draws
// `particles()`.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/graphics/Color.h"

namespace engine {

class ParticleBurst : public Component {
public:
    struct Particle {
        glm::vec3 position;  // world
        glm::vec3 velocity;  // world units per second
        float age;           // seconds since the burst
    };

    // Particles per Play(). Each Play() replaces the previous burst.
    int count = 24;
    // World units per second at launch; directions are spread over the upper half sphere.
    float speed = 4;
    // Seconds a particle lives; it shrinks linearly to nothing over that time.
    float lifetime = 0.6f;
    // Edge of a particle's cube at launch, world units.
    float size = 0.15f;
    // World units per second squared, downwards.
    float gravity = 9.81f;
    Color color{1, 0.85f, 0.3f, 1};
    // Fixes the pattern of directions: the same seed gives the same bursts, in order.
    std::uint32_t seed = 0x2545F491u;

    void Play() {
        if (m_State == 0) m_State = seed ? seed : 1u;
        m_Particles.clear();
        m_Particles.reserve(static_cast<std::size_t>(std::max(count, 0)));
        const glm::vec3 origin = transform().position();
        for (int i = 0; i < count; ++i) {
            // Uniform over the upper half sphere: z = cos(polar) uniform in [0, 1).
            const float up = Next01();
            const float around = Next01() * 6.2831853f;
            const float flat = std::sqrt(std::max(0.0f, 1 - up * up));
            const glm::vec3 dir{flat * std::cos(around), up, flat * std::sin(around)};
            m_Particles.push_back({origin, dir * speed, 0});
        }
    }
    bool isPlaying() const { return !m_Particles.empty(); }
    const std::vector<Particle>& particles() const { return m_Particles; }
    // Edge length of a particle of this age.
    float SizeAt(float age) const { return lifetime > 0 ? size * std::max(0.0f, 1 - age / lifetime) : 0; }

protected:
    void Update() override {
        if (m_Particles.empty()) return;
        const float dt = time().deltaTime();
        for (auto& p : m_Particles) {
            p.velocity.y -= gravity * dt;
            p.position += p.velocity * dt;
            p.age += dt;
        }
        std::erase_if(m_Particles, [this](const Particle& p) { return p.age >= lifetime; });
    }

private:
    float Next01() {
        // xorshift32: cheap, deterministic, good enough for spark directions.
        m_State ^= m_State << 13;
        m_State ^= m_State >> 17;
        m_State ^= m_State << 5;
        return static_cast<float>(m_State >> 8) / 16777216.0f;
    }
    std::uint32_t m_State = 0;  // 0 until the first burst takes `seed`
    std::vector<Particle> m_Particles;
};

}  // namespace engine
