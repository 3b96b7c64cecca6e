/*
 * Samples the engine's input once a frame into the values the kart reads. Held values are simply
 * overwritten each frame, while presses go through a latch released by FixedUpdate, so a press
 * between two fixed steps still reaches the kart.
 */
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

    m_Presses.BeginFrame();
    m_Presses.Press(input.GetButtonDown(InputButton::Hop), input.GetButtonDown(InputButton::Boost),
                    input.GetButtonDown(InputButton::Fire));
}

}  // namespace KartGame::KartSystems
