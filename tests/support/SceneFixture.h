#pragma once
// A small engine for tests: register a scene builder, load it, step frames of
// a chosen length, read the log. Never reads the wall clock.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Core.h"

namespace testing_support {

class SceneFixture : public ::testing::Test {
protected:
    engine::Engine engine;
    engine::LogCapture log;

    // Builds a scene named "Test" with `build` and starts it (Awake, OnEnable).
    engine::Scene& Load(std::function<void(engine::Scene&)> build, const std::string& name = "Test") {
        engine.RegisterScene(name, std::move(build));
        auto loaded = engine.LoadSceneNow(name);
        EXPECT_TRUE(loaded.ok());
        return *engine.activeScene();
    }
    engine::Scene& scene() { return *engine.activeScene(); }
    // Objects go before the test's fixture members do, so that their last
    // callbacks (OnDisable, OnDestroy) never reach freed test state.
    void TearDown() override { engine.UnloadScene(); }

    void Step(int frames = 1, double frameSeconds = 0.02) { engine.Run(frames, frameSeconds); }
    // Steps whole frames until at least `seconds` of game time have passed.
    void StepSeconds(double seconds, double frameSeconds = 0.02) {
        int frames = static_cast<int>(seconds / frameSeconds + 0.5);
        Step(frames, frameSeconds);
    }
};

}  // namespace testing_support
