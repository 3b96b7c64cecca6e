#pragma once
// Named buttons, the "Horizontal" axis and a few keys, whatever device they
// come from. Polled once at the very start of each frame, so every component
// sees the same state for the whole frame; "went down" is true for exactly
// the one frame in which the press was first seen.
#include <array>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/System.h"

namespace engine {

enum class InputButton { Accelerate, Brake, Hop, Boost, Fire, Menu, Reset, Count };
inline constexpr std::size_t kButtonCount = static_cast<std::size_t>(InputButton::Count);

// The names the game asks for, in the order of Button.
inline constexpr std::array<std::string_view, kButtonCount> kButtonNames = {
    "Accelerate", "Brake", "Hop", "Boost", "Fire", "Menu", "Reset"};
std::optional<InputButton> ButtonFromName(std::string_view name);

// The letters after F11 are places on the keyboard, not characters (an AZERTY
// keyboard's A place is its Q key): the two rows of the computer-keyboard piano.
enum class Key {
    DownArrow, UpArrow, LeftArrow, RightArrow, Escape, Space, Return, R, F3, F11,
    A, W, S, E, D, F, T, G, Y, H, U, J, K, Z, X,
    Count
};
inline constexpr std::size_t kKeyCount = static_cast<std::size_t>(Key::Count);

// What a backend reports at each poll.
struct InputFrame {
    std::array<bool, kButtonCount> buttonHeld{};
    // Pressed at some moment since the last poll, even if already released again:
    // a tap shorter than a frame still counts.
    std::array<bool, kButtonCount> buttonPressed{};
    std::array<bool, kKeyCount> keyHeld{};
    std::array<bool, kKeyCount> keyPressed{};
    float horizontal = 0;  // -1 (left) .. 1 (right), dead zone already applied
    // The game's window lost the keyboard focus since the last poll (another
    // window came to the front): the menu pauses a running race then.
    bool focusLost = false;
};

class IInputBackend {
public:
    virtual ~IInputBackend() = default;
    // Fill `frame` from scratch with the state now and the presses since the last poll.
    virtual void Poll(InputFrame& frame) = 0;
    // While claimed, the piano's letter keys (Key::A .. Key::X) are reported
    // as keys only: they stand for no button and no axis.
    virtual void ClaimNoteKeys(bool claimed) { m_NoteKeysClaimed = claimed; }
    bool noteKeysClaimed() const { return m_NoteKeysClaimed; }

private:
    bool m_NoteKeysClaimed = false;
};

// For tests and headless runs: the caller decides what is held.
class ScriptedInput : public IInputBackend {
public:
    void Press(InputButton b);
    void Release(InputButton b);
    // Down and up again before the next poll: went down that frame, not held.
    void Tap(InputButton b);
    void PressKey(Key k);
    void ReleaseKey(Key k);
    void SetAxis(float horizontal) { m_Horizontal = horizontal; }
    // The window loses the focus before the next poll.
    void LoseFocus() { m_State.focusLost = true; }
    void Poll(InputFrame& frame) override;

private:
    InputFrame m_State;
    float m_Horizontal = 0;
};

class Input : public EngineSystem {
public:
    explicit Input(std::unique_ptr<IInputBackend> backend);
    void SetBackend(std::unique_ptr<IInputBackend> backend) { m_Backend = std::move(backend); }
    IInputBackend& backend() { return *m_Backend; }
    // The note input (the computer keyboard as a piano) takes its letter keys
    // from the buttons and the axis, or gives them back.
    void ClaimNoteKeys(bool claimed) {
        if (m_Backend) m_Backend->ClaimNoteKeys(claimed);
    }

    bool GetButton(InputButton b) const { return m_Now.buttonHeld[Index(b)]; }
    bool GetButtonDown(InputButton b) const { return m_Down[Index(b)]; }
    bool GetButtonUp(InputButton b) const { return m_Up[Index(b)]; }
    // By name, as the game's components ask; an unknown name is never pressed.
    bool GetButton(std::string_view name) const;
    bool GetButtonDown(std::string_view name) const;
    bool GetButtonUp(std::string_view name) const;
    // "Horizontal" is the only axis; any other name reads 0.
    float GetAxis(std::string_view name) const;

    bool GetKey(Key k) const { return m_Now.keyHeld[Index(k)]; }
    bool GetKeyDown(Key k) const { return m_KeyDown[Index(k)]; }
    // The window lost the focus since the previous frame.
    bool focusLostThisFrame() const { return m_Now.focusLost; }

    void BeginFrame() override;

private:
    template <class E>
    static std::size_t Index(E e) {
        return static_cast<std::size_t>(e);
    }
    std::unique_ptr<IInputBackend> m_Backend;
    InputFrame m_Now;
    std::array<bool, kButtonCount> m_Down{}, m_Up{};
    std::array<bool, kKeyCount> m_KeyDown{};
};

// The engine's input, for a component. Installed by every way of running the game.
Input& InputOf(const Component& component);

}  // namespace engine
