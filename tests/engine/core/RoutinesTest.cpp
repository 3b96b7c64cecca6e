/*
 * Checks when coroutines started by a component run, wait, resume and end. The Host component
 * offers small routines that note a word and the game time at each point they reach, and the tests
 * step the engine and read those marks. The fixture loads a scene with one Host and runs a first
 * frame of 0.02 s, so each test begins with a component that has already started.
 */
#include <gtest/gtest.h>
#include <map>
#include <thread>

#include "tests/support/SceneFixture.h"

using namespace engine;

namespace {

class Host : public Component {
public:
    std::vector<std::pair<std::string, double>> marks;
    // Must be set before Forever is started: its guard copies this pointer when the body begins
    // and writes through it when the frame is destroyed.
    int* destructions = nullptr;

    void Mark(const std::string& what) { marks.emplace_back(what, time().timeAsDouble()); }

    Routine WaitThenMark(float seconds) {
        Mark("begin");
        co_await WaitForSeconds{seconds};
        Mark("end");
    }
    Routine EveryFrame(int frames) {
        for (int i = 0; i < frames; ++i) {
            co_await NextFrame{};
            Mark("frame");
        }
    }
    Routine AwaitOperation(PendingOperation<std::string> op) {
        std::string reply = co_await op;
        Mark(reply);
    }
    // Proves the frame is really destroyed: a local's destructor counts.
    Routine Forever() {
        struct Guard {
            int* n;
            ~Guard() { ++*n; }
        } guard{destructions};
        for (;;) co_await NextFrame{};
    }
};

class RoutinesTest : public testing_support::SceneFixture {
protected:
    Host* host = nullptr;
    int destroyed = 0;
    void SetUp() override {
        Load([&](Scene& s) { host = &s.CreateObject("host").AddComponent<Host>(); });
        Step(1, 0.02);
    }
};

TEST_F(RoutinesTest, RunsAtOnceUpToItsFirstWait) {
    host->StartRoutine(host->WaitThenMark(1));
    ASSERT_EQ(host->marks.size(), 1u);
    EXPECT_EQ(host->marks[0].first, "begin");
}

TEST_F(RoutinesTest, WaitForSecondsCountsGameTime) {
    host->StartRoutine(host->WaitThenMark(0.5f));
    // The routine began at t = 0.02 and is due at 0.52. These steps reach 0.50, and the one after
    // them reaches 0.52.
    StepSeconds(0.48);
    EXPECT_EQ(host->marks.size(), 1u);
    Step(1);
    ASSERT_EQ(host->marks.size(), 2u);
    EXPECT_NEAR(host->marks[1].second - host->marks[0].second, 0.5, 1e-6);
    EXPECT_EQ(scene().routineCount(), 0u);
}

TEST_F(RoutinesTest, PausedGameHoldsATimedWaitButNotAFrameWait) {
    host->StartRoutine(host->WaitThenMark(0.1f));
    host->StartRoutine(host->EveryFrame(3));
    engine.time().SetTimeScale(0);
    // A hundred frames pass without game time moving: the frame waits are used up after three,
    // while the 0.1 s wait has not advanced at all.
    Step(100);
    int frames = 0, ends = 0;
    for (auto& [what, t] : host->marks) {
        frames += what == "frame";
        ends += what == "end";
    }
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(ends, 0);
    engine.time().SetTimeScale(1);
    StepSeconds(0.1);
    EXPECT_EQ(host->marks.back().first, "end");
}

TEST_F(RoutinesTest, ZeroSecondWaitResumesOnTheNextFrameNotThisOne) {
    host->StartRoutine(host->WaitThenMark(0));
    EXPECT_EQ(host->marks.size(), 1u);
    Step(1);
    EXPECT_EQ(host->marks.size(), 2u);
}

TEST_F(RoutinesTest, PendingOperationResumesOnceCompletedWithItsValue) {
    PendingOperation<std::string> op;
    host->StartRoutine(host->AwaitOperation(op));
    Step(5);
    EXPECT_TRUE(host->marks.empty());
    // The thread completes its own copy of the operation, and the routine awaits another, so
    // copies share one state. The join makes sure the value is there before the next step, in
    // which the routine picks it up.
    std::thread([op] { op.Complete("reply body"); }).join();  // producers may live on other threads
    Step(1);
    ASSERT_EQ(host->marks.size(), 1u);
    EXPECT_EQ(host->marks[0].first, "reply body");
}

TEST_F(RoutinesTest, RoutinesEndWithTheirComponent) {
    host->destructions = &destroyed;
    host->StartRoutine(host->Forever());
    host->StartRoutine(host->Forever());
    Step(3);
    EXPECT_EQ(scene().routineCount(), 2u);
    scene().Destroy(host->gameObject());
    // Destroy is followed by a frame before the check; by its end both coroutine frames are gone.
    Step(1);
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(scene().routineCount(), 0u);
}

TEST_F(RoutinesTest, StopRoutineEndsOnlyThatOne) {
    host->destructions = &destroyed;
    RoutineId a = host->StartRoutine(host->Forever());
    host->StartRoutine(host->Forever());
    host->StopRoutine(a);
    // No step lies between, so StopRoutine destroys the coroutine frame at once.
    EXPECT_EQ(destroyed, 1);
    Step(2);
    EXPECT_EQ(scene().routineCount(), 1u);
}

}  // namespace
