// The auto-steering of KeyboardInput: on every level but the steering level
// its object turns towards the next waypoint of a closed loop.
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "game/voice/KeyboardInput.h"

namespace KartGame::KartSystems {

void KeyboardInput::AutoSteer() {
    const int count = static_cast<int>(waypoints.size());
    if (count > 0) {
        if (num < 0 || num >= count) num = 0;  // a scene that set num past the loop
        if (engine::GameObject* waypoint = waypoints[static_cast<std::size_t>(num)]) {
            if (glm::distance(transform().position(), waypoint->transform().position()) < minDist) {
                num = num + 1 == count ? 0 : num + 1;
                engine::GameObject* next = waypoints[static_cast<std::size_t>(num)];
                target = next ? &next->transform() : nullptr;
            }
        }
    }
    if (OnSteeringLevel()) return;
    if (!target) return;
    const glm::vec3 towards = target->position() - transform().position();
    const float length = glm::length(towards);
    if (length < 1e-5f) return;  // on the waypoint: no direction to face
    const glm::vec3 dir = towards / length;
    if (std::fabs(dir.y) > 0.99999f) return;  // straight above or below: no upright facing
    const glm::quat look = engine::math::LookRotation(dir, glm::vec3(0, 1, 0));
    transform().SetRotation(engine::math::Nlerp(transform().rotation(), look, speed * time().deltaTime()));
}

}  // namespace KartGame::KartSystems
