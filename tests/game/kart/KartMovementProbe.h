#pragma once
// Test access to the steps of KartMovement that are private: the ground
// probe, the tilt rule and the drift start, called on a real kart in a real world.
#include "game/kart/KartMovement.h"

namespace KartGame::KartSystems {

struct KartMovementProbe {
    static void SetVelocity(KartMovement& k, const glm::vec3& v) { k.m_Velocity = v; }
    static GroundInfo CheckForGround(KartMovement& k, float deltaTime, const glm::quat& stream,
                                     const glm::vec3& offset = glm::vec3(0.0f)) {
        return k.CheckForGround(deltaTime, stream, offset);
    }
    // The stream after the tilt rule, from `stream` and the kart's live rotation.
    static glm::quat GroundNormal(KartMovement& k, float deltaTime, glm::quat stream, const GroundInfo& current,
                                  const GroundInfo& next) {
        k.GroundNormal(deltaTime, stream, current, next);
        return stream;
    }
    static void StartDrift(KartMovement& k, const GroundInfo& current, const GroundInfo& next,
                           const glm::quat& stream, bool hopHeld) {
        k.m_StepInput.hopHeld = hopHeld;
        k.StartDrift(current, next, stream);
    }
};

}  // namespace KartGame::KartSystems
