/*
 * Checks how frame lengths turn into game time, real time and fixed steps. A Counter component
 * counts its FixedUpdate and Update calls and keeps the deltaTime seen in each, while the tests
 * step the engine by chosen frame lengths, time scales and caps. Game time decides how many fixed
 * steps a frame gets; real time and the frame count go on regardless of scale.
 */
#include <gtest/gtest.h>

#include "tests/support/SceneFixture.h"

using namespace engine;

namespace {

class Counter : public Component {
public:
    int fixed = 0, updates = 0;
    std::vector<float> fixedDeltas, updateDeltas;

protected:
    void FixedUpdate() override {
        ++fixed;
        fixedDeltas.push_back(time().deltaTime());
    }
    void Update() override {
        ++updates;
        updateDeltas.push_back(time().deltaTime());
    }
};

class TimeTest : public testing_support::SceneFixture {
protected:
    Counter* counter = nullptr;
    void SetUp() override {
        Load([&](Scene& s) { counter = &s.CreateObject("c").AddComponent<Counter>(); });
    }
};

struct FixedStepCase {
    double frame;
    int frames;
    // At 0.005 s a step falls due on each fourth frame. At 0.05 s a frame holds two and a half
    // steps, so frames take two and three in turn.
    std::vector<int> stepsPerFrame;  // first frames, in order
    int totalSteps;
};

TEST_F(TimeTest, FixedStepsPerFrameFollowGameTime) {
    // The step is 0.02 s of game time: short frames share one, long frames run several.
    const FixedStepCase cases[] = {
        {0.005, 400, {0, 0, 0, 1, 0, 0, 0, 1}, 100},
        {0.02, 100, {1, 1, 1, 1}, 100},
        {0.05, 40, {2, 3, 2, 3}, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        // A new engine for each case starts from time zero with nothing left over towards the next
        // step. Each case covers 2 s, hence 100 steps.
        Engine e;
        Counter* probe = nullptr;
        e.RegisterScene("s", [&](Scene& s) { probe = &s.CreateObject("c").AddComponent<Counter>(); });
        ASSERT_TRUE(e.LoadSceneNow("s").ok());
        std::vector<int> perFrame;
        int before = 0;
        for (int i = 0; i < c.frames; ++i) {
            e.Step(c.frame);
            perFrame.push_back(probe->fixed - before);
            before = probe->fixed;
        }
        // Cuts the record down to the first frames, which are the ones listed in the case.
        perFrame.resize(c.stepsPerFrame.size());
        EXPECT_EQ(perFrame, c.stepsPerFrame);
        EXPECT_EQ(probe->fixed, c.totalSteps);
        for (float dt : probe->fixedDeltas) EXPECT_FLOAT_EQ(dt, 0.02f);  // deltaTime is the step inside it
        EXPECT_FLOAT_EQ(probe->updateDeltas.back(), static_cast<float>(c.frame));
    }
}

TEST_F(TimeTest, TimeScaleZeroStopsGameTimeAndFixedStepsButNotFrames) {
    Step(10, 0.02);
    const float before = engine.time().time();
    const int fixedBefore = counter->fixed;
    engine.time().SetTimeScale(0);
    Step(50, 0.02);
    // Compared exactly, since a scale of zero must add nothing at all. The 60 frames still make 60
    // updates and 1.2 s of unscaled time.
    EXPECT_EQ(engine.time().time(), before);
    EXPECT_EQ(counter->fixed, fixedBefore);
    EXPECT_EQ(counter->updates, 60);
    EXPECT_EQ(counter->updateDeltas.back(), 0.0f);
    EXPECT_NEAR(engine.time().unscaledTime(), 1.2f, 1e-5);
    EXPECT_EQ(engine.time().frameCount(), 60);
}

TEST_F(TimeTest, TinyTimeScaleCreepsForward) {
    engine.time().SetTimeScale(0.00001f);
    Step(1000, 0.02);  // 20 s of real time is 0.2 ms of game time
    EXPECT_NEAR(engine.time().timeAsDouble(), 20 * 0.00001, 1e-9);
    EXPECT_EQ(counter->fixed, 0);
    engine.time().SetTimeScale(1);
    Step(1, 0.02);
    // The 0.0002 s gathered so far was too little for a step; with a normal frame it becomes
    // 0.0202 s, enough for one.
    EXPECT_EQ(counter->fixed, 1);
}

TEST_F(TimeTest, ALongFrameIsCappedInGameTimeButNotInRealTime) {
    engine.time().SetMaximumDeltaTime(0.1f);
    Step(1, 2.0);
    EXPECT_NEAR(engine.time().time(), 0.1f, 1e-6);
    EXPECT_NEAR(engine.time().unscaledTime(), 2.0f, 1e-6);
    // The capped 0.1 s holds five steps of 0.02 s; the full 2 s would have held a hundred.
    EXPECT_EQ(counter->fixed, 5);
}

TEST_F(TimeTest, TenMinutesOfFramesLandOnTheExactFixedStepCount) {
    // 60 fps for 10 minutes: 36,000 frames, 30,000 fixed steps, no drift from summing.
    Step(36000, 1.0 / 60.0);
    EXPECT_NEAR(engine.time().timeAsDouble(), 600.0, 1e-6);
    // 1/60 has no exact binary form, so a sum that fell slightly short of 600 s would show here as
    // 29,999.
    EXPECT_EQ(counter->fixed, 30000);
}

}  // namespace
