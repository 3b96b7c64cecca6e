#pragma once
// A kart whose state the test writes: speed, grounding, steering. It stands
// in for the kart movement and the kart's input wherever the presentation
// reads them through IKartInfo and IInput.
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/kart/IInput.h"
#include "game/kart/IKartInfo.h"

namespace testing_support {

class ScriptedKart : public engine::Component,
                     public KartGame::KartSystems::IKartInfo,
                     public KartGame::KartSystems::IInput {
public:
    float speed = 0;  // LocalSpeed, world units per second
    bool grounded = true;
    float steering = 0;
    KartGame::KartSystems::KartStats stats = [] {
        KartGame::KartSystems::KartStats s;
        s.topSpeed = 10;
        return s;
    }();

    glm::vec3 Position() const override { return transform().position(); }
    glm::quat Rotation() const override { return transform().rotation(); }
    const KartGame::KartSystems::KartStats& CurrentStats() const override { return stats; }
    glm::vec3 Velocity() const override { return transform().forward() * speed; }
    glm::vec3 Movement() const override { return {}; }
    float LocalSpeed() const override { return speed; }
    bool IsGrounded() const override { return grounded; }
    KartGame::KartSystems::GroundInfo CurrentGroundInfo() const override { return {}; }

    float Acceleration() const override { return 0; }
    float Steering() const override { return steering; }
    bool BoostPressed() const override { return false; }
    bool FirePressed() const override { return false; }
    bool HopPressed() const override { return false; }
    bool HopHeld() const override { return false; }
};

}  // namespace testing_support
