#include "game/gamepad/GamepadInput.h"

#include "engine/input/Input.h"

namespace KartGame::KartSystems {

void GamepadInput::Update() {
    const engine::Input& input = engine::InputOf(*this);
    using engine::InputButton;
    // Brake wins when both are held.
    if (input.GetButton(InputButton::Brake))
        m_Acceleration = -1;
    else
        m_Acceleration = input.GetButton(InputButton::Accelerate) ? 1.0f : 0.0f;
    m_Steering = input.GetAxis("Horizontal");
    m_HopHeld = input.GetButton(InputButton::Hop);

    if (m_FixedUpdateHappened) {
        m_HopPressed = false;
        m_BoostPressed = false;
        m_FirePressed = false;
        m_FixedUpdateHappened = false;
    }
    m_HopPressed = m_HopPressed || input.GetButtonDown(InputButton::Hop);
    m_BoostPressed = m_BoostPressed || input.GetButtonDown(InputButton::Boost);
    m_FirePressed = m_FirePressed || input.GetButtonDown(InputButton::Fire);
}

}  // namespace KartGame::KartSystems
