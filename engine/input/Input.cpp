/*
 * Turns what a backend reports at each poll into a state that stays fixed for the frame.
 * BeginFrame polls, compares the result with the previous frame to find what went down or up, then
 * stores it; the getters only read those results. The scripted backend collects calls made between
 * polls and hands them over in one go.
 */
#include "engine/input/Input.h"

#include "engine/core/Engine.h"

namespace engine {

std::optional<InputButton> ButtonFromName(std::string_view name) {
    for (std::size_t i = 0; i < kButtonCount; ++i)
        if (kButtonNames[i] == name) return static_cast<InputButton>(i);
    return std::nullopt;
}

// Pressing a button that is already held records no second press; a Release must come in between.
void ScriptedInput::Press(InputButton b) {
    auto i = static_cast<std::size_t>(b);
    if (!m_State.buttonHeld[i]) m_State.buttonPressed[i] = true;
    m_State.buttonHeld[i] = true;
}
void ScriptedInput::Release(InputButton b) { m_State.buttonHeld[static_cast<std::size_t>(b)] = false; }
void ScriptedInput::Tap(InputButton b) { m_State.buttonPressed[static_cast<std::size_t>(b)] = true; }
void ScriptedInput::PressKey(Key k) {
    auto i = static_cast<std::size_t>(k);
    if (!m_State.keyHeld[i]) m_State.keyPressed[i] = true;
    m_State.keyHeld[i] = true;
}
void ScriptedInput::ReleaseKey(Key k) { m_State.keyHeld[static_cast<std::size_t>(k)] = false; }

void ScriptedInput::Poll(InputFrame& frame) {
    frame = m_State;
    frame.horizontal = m_Horizontal;
    // Presses and the focus loss are reported once; held buttons and the axis last until the
    // caller changes them.
    m_State.buttonPressed = {};
    m_State.keyPressed = {};
    m_State.focusLost = false;
}

Input::Input(std::unique_ptr<IInputBackend> backend) : m_Backend(std::move(backend)) {}

void Input::BeginFrame() {
    InputFrame previous = m_Now;
    InputFrame next;
    // Without a backend the blank frame stands, so whatever was held before reads as released.
    if (m_Backend) m_Backend->Poll(next);
    for (std::size_t i = 0; i < kButtonCount; ++i) {
        // A tap has the pressed flag but is never held, so it gives a down without a matching up.
        m_Down[i] = next.buttonPressed[i] || (next.buttonHeld[i] && !previous.buttonHeld[i]);
        m_Up[i] = previous.buttonHeld[i] && !next.buttonHeld[i];
    }
    for (std::size_t i = 0; i < kKeyCount; ++i)
        m_KeyDown[i] = next.keyPressed[i] || (next.keyHeld[i] && !previous.keyHeld[i]);
    m_Now = next;
}

bool Input::GetButton(std::string_view name) const {
    auto b = ButtonFromName(name);
    return b && GetButton(*b);
}
bool Input::GetButtonDown(std::string_view name) const {
    auto b = ButtonFromName(name);
    return b && GetButtonDown(*b);
}
bool Input::GetButtonUp(std::string_view name) const {
    auto b = ButtonFromName(name);
    return b && GetButtonUp(*b);
}
float Input::GetAxis(std::string_view name) const { return name == "Horizontal" ? m_Now.horizontal : 0.0f; }

Input& InputOf(const Component& component) { return component.engine().GetSystem<Input>(); }

}  // namespace engine
