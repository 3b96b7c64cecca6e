/*
 * Throws from user code at several points of a frame and checks that the scene carries on and logs
 * one error line naming the step. Each parameter pairs a place and a kind of exception with its
 * expected line; Thrower fails at that place while Counter, on another object, counts the frames.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/support/SceneFixture.h"

using namespace engine;

namespace {

// Where user code runs inside the frame, and what it throws there.
enum class Place { Awake, Start, Update, Timer, Routine };
// A NonStandard value has no what() to quote, so its log line names the step without a message.
enum class Thrown { Standard, NonStandard };

struct Case {
    Place place;
    Thrown thrown;
    const char* expectedLine;
};

[[noreturn]] void Throw(Thrown thrown) {
    if (thrown == Thrown::Standard) throw std::runtime_error("boom");
    throw 42;  // not derived from std::exception
}

class Thrower : public Component {
public:
    Place place = Place::Update;
    Thrown thrown = Thrown::Standard;

protected:
    void Awake() override {
        if (place == Place::Awake) Throw(thrown);
    }
    void Start() override {
        if (place == Place::Start) Throw(thrown);
        // First call after 0.1 s, the next 10 s later: the ten frames must reach the first but not
        // the second, or the number of logged lines would be wrong.
        if (place == Place::Timer) InvokeRepeating("Drill", [this] { Throw(thrown); }, 0.1f, 10);
        if (place == Place::Routine) StartRoutine(Fail());
    }
    void Update() override {
        if (place == Place::Update && !threw) {
            // Set before throwing, since nothing after Throw runs; otherwise a later Update could
            // log a second line.
            threw = true;
            Throw(thrown);
        }
    }

private:
    bool threw = false;
    engine::Routine Fail() {
        // Waiting a frame makes the exception come out of the resumed routine, not out of the
        // StartRoutine call inside Start.
        co_await NextFrame{};
        Throw(thrown);
    }
};

// Proves the frame goes on after the failure.
class Counter : public Component {
public:
    int updates = 0;

protected:
    void Update() override { ++updates; }
};

class GuardTest : public testing_support::SceneFixture, public testing::WithParamInterface<Case> {};

TEST_P(GuardTest, AFailingCallEndsThatCallOnlyAndIsLoggedWithItsStep) {
    const Case& c = GetParam();
    Counter* counter = nullptr;
    Load([&](Scene& s) {
        GameObject& o = s.CreateObject("o");
        Thrower& t = o.AddComponent<Thrower>();
        // Set after AddComponent yet in time for Awake, because objects built in Load wake only
        // after they are built. The Awake cases depend on it, as place starts out as Update.
        t.place = c.place;
        t.thrown = c.thrown;
        counter = &s.CreateObject("after").AddComponent<Counter>();
    });
    Step(10);
    // Ten updates in ten frames: not even the frame with the failure was cut short for the other
    // object.
    EXPECT_EQ(counter->updates, 10);
    EXPECT_EQ(log.texts(LogLevel::Error), std::vector<std::string>{c.expectedLine});
}

INSTANTIATE_TEST_SUITE_P(
    EveryPlace, GuardTest,
    testing::Values(Case{Place::Awake, Thrown::Standard, "exception in Awake: boom"},
                    Case{Place::Awake, Thrown::NonStandard, "unknown exception in Awake"},
                    Case{Place::Start, Thrown::Standard, "exception in Start: boom"},
                    Case{Place::Start, Thrown::NonStandard, "unknown exception in Start"},
                    Case{Place::Update, Thrown::Standard, "exception in Update: boom"},
                    Case{Place::Update, Thrown::NonStandard, "unknown exception in Update"},
                    Case{Place::Timer, Thrown::Standard, "exception in timer 'Drill': boom"},
                    Case{Place::Timer, Thrown::NonStandard, "unknown exception in timer 'Drill'"},
                    Case{Place::Routine, Thrown::Standard, "exception in routine: boom"},
                    Case{Place::Routine, Thrown::NonStandard, "unknown exception in routine"}));

TEST(RunGuardedTest, SaysWhetherTheCallThrew) {
    LogCapture log;
    EXPECT_TRUE(RunGuarded("step", [] {}));
    EXPECT_FALSE(RunGuarded("step", [] { throw 1; }));
    // One line for two calls: the one that returned normally logged nothing.
    EXPECT_EQ(log.texts(), std::vector<std::string>{"unknown exception in step"});
}

}  // namespace
