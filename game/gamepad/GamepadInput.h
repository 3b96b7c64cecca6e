#pragma once
// Drives a kart from the named buttons and the "Horizontal" axis of the
// engine's input (a gamepad or the keyboard) instead of the voice. The kart
// reads it exactly as it reads the voice; the scene decides which one a kart uses.
//
// Presses are latched (PressLatch): a press seen in a frame stays raised until
// the first frame after the next fixed step.
#include "engine/core/Component.h"
#include "game/kart/IInput.h"
#include "game/kart/PressLatch.h"

namespace KartGame::KartSystems {

class GamepadInput : public engine::Component, public IInput {
public:
    float Acceleration() const override { return m_Acceleration; }
    float Steering() const override { return m_Steering; }
    bool BoostPressed() const override { return m_Presses.boost(); }
    bool FirePressed() const override { return m_Presses.fire(); }
    bool HopPressed() const override { return m_Presses.hop(); }
    bool HopHeld() const override { return m_HopHeld; }

protected:
    void Update() override;
    void FixedUpdate() override { m_Presses.OnFixedStep(); }

private:
    float m_Acceleration = 0;  // -1, 0 or 1
    float m_Steering = 0;      // -1 .. 1
    bool m_HopHeld = false;
    PressLatch m_Presses;
};

}  // namespace KartGame::KartSystems
