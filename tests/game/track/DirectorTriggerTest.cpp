// The countdown trigger: its own event clock on game time, and its player.
#include "game/track/DirectorTrigger.h"

#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "engine/timeline/TimelinePlayer.h"
#include "tests/support/SceneFixture.h"

namespace {

using KartGame::Timeline::DirectorTrigger;

// Puts a trigger and the player it drives on one object, with events at 0, 0.5 and 3 s. Each
// listener adds its name to `fired`, so the tests can check from one list which events came, in
// what order and how often.
class DirectorTriggerTest : public testing_support::SceneFixture {
protected:
    DirectorTrigger* trigger = nullptr;
    engine::TimelinePlayer* player = nullptr;
    std::vector<std::string> fired;

    void SetUp() override {
        Load([this](engine::Scene& s) {
            auto& o = s.CreateObject("Countdown");
            player = &o.AddComponent<engine::TimelinePlayer>();
            // Longer than the last event at 3 s, so the timeline does not end before it.
            player->timeline.duration = 10;
            trigger = &o.AddComponent<DirectorTrigger>();
            trigger->director = player;
            for (auto [time, name] : {std::pair{0.0f, "zero"}, std::pair{0.5f, "half"}, std::pair{3.0f, "go"}}) {
                DirectorTrigger::TimelineEvent e;
                e.time = time;
                // The name is copied into the listener, which is called long after this loop has
                // ended.
                e.timedEvent.AddListener([this, n = std::string(name)] { fired.push_back(n); });
                trigger->events.push_back(std::move(e));
            }
        });
    }
};

TEST_F(DirectorTriggerTest, FiresEachEventOnceWhenItsClockHasReachedIt) {
    // Until it is triggered the clock does not run, so not even the event at 0 fires.
    Step(5);
    EXPECT_TRUE(fired.empty());
    trigger->TriggerDirector();
    EXPECT_TRUE(player->isPlaying());
    Step(1, 0.1);
    EXPECT_EQ(fired, std::vector<std::string>{"zero"}) << "time 0: the first frame after the trigger";
    Step(4, 0.1);  // the clock read 0.4 in the last of these
    EXPECT_EQ(fired.size(), 1u);
    Step(1, 0.1);  // reads 0.5 before adding
    EXPECT_EQ(fired, (std::vector<std::string>{"zero", "half"}));
    // Four more seconds pass the event at 3 s, and the earlier two are not fired again.
    Step(40, 0.1);
    EXPECT_EQ(fired, (std::vector<std::string>{"zero", "half", "go"}));
}

TEST_F(DirectorTriggerTest, AResetStopsEverythingAndArmsTheEventsAgain) {
    trigger->TriggerDirector();
    // The clock reads 0 to 0.9 in these frames, which reaches the first two events but not the
    // third.
    Step(10, 0.1);
    trigger->ResetTrigger();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(trigger->isRunning());
    // Five seconds would have passed the event at 3 s if the clock were still running.
    Step(50, 0.1);
    EXPECT_EQ(fired, (std::vector<std::string>{"zero", "half"})) << "a reset trigger fires nothing more";
    trigger->TriggerDirector();
    Step(1, 0.1);
    // The clock starts from 0 again, so an event that has fired once can fire once more.
    EXPECT_EQ(fired.back(), "zero");
}

TEST_F(DirectorTriggerTest, TheClockStandsStillWhileTheGameIsPaused) {
    trigger->TriggerDirector();
    Step(2, 0.1);
    engine.time().SetTimeScale(0);
    // Ten seconds of steps add nothing to the clock at scale 0, or "half" and "go" would have
    // fired. It stays at the 0.2 of the two steps before the pause.
    Step(100, 0.1);
    EXPECT_EQ(fired, std::vector<std::string>{"zero"});
    EXPECT_NEAR(trigger->clock(), 0.2f, 1e-6f);
}

}  // namespace
