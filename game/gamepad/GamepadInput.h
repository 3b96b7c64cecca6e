#pragma once
// Drives a kart from the named buttons and the "Horizontal" axis of the
// engine's input (a gamepad or the keyboard) instead of the voice. The kart
// reads it exactly as it reads the voice; the scene decides which one a kart uses.
//
// Presses are latched: a press seen in a frame stays raised until the first
// frame after the next fixed step, so a fixed step that comes a frame or two
// later still sees it. Clearing comes before latching within a frame, so a
// press in the very frame that clears survives.
#include "engine/core/Component.h"
#include "game/kart/IInput.h"

namespace KartGame::KartSystems {

class GamepadInput : public engine::Component, public IInput {
public:
    float Acceleration() const override { return m_Acceleration; }
    float Steering() const override { return m_Steering; }
    bool BoostPressed() const override { return m_BoostPressed; }
    bool FirePressed() const override { return m_FirePressed; }
    bool HopPressed() const override { return m_HopPressed; }
    bool HopHeld() const override { return m_HopHeld; }

protected:
    void Update() override;
    void FixedUpdate() override { m_FixedUpdateHappened = true; }

private:
    float m_Acceleration = 0;  // -1, 0 or 1
    float m_Steering = 0;      // -1 .. 1
    bool m_HopPressed = false;
    bool m_HopHeld = false;
    bool m_BoostPressed = false;
    bool m_FirePressed = false;
    bool m_FixedUpdateHappened = false;
};

}  // namespace KartGame::KartSystems
