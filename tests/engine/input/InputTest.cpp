/*
 * Drives the input system from a scripted backend and checks what a component sees frame by frame.
 * Each test changes the script, steps the engine, then compares the samples the component
 * collected, one per Update, with the expected sequence.
 */
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "tests/support/SceneFixture.h"

using namespace engine;

namespace {

// Samples the input in Update, as game components do.
class Reader : public Component {
public:
    std::vector<bool> held, down, keyDown;
    std::vector<float> axis;

protected:
    void Update() override {
        Input& in = InputOf(*this);
        held.push_back(in.GetButton("Hop"));
        down.push_back(in.GetButtonDown("Hop"));
        keyDown.push_back(in.GetKeyDown(Key::DownArrow));
        axis.push_back(in.GetAxis("Horizontal"));
    }
};

class InputTest : public testing_support::SceneFixture {
protected:
    ScriptedInput* script = nullptr;
    Reader* reader = nullptr;
    void SetUp() override {
        auto backend = std::make_unique<ScriptedInput>();
        // Taken before the move, which leaves backend null; from then on the test merely borrows
        // the object.
        script = backend.get();
        engine.AddSystem<Input>(std::move(backend));
        Load([&](Scene& s) { reader = &s.CreateObject("r").AddComponent<Reader>(); });
    }
};

TEST_F(InputTest, WentDownIsTrueForTheFirstFrameOnlyHeldForAsLongAsHeld) {
    Step(1);
    script->Press(InputButton::Hop);
    Step(3);
    script->Release(InputButton::Hop);
    Step(1);
    // Frame 0 runs before the press, frames 1 to 3 while the button is held, and frame 4 after the
    // release.
    EXPECT_EQ(reader->held, (std::vector<bool>{false, true, true, true, false}));
    EXPECT_EQ(reader->down, (std::vector<bool>{false, true, false, false, false}));
}

TEST_F(InputTest, ATapShorterThanAFrameStillWentDown) {
    script->Tap(InputButton::Hop);
    Step(2);
    EXPECT_EQ(reader->held, (std::vector<bool>{false, false}));
    EXPECT_EQ(reader->down, (std::vector<bool>{true, false}));
}

TEST_F(InputTest, KeysAxisAndNames) {
    script->PressKey(Key::DownArrow);
    script->SetAxis(-0.5f);
    Step(2);
    // The key is not released, so the second entry is false because the press is a frame old, not
    // because the key came up.
    EXPECT_EQ(reader->keyDown, (std::vector<bool>{true, false}));
    EXPECT_FLOAT_EQ(reader->axis.back(), -0.5f);
    Input& in = engine.GetSystem<Input>();
    EXPECT_TRUE(in.GetKey(Key::DownArrow));
    EXPECT_FLOAT_EQ(in.GetAxis("Vertical"), 0.0f);
    EXPECT_FALSE(in.GetButton("NoSuchButton"));
    // The name table and the enum must stay in the same order, since the index is cast straight to
    // InputButton.
    for (std::size_t i = 0; i < kButtonCount; ++i)
        EXPECT_EQ(ButtonFromName(kButtonNames[i]), static_cast<InputButton>(i));
}

}  // namespace
