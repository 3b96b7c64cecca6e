/*
 * Checks named timers: when they fire, how they are cancelled, and what happens in long or paused
 * frames. A Scheduler component sets up its timers from a function that the test passes in and
 * that runs in Start, in the first frame. The tests then step the engine and compare call times or
 * counts. Due times are counted in game time from the moment of scheduling, so timers set in Start
 * are shifted by the length of the first frame.
 */
#include <gtest/gtest.h>
#include <map>
#include <thread>

#include "tests/support/SceneFixture.h"

using namespace engine;

namespace {

// Records the game time of every invocation of its named timers.
class Scheduler : public Component {
public:
    std::map<std::string, std::vector<double>> calls;
    std::function<void(Scheduler&)> onStart;

    void Schedule(const std::string& name, float delay, float period) {
        InvokeRepeating(name, [this, name] { calls[name].push_back(time().timeAsDouble()); }, delay, period);
    }

protected:
    void Start() override {
        if (onStart) onStart(*this);
    }
};

class TimersTest : public testing_support::SceneFixture {
protected:
    Scheduler* s = nullptr;
    void LoadWith(std::function<void(Scheduler&)> onStart) {
        Load([&](Scene& sc) {
            s = &sc.CreateObject("s").AddComponent<Scheduler>();
            // Set while the scene is being built, because Start reads it in the first frame and
            // does nothing if it is empty.
            s->onStart = onStart;
        });
    }
};

std::vector<double> Times(std::initializer_list<double> t) { return t; }

void ExpectTimes(const std::vector<double>& actual, const std::vector<double>& expected) {
    // The sizes must agree before the loop indexes both vectors. A failure here leaves this helper
    // only; the calling test goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-6) << "call " << i;
}

TEST_F(TimersTest, FirstDelayThenEveryPeriodInGameTime) {
    LoadWith([](Scheduler& me) { me.Schedule("ChangeNote1", 3, 5); });
    StepSeconds(18.1, 0.02);
    // Started at t = 0.02 (Start runs in the first frame): calls at 3.02, 8.02, 13.02, 18.02
    ExpectTimes(s->calls["ChangeNote1"], Times({3.02, 8.02, 13.02, 18.02}));
}

TEST_F(TimersTest, CancelByNameStopsOnlyThatTimer) {
    LoadWith([](Scheduler& me) {
        me.Schedule("a", 0.1f, 0.2f);
        me.Schedule("b", 0.1f, 0.2f);
    });
    StepSeconds(1.0);
    s->CancelInvoke("a");
    EXPECT_FALSE(s->IsInvoking("a"));
    EXPECT_TRUE(s->IsInvoking("b"));
    auto aBefore = s->calls["a"].size();
    StepSeconds(1.0);
    EXPECT_EQ(s->calls["a"].size(), aBefore);
    // Calls come at 0.12, 0.32 and so on up to 1.92, ten in the two seconds. Timer a stopped after
    // its five in the first.
    EXPECT_EQ(s->calls["b"].size(), 10u);
}

TEST_F(TimersTest, RescheduleRestartsFromTheFirstDelay) {
    LoadWith([](Scheduler& me) { me.Schedule("custom", 3, 4); });
    StepSeconds(8.0);  // 3.02, 7.02
    ASSERT_EQ(s->calls["custom"].size(), 2u);
    s->CancelInvoke("custom");
    s->Schedule("custom", 3, 2);  // between frames, at t = 8.0
    StepSeconds(6.0);
    // The new timer counts from 8.0: first after 3 s, at 11.0, then after 2 s, at 13.0. The run
    // ends at 14.0, before the next one.
    ExpectTimes(s->calls["custom"], Times({3.02, 7.02, 11.0, 13.0}));
}

TEST_F(TimersTest, PausedGameFiresNothingAndResumesWhereItStood) {
    LoadWith([](Scheduler& me) { me.Schedule("tick", 1, 1); });
    StepSeconds(1.5);
    engine.time().SetTimeScale(0);
    StepSeconds(10);
    EXPECT_EQ(s->calls["tick"].size(), 1u);
    engine.time().SetTimeScale(1);
    StepSeconds(1.0);
    // The first call was at 1.02 and the next is due at 2.02. The pause held game time at 1.5, so
    // the last second reaches 2.5 and gives one more call, with none made up for the pause.
    EXPECT_EQ(s->calls["tick"].size(), 2u);
}

TEST_F(TimersTest, ALongFrameCatchesUpInDueOrder) {
    std::vector<std::string> order;
    Load([&](Scene& sc) {
        auto& c = sc.CreateObject("s").AddComponent<Scheduler>();
        c.onStart = [&](Scheduler& me) {
            me.InvokeRepeating("fast", [&] { order.push_back("fast"); }, 0.1f, 0.1f);
            me.InvokeRepeating("slow", [&] { order.push_back("slow"); }, 0.25f, 1.0f);
        };
    });
    Step(1, 0.0001);  // Start
    Step(1, 0.3);
    // Started at 0.0001, fast is due at 0.1001, 0.2001 and 0.3001, and slow at 0.2501. The calls
    // are merged by due time, not run timer by timer, and the one due right at the frame's end
    // still counts.
    EXPECT_EQ(order, (std::vector<std::string>{"fast", "fast", "slow", "fast"}));
}

TEST_F(TimersTest, APeriodOfZeroIsRefusedWithAnError) {
    // Starts as true, so the false expected below can only come from the refused call.
    bool scheduled = true;
    LoadWith([&](Scheduler& me) { scheduled = me.InvokeRepeating("bad", [] {}, 3, 0); });
    Step(1);
    EXPECT_FALSE(scheduled);
    EXPECT_FALSE(s->IsInvoking("bad"));
    EXPECT_EQ(log.texts(LogLevel::Error).size(), 1u);
}

TEST_F(TimersTest, ATimerMayCancelItselfAndScheduleAnother) {
    int first = 0, second = 0;
    LoadWith([&](Scheduler& me) {
        me.InvokeRepeating("first", [&, p = &me] {
            ++first;
            // The callback cancels the timer it is running from and then still uses its captures,
            // so the timer code must keep the running callback alive until it returns.
            p->CancelInvoke("first");
            p->InvokeRepeating("second", [&] { ++second; }, 0.1f, 0.1f);
        }, 0.1f, 0.1f);
    });
    StepSeconds(1.0);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 8);  // from 0.22 to 0.92
}

TEST_F(TimersTest, OneShotInvokeRunsOnce) {
    int n = 0;
    LoadWith([&](Scheduler& me) { me.Invoke("once", [&] { ++n; }, 0.5f); });
    StepSeconds(3);
    // Due at 0.52; the remaining time up to 3 s would show a repeat.
    EXPECT_EQ(n, 1);
}

}  // namespace

namespace {

TEST_F(TimersTest, AVeryShortPeriodInALongFrameIsCappedWithAWarning) {
    int n = 0;
    LoadWith([&](Scheduler& me) { me.InvokeRepeating("fast", [&] { ++n; }, 0, 0.0001f); });
    Step(1, 0.0001);
    // A delay of zero may already fire in the frame that runs Start, so counting begins afresh
    // here.
    n = 0;
    Step(1, 0.3);  // 3,000 periods in one frame
    EXPECT_EQ(n, 1000);
    EXPECT_EQ(log.texts(LogLevel::Warning).size(), 1u);
    Step(1, 0.02);  // afterwards it runs on from now, not from far behind
    // The 2,000 calls cut off before are dropped. If they were still owed, this frame could run
    // another 1,000, while its own 0.02 s holds about 200.
    EXPECT_LE(n, 1000 + 201);
}

}  // namespace
