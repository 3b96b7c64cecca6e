#pragma once
// A box-shaped trigger volume across the track: reports the racer whose
// collider enters it, and knows where a kart is put back on the track (the
// ground under the checkpoint, found at start by a ray straight down).
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/physics/Physics.h"

namespace KartGame::Track {

class IRacer;

class Checkpoint : public engine::Component, public engine::ITriggerListener {
public:
    engine::Event<IRacer*, Checkpoint*> OnKartHitCheckpoint;

    bool isStartFinishLine = false;
    // Layers whose colliders count as karts.
    engine::LayerMask kartLayers = engine::LayerMask::Layer(0);
    // Layers searched for the ground below the checkpoint.
    engine::LayerMask groundLayers = engine::LayerMask::Nothing();

    const glm::vec3& ResetPosition() const { return m_ResetPosition; }
    const glm::quat& ResetRotation() const { return m_ResetRotation; }
    // False when no ground was found below: the reset pose is not usable.
    bool hasResetPose() const { return m_HasResetPose; }

    void OnTriggerEnter(engine::Collider& other) override;

protected:
    void Start() override;

private:
    glm::vec3 m_ResetPosition{0.0f};
    glm::quat m_ResetRotation{0.0f, 0.0f, 0.0f, 0.0f};  // all zero until the ground is found
    bool m_HasResetPose = false;
};

}  // namespace KartGame::Track
