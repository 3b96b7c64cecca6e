// The SDL input backend: keyboard and controller events, injected into SDL's
// queue, reach the named buttons and the "Horizontal" axis.
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/input/SdlInputBackend.h"
#include "tests/engine/render/WindowFixture.h"

namespace {

using engine::InputButton;

// Drives the keyboard and controller paths by queueing SDL events, calling Step so that a frame
// takes them in, and then reading engine::Input. Events queued before the same Step arrive in one
// frame, and several tests rely on that to swap one input for another. Input state carries over
// from case to case within a test, so whatever is pressed has to be released again before the next
// check. SetUp loads an empty scene and steps once, so a test body starts with a frame already
// run. The dead zone test at the end calls the backend's function directly and needs no window.
class SdlInputTest : public testing_support::WindowFixture {
protected:
    engine::Input& in() { return engine->GetSystem<engine::Input>(); }
    void SetUp() override {
        WindowFixture::SetUp();
        // GTEST_SKIP or a fatal failure in the base SetUp only returns from that function, so
        // without this check the scene would be loaded after a setup that did not finish.
        if (IsSkipped() || HasFatalFailure()) return;
        Load([](engine::Scene&) {});
        Step();
    }
};

TEST_F(SdlInputTest, EveryKeyReachesItsNamedButtonWithDownHeldAndUp) {
    const struct {
        SDL_Scancode key;
        const char* button;
    } cases[] = {
        {SDL_SCANCODE_UP, "Accelerate"}, {SDL_SCANCODE_W, "Accelerate"}, {SDL_SCANCODE_DOWN, "Brake"},
        {SDL_SCANCODE_S, "Brake"},       {SDL_SCANCODE_SPACE, "Hop"},    {SDL_SCANCODE_LSHIFT, "Boost"},
        {SDL_SCANCODE_LCTRL, "Fire"},    {SDL_SCANCODE_F, "Fire"},       {SDL_SCANCODE_ESCAPE, "Menu"},
        {SDL_SCANCODE_R, "Reset"},
    };
    // Three frames per key: pressed, still held with no new event, released. Up and W both map to
    // "Accelerate", so the release at the end is what lets the next case see a fresh
    // GetButtonDown.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        Key(c.key, true);
        Step();
        EXPECT_TRUE(in().GetButtonDown(c.button));
        EXPECT_TRUE(in().GetButton(c.button));
        Step();
        EXPECT_FALSE(in().GetButtonDown(c.button)) << "went down in the frame before only";
        EXPECT_TRUE(in().GetButton(c.button));
        Key(c.key, false);
        Step();
        EXPECT_TRUE(in().GetButtonUp(c.button));
        EXPECT_FALSE(in().GetButton(c.button));
    }
    // No key stands for two buttons.
    Key(SDL_SCANCODE_SPACE, true);
    Step();
    // Compares every named button, so the loop fails if Hop is missing and also if Space sets
    // another button.
    for (auto name : engine::kButtonNames) EXPECT_EQ(in().GetButton(name), name == "Hop") << name;
    Key(SDL_SCANCODE_SPACE, false);
    Step();
}

TEST_F(SdlInputTest, ClaimedNoteKeysAreKeysOnlyUntilGivenBack) {
    // W accelerates, S brakes, F fires, A and D steer: while the piano holds
    // the letters they are its keys and nothing else; the arrows still drive.
    const SDL_Scancode letters[] = {SDL_SCANCODE_W, SDL_SCANCODE_S, SDL_SCANCODE_F, SDL_SCANCODE_A, SDL_SCANCODE_D};
    const engine::Key keys[] = {engine::Key::W, engine::Key::S, engine::Key::F, engine::Key::A, engine::Key::D};
    in().ClaimNoteKeys(true);
    for (std::size_t i = 0; i < std::size(letters); ++i) {
        Key(letters[i], true);
        Step();
        EXPECT_TRUE(in().GetKeyDown(keys[i])) << i;
        EXPECT_TRUE(in().GetKey(keys[i])) << i;
        // With the letter held, no named button may be set, whichever letter it is; the axis check
        // below covers A and D, which steer rather than press a button.
        for (auto name : engine::kButtonNames) EXPECT_FALSE(in().GetButton(name)) << i << " " << name;
        EXPECT_EQ(in().GetAxis("Horizontal"), 0.0f) << i;
        // This release gets no Step of its own. It is taken in together with the next letter's
        // press, or after D with the two arrow presses below.
        Key(letters[i], false);
    }
    Key(SDL_SCANCODE_UP, true);
    Key(SDL_SCANCODE_LEFT, true);
    Step();
    EXPECT_TRUE(in().GetButton("Accelerate"));
    EXPECT_EQ(in().GetAxis("Horizontal"), -1.0f);
    Key(SDL_SCANCODE_UP, false);
    Key(SDL_SCANCODE_LEFT, false);
    // The claim ends before the Step that takes in the arrow releases and the W and D presses. The
    // axis must then read exactly 1: a Left still held would cancel D to 0.
    in().ClaimNoteKeys(false);
    Key(SDL_SCANCODE_W, true);
    Key(SDL_SCANCODE_D, true);
    Step();
    EXPECT_TRUE(in().GetButtonDown("Accelerate"));
    EXPECT_EQ(in().GetAxis("Horizontal"), 1.0f);
    Key(SDL_SCANCODE_W, false);
    Key(SDL_SCANCODE_D, false);
    Step();
}

TEST_F(SdlInputTest, ATapShorterThanAFrameStillWentDownAndRepeatsDoNotPressAgain) {
    // Press and release reach the same frame, so GetButtonDown has to remember the press although
    // the button is no longer held when it is read.
    Key(SDL_SCANCODE_SPACE, true);
    Key(SDL_SCANCODE_SPACE, false);
    Step();
    EXPECT_TRUE(in().GetButtonDown("Hop"));
    EXPECT_FALSE(in().GetButton("Hop"));

    Key(SDL_SCANCODE_LSHIFT, true);
    Step();
    SDL_Event repeat{};
    repeat.type = SDL_KEYDOWN;
    // The repeat flag is all that tells this event from a first press of left Shift, which is
    // already held from the step before.
    repeat.key.repeat = 1;
    repeat.key.keysym.scancode = SDL_SCANCODE_LSHIFT;
    Push(repeat);
    Step();
    EXPECT_FALSE(in().GetButtonDown("Boost")) << "a key repeat is not a new press";
    EXPECT_TRUE(in().GetButton("Boost"));

    // Focus lost with the key held: the key-up goes elsewhere, so it counts as released.
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // No key-up is queued for Shift, so the release can only come from the handling of the lost
    // focus.
    Push(focus);
    Step();
    EXPECT_FALSE(in().GetButton("Boost"));
    EXPECT_TRUE(in().focusLostThisFrame()) << "the pause menu opens on it";
    Step();
    EXPECT_FALSE(in().focusLostThisFrame()) << "for one frame only";
}

TEST_F(SdlInputTest, ArrowKeysAndTheDownArrowKeyAreSeen) {
    Key(SDL_SCANCODE_LEFT, true);
    Step();
    EXPECT_FLOAT_EQ(in().GetAxis("Horizontal"), -1);
    EXPECT_TRUE(in().GetKeyDown(engine::Key::LeftArrow));
    Key(SDL_SCANCODE_RIGHT, true);
    Step();
    EXPECT_FLOAT_EQ(in().GetAxis("Horizontal"), 0) << "both held cancel out";
    // Right is still held, so letting go of Left alone moves the axis from 0 to 1.
    Key(SDL_SCANCODE_LEFT, false);
    Step();
    EXPECT_FLOAT_EQ(in().GetAxis("Horizontal"), 1);
    Key(SDL_SCANCODE_RIGHT, false);
    Key(SDL_SCANCODE_DOWN, true);
    Step();
    EXPECT_FLOAT_EQ(in().GetAxis("Horizontal"), 0);
    EXPECT_TRUE(in().GetKeyDown(engine::Key::DownArrow));
    EXPECT_TRUE(in().GetKey(engine::Key::DownArrow));
    Step();
    EXPECT_FALSE(in().GetKeyDown(engine::Key::DownArrow));
    EXPECT_TRUE(in().GetKey(engine::Key::DownArrow));
}

TEST_F(SdlInputTest, ControllerButtonsTriggersAndStickReachTheNamedButtonsAndAxis) {
    // The same id goes into every pad event and into the removal at the end, so the removal
    // concerns the pad that holds A.
    const SDL_JoystickID pad = 7;
    const struct {
        SDL_GameControllerButton button;
        const char* name;
    } cases[] = {
        {SDL_CONTROLLER_BUTTON_A, "Accelerate"},  {SDL_CONTROLLER_BUTTON_B, "Brake"},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, "Hop"}, {SDL_CONTROLLER_BUTTON_X, "Boost"},
        {SDL_CONTROLLER_BUTTON_Y, "Fire"},        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, "Fire"},
        {SDL_CONTROLLER_BUTTON_START, "Menu"},    {SDL_CONTROLLER_BUTTON_BACK, "Reset"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PadButton(pad, c.button, true);
        Step();
        EXPECT_TRUE(in().GetButtonDown(c.name));
        EXPECT_TRUE(in().GetButton(c.name));
        PadButton(pad, c.button, false);
        Step();
        EXPECT_TRUE(in().GetButtonUp(c.name));
    }

    PadAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 30000);
    Step();
    EXPECT_TRUE(in().GetButtonDown("Accelerate"));
    // One trigger is let go and the other pulled within a single frame; Accelerate must drop while
    // Brake comes on.
    PadAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
    PadAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 30000);
    Step();
    EXPECT_FALSE(in().GetButton("Accelerate"));
    EXPECT_TRUE(in().GetButton("Brake"));
    PadAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);

    // The stick with its dead zone of 0.2: small pushes read 0, full travel ±1.
    const struct {
        Sint16 raw;
        // Past the dead zone the rest of the travel is stretched to 0..1: 16384 / 32767 is about
        // 0.5, and (0.5 - 0.2) / 0.8 gives about 0.375. 3000 and -6000 are about 0.09 and -0.18,
        // inside the zone.
        float expected;
    } stick[] = {{3000, 0}, {-6000, 0}, {32767, 1}, {-32767, -1}, {16384, (16384 / 32767.0f - 0.2f) / 0.8f}};
    for (const auto& s : stick) {
        PadAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, s.raw);
        Step();
        EXPECT_NEAR(in().GetAxis("Horizontal"), s.expected, 1e-4f) << s.raw;
    }
    // The stick is centred first, so the -1 below can come only from the D-pad.
    PadAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0);
    PadButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    Step();
    EXPECT_FLOAT_EQ(in().GetAxis("Horizontal"), -1);
    PadButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);

    // Pulled out with A held: A must not stay held.
    PadButton(pad, SDL_CONTROLLER_BUTTON_A, true);
    Step();
    EXPECT_TRUE(in().GetButton("Accelerate"));
    PadRemoved(pad);
    Step();
    EXPECT_TRUE(in().GetButtonUp("Accelerate"));
    EXPECT_FALSE(in().GetButton("Accelerate"));
}

TEST_F(SdlInputTest, AControllerPluggedInWhileRunningIsOpenedAndDrives) {
    // A virtual controller stands in for a real one: SDL announces it exactly
    // as it announces a pad plugged into a USB port.
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // Room for every controller axis and button, so SDL_CONTROLLER_BUTTON_A is a valid button
    // index on the virtual joystick.
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    const int device = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(device, 0) << SDL_GetError();
    Step(2);
    ASSERT_EQ(sdlInput->controllerCount(), 1);
    // A device index is not an instance id, hence the conversion. SDL finds only opened joysticks
    // by instance id, so a non-null result also shows that the pad was opened.
    SDL_Joystick* stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
    ASSERT_NE(stick, nullptr);
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
    Step(2);
    EXPECT_TRUE(in().GetButton("Accelerate"));
    // A is still down when the pad goes, so the button must be released by the removal itself.
    SDL_JoystickDetachVirtual(device);
    Step(2);
    EXPECT_EQ(sdlInput->controllerCount(), 0);
    EXPECT_FALSE(in().GetButton("Accelerate"));
}

TEST(SdlInputDeadZone, IsZeroInsideAndLinearToFullTravel) {
    const struct {
        float raw, deadZone, expected;
    } cases[] = {{0, 0.2f, 0},        {0.2f, 0.2f, 0},   {-0.19f, 0.2f, 0}, {0.6f, 0.2f, 0.5f},
                 {-0.6f, 0.2f, -0.5f}, {1, 0.2f, 1},     {-1.5f, 0.2f, -1}, {0.5f, 0, 0.5f},
                 {0.5f, 1.5f, 0}};
    // Expected values follow (|raw| - zone) / (1 - zone) with the sign kept: 0.6 in 0.2 gives 0.4
    // / 0.8 = 0.5. -1.5 would give -1.625 and is limited to -1; a zone of 1.5 swallows 0.5
    // entirely.
    for (const auto& c : cases)
        EXPECT_NEAR(engine::SdlInputBackend::ApplyDeadZone(c.raw, c.deadZone), c.expected, 1e-6f)
            << c.raw << " in " << c.deadZone;
}

}  // namespace
