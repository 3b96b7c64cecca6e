#include <gtest/gtest.h>

#include <vector>

#include "engine/input/Input.h"
#include "game/gamepad/GamepadInput.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::InputButton;
using KartGame::KartSystems::GamepadInput;
using KartGame::KartSystems::IInput;

// What a kart's physics would see: the pressed flags in each fixed step.
class FixedStepProbe : public engine::Component {
public:
    IInput* input = nullptr;
    struct Seen {
        std::int64_t frame;
        bool hop, boost, fire;
    };
    std::vector<Seen> seen;

protected:
    void FixedUpdate() override {
        seen.push_back({time().frameCount(), input->HopPressed(), input->BoostPressed(), input->FirePressed()});
    }
};

// Frames of 1/64 s and fixed steps of 1/16 s, both exact in binary: a fixed
// step runs in frames 4, 8, 12, ... and in no other.
constexpr double kFrame = 1.0 / 64.0;
constexpr float kFixedStep = 1.0f / 16.0f;

class GamepadInputTest : public testing_support::SceneFixture {
protected:
    engine::ScriptedInput* pad = nullptr;
    GamepadInput* gamepad = nullptr;
    FixedStepProbe* probe = nullptr;

    void SetUp() override {
        auto& input = engine.AddSystem<engine::Input>(std::make_unique<engine::ScriptedInput>());
        pad = &static_cast<engine::ScriptedInput&>(input.backend());
        engine.time().SetFixedDeltaTime(kFixedStep);
        Load([this](engine::Scene& s) {
            auto& kart = s.CreateObject("kart");
            gamepad = &kart.AddComponent<GamepadInput>();
            probe = &kart.AddComponent<FixedStepProbe>();
            probe->input = gamepad;
        });
    }
    // One frame; true when it ran a fixed step.
    bool Frame() {
        auto before = probe->seen.size();
        Step(1, kFrame);
        return probe->seen.size() > before;
    }
    static bool Pressed(const IInput& in, InputButton b) {
        return b == InputButton::Hop ? in.HopPressed() : b == InputButton::Boost ? in.BoostPressed() : in.FirePressed();
    }
    static bool Seen(const FixedStepProbe::Seen& s, InputButton b) {
        return b == InputButton::Hop ? s.hop : b == InputButton::Boost ? s.boost : s.fire;
    }
};

TEST_F(GamepadInputTest, AccelerationSteeringAndHopHeld) {
    struct Case {
        bool accelerate, brake, hop;
        float axis;
        float acceleration;
    };
    const Case cases[] = {
        {false, false, false, 0.0f, 0.0f},  {true, false, false, 0.5f, 1.0f}, {false, true, true, -1.0f, -1.0f},
        {true, true, false, 1.0f, -1.0f},  // brake wins over accelerate
        {false, false, true, -0.25f, 0.0f},
    };
    for (const Case& c : cases) {
        c.accelerate ? pad->Press(InputButton::Accelerate) : pad->Release(InputButton::Accelerate);
        c.brake ? pad->Press(InputButton::Brake) : pad->Release(InputButton::Brake);
        c.hop ? pad->Press(InputButton::Hop) : pad->Release(InputButton::Hop);
        pad->SetAxis(c.axis);
        Frame();
        EXPECT_EQ(gamepad->Acceleration(), c.acceleration) << c.accelerate << c.brake;
        EXPECT_EQ(gamepad->Steering(), c.axis);
        EXPECT_EQ(gamepad->HopHeld(), c.hop);
    }
}

TEST_F(GamepadInputTest, APressInAFrameWithoutAFixedStepIsSeenByTheNextFixedStep) {
    for (InputButton b : {InputButton::Hop, InputButton::Boost, InputButton::Fire}) {
        SCOPED_TRACE(std::string(engine::kButtonNames[static_cast<std::size_t>(b)]));
        while (!Frame()) {
        }  // line up: the next frame is the first after a fixed step
        ASSERT_FALSE(Frame());
        ASSERT_FALSE(Frame());
        pad->Tap(b);
        ASSERT_FALSE(Frame());  // the press, in a frame with no fixed step
        EXPECT_TRUE(Pressed(*gamepad, b));
        ASSERT_TRUE(Frame());  // the next frame's fixed step sees it...
        EXPECT_TRUE(Seen(probe->seen.back(), b));
        EXPECT_FALSE(Pressed(*gamepad, b));  // ...and that frame clears it afterwards
        ASSERT_FALSE(Frame());
        ASSERT_FALSE(Frame());
        ASSERT_FALSE(Frame());
        ASSERT_TRUE(Frame());
        EXPECT_FALSE(Seen(probe->seen.back(), b));  // one press, seen once
    }
}

TEST_F(GamepadInputTest, ALatchedPressOutlastsFramesWithoutAFixedStepAndSurvivesAPressInTheClearingFrame) {
    while (!Frame()) {
    }
    pad->Tap(InputButton::Hop);
    ASSERT_FALSE(Frame());
    EXPECT_TRUE(gamepad->HopPressed());
    EXPECT_FALSE(gamepad->HopHeld());  // a tap: went down, not held
    ASSERT_FALSE(Frame());
    ASSERT_FALSE(Frame());
    EXPECT_TRUE(gamepad->HopPressed());  // two frames on, still latched

    // The frame with the fixed step: pressed again in it, so the clearing after
    // the step is followed at once by a new latch.
    pad->Tap(InputButton::Hop);
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(probe->seen.back().hop);
    EXPECT_TRUE(gamepad->HopPressed());
    ASSERT_FALSE(Frame());
    EXPECT_TRUE(gamepad->HopPressed());

    // Without a new press the first frame after the next fixed step clears it.
    ASSERT_FALSE(Frame());
    ASSERT_FALSE(Frame());
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(probe->seen.back().hop);  // the second press, seen by its step
    EXPECT_FALSE(gamepad->HopPressed());
}

TEST_F(GamepadInputTest, TwoFixedStepsInOneFrameBothSeeAPressLatchedBefore) {
    while (!Frame()) {
    }
    pad->Tap(InputButton::Fire);
    ASSERT_FALSE(Frame());
    auto before = probe->seen.size();
    // A long frame: with the tap frame's 1/64 s it makes up three whole fixed steps.
    Step(1, 3 * kFixedStep - kFrame);
    ASSERT_EQ(probe->seen.size() - before, 3u);
    for (std::size_t i = before; i < probe->seen.size(); ++i) EXPECT_TRUE(probe->seen[i].fire);
    EXPECT_FALSE(gamepad->FirePressed());
}

}  // namespace
