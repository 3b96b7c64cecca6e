/*
 * Collects SDL keyboard, window and game controller events between polls and merges them into one
 * input frame. HandleEvent updates the stored key and pad state and latches each new press; Poll
 * later derives what is held from that state and hands over the latched presses, clearing them.
 * Keeping the two apart lets a press and release between two polls still be seen. Keys and pads
 * share the same named buttons, so a button counts as held while any source holds it.
 */
#include "engine/input/SdlInputBackend.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {
namespace {

constexpr std::size_t Idx(InputButton b) { return static_cast<std::size_t>(b); }

// Declared ahead because IsNoteKey calls it. That test relies on the piano letters forming the end
// of the Key enum, from A on; an unmapped key gives -1 and so falls below them.
int KeyFor(SDL_Scancode sc);

// A piano key while the note input holds them: no button, no steering.
bool IsNoteKey(SDL_Scancode sc) { return KeyFor(sc) >= static_cast<int>(Key::A); }

// Which named button a key stands for, if any.
int ButtonForKey(SDL_Scancode sc) {
    // Several keys may share a button, and a key listed here can also have its own Key entry: W is
    // both Accelerate and Key::W.
    switch (sc) {
        case SDL_SCANCODE_UP:
        case SDL_SCANCODE_W: return static_cast<int>(InputButton::Accelerate);
        case SDL_SCANCODE_DOWN:
        case SDL_SCANCODE_S: return static_cast<int>(InputButton::Brake);
        case SDL_SCANCODE_SPACE: return static_cast<int>(InputButton::Hop);
        case SDL_SCANCODE_LSHIFT: return static_cast<int>(InputButton::Boost);
        case SDL_SCANCODE_LCTRL:
        case SDL_SCANCODE_F: return static_cast<int>(InputButton::Fire);
        case SDL_SCANCODE_ESCAPE: return static_cast<int>(InputButton::Menu);
        case SDL_SCANCODE_R: return static_cast<int>(InputButton::Reset);
        default: return -1;
    }
}

int KeyFor(SDL_Scancode sc) {
    switch (sc) {
        case SDL_SCANCODE_DOWN: return static_cast<int>(Key::DownArrow);
        case SDL_SCANCODE_UP: return static_cast<int>(Key::UpArrow);
        case SDL_SCANCODE_LEFT: return static_cast<int>(Key::LeftArrow);
        case SDL_SCANCODE_RIGHT: return static_cast<int>(Key::RightArrow);
        case SDL_SCANCODE_ESCAPE: return static_cast<int>(Key::Escape);
        case SDL_SCANCODE_SPACE: return static_cast<int>(Key::Space);
        case SDL_SCANCODE_RETURN: return static_cast<int>(Key::Return);
        case SDL_SCANCODE_R: return static_cast<int>(Key::R);
        case SDL_SCANCODE_F3: return static_cast<int>(Key::F3);
        case SDL_SCANCODE_F11: return static_cast<int>(Key::F11);
        case SDL_SCANCODE_A: return static_cast<int>(Key::A);
        case SDL_SCANCODE_W: return static_cast<int>(Key::W);
        case SDL_SCANCODE_S: return static_cast<int>(Key::S);
        case SDL_SCANCODE_E: return static_cast<int>(Key::E);
        case SDL_SCANCODE_D: return static_cast<int>(Key::D);
        case SDL_SCANCODE_F: return static_cast<int>(Key::F);
        case SDL_SCANCODE_T: return static_cast<int>(Key::T);
        case SDL_SCANCODE_G: return static_cast<int>(Key::G);
        case SDL_SCANCODE_Y: return static_cast<int>(Key::Y);
        case SDL_SCANCODE_H: return static_cast<int>(Key::H);
        case SDL_SCANCODE_U: return static_cast<int>(Key::U);
        case SDL_SCANCODE_J: return static_cast<int>(Key::J);
        case SDL_SCANCODE_K: return static_cast<int>(Key::K);
        case SDL_SCANCODE_Z: return static_cast<int>(Key::Z);
        case SDL_SCANCODE_X: return static_cast<int>(Key::X);
        default: return -1;
    }
}

int ButtonForPad(int b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A: return static_cast<int>(InputButton::Accelerate);
        case SDL_CONTROLLER_BUTTON_B: return static_cast<int>(InputButton::Brake);
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return static_cast<int>(InputButton::Hop);
        case SDL_CONTROLLER_BUTTON_X: return static_cast<int>(InputButton::Boost);
        case SDL_CONTROLLER_BUTTON_Y:
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return static_cast<int>(InputButton::Fire);
        case SDL_CONTROLLER_BUTTON_START: return static_cast<int>(InputButton::Menu);
        case SDL_CONTROLLER_BUTTON_BACK: return static_cast<int>(InputButton::Reset);
        default: return -1;
    }
}

// The raw range is lopsided: -32768 / 32767 falls just below -1, which the clamp corrects.
float AxisValue(Sint16 raw) { return std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f); }

}  // namespace

SdlInputBackend::SdlInputBackend(SdlInputSettings settings) : m_Settings(settings) {
    // Pads already plugged in when the game starts also arrive as "device
    // added" events, so there is nothing to open here.
}

SdlInputBackend::~SdlInputBackend() {
    for (auto& pad : m_Pads)
        if (pad.controller) SDL_GameControllerClose(pad.controller);
}

// Rescales what lies beyond the dead zone so that the output starts at 0 at its edge instead of
// jumping. With a dead zone of 0.2, a raw -0.6 gives (0.6 - 0.2) / 0.8 = 0.5, returned as -0.5.
float SdlInputBackend::ApplyDeadZone(float raw, float deadZone) {
    raw = std::clamp(raw, -1.0f, 1.0f);
    // The cap at 0.99 keeps the divisor below away from zero.
    deadZone = std::clamp(deadZone, 0.0f, 0.99f);
    const float a = std::abs(raw);
    if (a <= deadZone) return 0;
    return std::copysign((a - deadZone) / (1 - deadZone), raw);
}

// Finds the pad by its instance id or adds a blank one without a controller handle, so an event
// for an unknown id still has somewhere to store its state.
SdlInputBackend::Pad& SdlInputBackend::PadFor(SDL_JoystickID id) {
    for (auto& pad : m_Pads)
        if (pad.id == id) return pad;
    m_Pads.push_back(Pad{id, nullptr, {}, 0, 0, 0});
    return m_Pads.back();
}

void SdlInputBackend::Open(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) return;
    // The device index only serves to open the pad; later events name it by instance id, so that
    // is the key it is stored under.
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    Pad& pad = PadFor(id);
    // SDL counts the opens of a controller, so a repeated "added" event must give back the earlier
    // one to keep one open per pad.
    if (pad.controller) SDL_GameControllerClose(pad.controller);
    pad.controller = c;
}

void SdlInputBackend::Close(SDL_JoystickID id) {
    // A pad pulled out with a button held must not leave that button held.
    auto it = std::find_if(m_Pads.begin(), m_Pads.end(), [id](const Pad& p) { return p.id == id; });
    if (it == m_Pads.end()) return;
    if (it->controller) SDL_GameControllerClose(it->controller);
    // Buttons, stick and triggers go with the entry, and HeldNow reads only the pads still listed.
    m_Pads.erase(it);
}

void SdlInputBackend::SetKey(SDL_Scancode sc, bool down) {
    if (sc < 0 || sc >= SDL_NUM_SCANCODES) return;
    // Only the change from up to down latches a press. A claimed piano key still latches as a key,
    // just not as a button.
    if (down && !m_Keys[sc]) {
        if (int b = ButtonForKey(sc); b >= 0 && !(noteKeysClaimed() && IsNoteKey(sc))) m_Pressed[b] = true;
        if (int k = KeyFor(sc); k >= 0) m_KeyPressed[k] = true;
    }
    m_Keys[sc] = down;
}

// Works like SetKey: the press is latched on the change, and the stored state feeds HeldNow until
// the release arrives.
void SdlInputBackend::SetPadButton(Pad& pad, int button, bool down) {
    if (button < 0 || button >= SDL_CONTROLLER_BUTTON_MAX) return;
    if (down && !pad.buttons[button])
        if (int b = ButtonForPad(button); b >= 0) m_Pressed[b] = true;
    pad.buttons[button] = down;
}

bool SdlInputBackend::HandleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Auto-repeat events from a key kept down carry no new state.
            if (!e.key.repeat) SetKey(e.key.keysym.scancode, e.type == SDL_KEYDOWN);
            break;
        case SDL_WINDOWEVENT:
            // Keys released while another window has the focus never reach us.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Clears only what is held; presses already latched still reach the next poll.
                m_Keys = {};
                m_FocusLost = true;
            }
            break;
        // For this event `which` is a device index; for the removal below it is an instance id.
        case SDL_CONTROLLERDEVICEADDED: Open(e.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED: Close(e.cdevice.which); break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            SetPadButton(PadFor(e.cbutton.which), e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERAXISMOTION: {
            Pad& pad = PadFor(e.caxis.which);
            const float v = AxisValue(e.caxis.value);
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) pad.leftX = v;
            // A trigger crossing the threshold is a press like any button.
            auto trigger = [&](float& stored, InputButton b) {
                // With a threshold of 0.5, a move from 0.3 to 0.6 is a press, while 0.6 to 0.8 is
                // not. The old value must be read before it is overwritten.
                const bool was = stored >= m_Settings.triggerThreshold, is = v >= m_Settings.triggerThreshold;
                if (is && !was) m_Pressed[Idx(b)] = true;
                stored = v;
            };
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) trigger(pad.rightTrigger, InputButton::Accelerate);
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT) trigger(pad.leftTrigger, InputButton::Brake);
            break;
        }
        default: break;
    }
    // The result is false for every event, whether or not it changed anything here.
    return false;
}

// Only ever sets entries of `held` to true, so the caller must pass an array that starts out all
// false; `horizontal` is overwritten.
void SdlInputBackend::HeldNow(std::array<bool, kButtonCount>& held, float& horizontal) const {
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc)
        if (m_Keys[sc] && !(noteKeysClaimed() && IsNoteKey(static_cast<SDL_Scancode>(sc))))
            if (int b = ButtonForKey(static_cast<SDL_Scancode>(sc)); b >= 0) held[b] = true;
    // While the note keys are claimed, A and D stop steering but the arrow keys still do.
    const bool letters = !noteKeysClaimed();
    float keys = 0;
    // Left and right together cancel to 0, which then counts as no keyboard steering.
    if (m_Keys[SDL_SCANCODE_LEFT] || (letters && m_Keys[SDL_SCANCODE_A])) keys -= 1;
    if (m_Keys[SDL_SCANCODE_RIGHT] || (letters && m_Keys[SDL_SCANCODE_D])) keys += 1;
    float pads = 0;
    for (const Pad& pad : m_Pads) {
        for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
            if (pad.buttons[b])
                if (int nb = ButtonForPad(b); nb >= 0) held[nb] = true;
        if (pad.rightTrigger >= m_Settings.triggerThreshold) held[Idx(InputButton::Accelerate)] = true;
        if (pad.leftTrigger >= m_Settings.triggerThreshold) held[Idx(InputButton::Brake)] = true;
        // The stick and the d-pad add up, so x may pass 1 here: 0.5 plus d-pad right gives 1.5.
        // The final clamp brings it back into range.
        float x = ApplyDeadZone(pad.leftX, m_Settings.stickDeadZone);
        if (pad.buttons[SDL_CONTROLLER_BUTTON_DPAD_LEFT]) x -= 1;
        if (pad.buttons[SDL_CONTROLLER_BUTTON_DPAD_RIGHT]) x += 1;
        // The pad pushed furthest wins, so a second idle pad does not dilute the first.
        if (std::abs(x) > std::abs(pads)) pads = x;
    }
    // Keyboard steering takes precedence over the pads, which count only when the keys give 0.
    horizontal = std::clamp(keys != 0 ? keys : pads, -1.0f, 1.0f);
}

void SdlInputBackend::Poll(InputFrame& frame) {
    frame = InputFrame{};
    HeldNow(frame.buttonHeld, frame.horizontal);
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc)
        if (m_Keys[sc])
            if (int k = KeyFor(static_cast<SDL_Scancode>(sc)); k >= 0) frame.keyHeld[k] = true;
    // The latched presses are copied out before being cleared, so each is reported by exactly one
    // poll.
    frame.buttonPressed = m_Pressed;
    frame.keyPressed = m_KeyPressed;
    m_Pressed = {};
    m_KeyPressed = {};
    frame.focusLost = std::exchange(m_FocusLost, false);
}

}  // namespace engine
