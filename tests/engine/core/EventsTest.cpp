/*
 * Exercises events and the connections that AddListener returns, above all when the set of
 * listeners changes while Invoke is running. Listeners run in the order they were added, and a
 * connection can tell whether its event still exists.
 */
#include <gtest/gtest.h>

#include "engine/core/Event.h"

using namespace engine;

namespace {

TEST(EventsTest, RaisingWithoutListenersDoesNothing) {
    Event<int, std::string> e;
    e.Invoke(1, "x");
    SceneEvent s;
    s.Invoke();
    EXPECT_EQ(e.listenerCount(), 0u);
}

TEST(EventsTest, ListenersGetTheArgumentsInOrderOfAdding) {
    Event<int, std::string> e;
    std::vector<std::string> got;
    e.AddListener([&](int n, std::string s) { got.push_back("a" + std::to_string(n) + s); });
    e.AddListener([&](int n, std::string s) { got.push_back("b" + std::to_string(n) + s); });
    e.Invoke(3, "!");
    EXPECT_EQ(got, (std::vector<std::string>{"a3!", "b3!"}));
}

TEST(EventsTest, RemovedListenerIsNotCalledEvenWhenRemovedDuringTheRaise) {
    Event<> e;
    int a = 0, b = 0;
    // Declared before the first listener so that its lambda can capture it; it is assigned once b
    // is added, before the first raise.
    Connection cb;
    e.AddListener([&] {
        ++a;
        cb.Disconnect();  // b was to come next in this very raise
    });
    cb = e.AddListener([&] { ++b; });
    e.Invoke();
    // Here cb is already disconnected, so a second Disconnect must do no harm.
    e.Invoke();
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 0);
}

TEST(EventsTest, ListenerAddedDuringARaiseWaitsForTheNextOne) {
    Event<> e;
    int late = 0;
    bool added = false;
    e.AddListener([&] {
        // Limits the case to one added listener, which the second raise then calls once.
        if (!added) {
            added = true;
            e.AddListener([&] { ++late; });
        }
    });
    e.Invoke();
    EXPECT_EQ(late, 0);
    e.Invoke();
    EXPECT_EQ(late, 1);
}

TEST(EventsTest, ScopedConnectionOutlivingItsEventIsHarmless) {
    ScopedConnection kept;
    {
        // The inner scope destroys the event while kept lives on.
        Event<float> e;
        kept = e.AddListener([](float) {});
        EXPECT_TRUE(kept.connected());
    }
    // The event took its listener with it: the connection knows, and a late
    // disconnect touches nothing.
    EXPECT_FALSE(kept.connected());
    kept.Disconnect();
    EXPECT_FALSE(kept.connected());
}

TEST(EventsTest, SceneEventCallsItsWiredListeners) {
    SceneEvent onTriggerEnter;
    int calls = 0;
    onTriggerEnter.AddListener([&] { ++calls; });
    onTriggerEnter.Invoke();
    onTriggerEnter.Invoke();
    EXPECT_EQ(calls, 2);
}

}  // namespace
