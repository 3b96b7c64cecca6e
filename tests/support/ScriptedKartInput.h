#pragma once
// A drive input whose values a test or benchmark sets directly, step by step.
#include "engine/core/Component.h"
#include "game/kart/IInput.h"

namespace testing_support {

class ScriptedKartInput : public engine::Component, public KartGame::KartSystems::IInput {
public:
    float acceleration = 0;
    float steering = 0;
    bool hopPressed = false;
    bool hopHeld = false;

    float Acceleration() const override { return acceleration; }
    float Steering() const override { return steering; }
    bool BoostPressed() const override { return false; }
    bool FirePressed() const override { return false; }
    bool HopPressed() const override { return hopPressed; }
    bool HopHeld() const override { return hopHeld; }
};

}  // namespace testing_support
