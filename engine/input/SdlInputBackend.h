#pragma once
// The keyboard and SDL game controllers as named buttons and the "Horizontal"
// axis. State is kept from the events it is handed (the window's event pump
// calls HandleEvent), so a press and release within one frame still counts as
// "went down", and tests can inject events with SDL_PushEvent.
//
// Keyboard: Up/W accelerate, Down/S brake, Left/A and Right/D steer, Space
// hops, Left Shift boosts, Left Ctrl/F fires, Escape is "Menu", R is "Reset".
// Controller: A or right trigger accelerate, B or left trigger brake, left
// stick or d-pad steer, right shoulder hops, X boosts, Y or left shoulder
// fires, Start is "Menu", Back is "Reset". Controllers may come and go while
// the game runs.
#include <SDL2/SDL.h>

#include <array>
#include <vector>

#include "engine/input/Input.h"

namespace engine {

struct SdlInputSettings {
    // Fraction of the stick's travel that reads as centred. Below ~0.1 a worn
    // stick drifts the kart; above ~0.35 small corrections are lost.
    float stickDeadZone = 0.2f;
    // Fraction of a trigger's travel that counts as pressed.
    float triggerThreshold = 0.5f;
};

class SdlInputBackend : public IInputBackend {
public:
    explicit SdlInputBackend(SdlInputSettings settings = {});
    ~SdlInputBackend() override;
    SdlInputBackend(const SdlInputBackend&) = delete;
    SdlInputBackend& operator=(const SdlInputBackend&) = delete;

    // Takes keyboard, controller and focus events; ignores the rest. Returns false (never swallows).
    bool HandleEvent(const SDL_Event& e);
    void Poll(InputFrame& frame) override;
    // Controllers opened so far and still attached.
    int controllerCount() const { return static_cast<int>(m_Pads.size()); }

    // The dead zone applied to a raw stick value in -1..1: 0 inside it, then
    // rising linearly to ±1 at full travel.
    static float ApplyDeadZone(float raw, float deadZone);

private:
    struct Pad {
        SDL_JoystickID id;
        SDL_GameController* controller;  // null for a pad seen only through its events
        std::array<bool, SDL_CONTROLLER_BUTTON_MAX> buttons{};
        float leftX = 0, leftTrigger = 0, rightTrigger = 0;
    };
    Pad& PadFor(SDL_JoystickID id);
    void Open(int deviceIndex);
    void Close(SDL_JoystickID id);
    void SetKey(SDL_Scancode sc, bool down);
    void SetPadButton(Pad& pad, int button, bool down);
    void HeldNow(std::array<bool, kButtonCount>& held, float& horizontal) const;

    SdlInputSettings m_Settings;
    std::array<bool, SDL_NUM_SCANCODES> m_Keys{};
    std::vector<Pad> m_Pads;
    // Since the last poll.
    std::array<bool, kButtonCount> m_Pressed{};
    std::array<bool, kKeyCount> m_KeyPressed{};
    bool m_FocusLost = false;
};

}  // namespace engine
