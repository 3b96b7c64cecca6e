#include "game/gamepad/GamepadInput.h"

#include "engine/input/Input.h"

namespace KartGame::KartSystems {

void GamepadInput::Update() {
    const engine::Input& input = engine::InputOf(*this);
    using engine::Button;
    // Brake wins when both are held.
    if (input.GetButton(Button::Brake))
        m_Acceleration = -1;
    else
        m_Acceleration = input.GetButton(Button::Accelerate) ? 1.0f : 0.0f;
    m_Steering = input.GetAxis("Horizontal");
    m_HopHeld = input.GetButton(Button::Hop);

    if (m_FixedUpdateHappened) {
        m_HopPressed = false;
        m_BoostPressed = false;
        m_FirePressed = false;
        m_FixedUpdateHappened = false;
    }
    m_HopPressed = m_HopPressed || input.GetButtonDown(Button::Hop);
    m_BoostPressed = m_BoostPressed || input.GetButtonDown(Button::Boost);
    m_FirePressed = m_FirePressed || input.GetButtonDown(Button::Fire);
}

}  // namespace KartGame::KartSystems
