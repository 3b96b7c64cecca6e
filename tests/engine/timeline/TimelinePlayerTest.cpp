// The timeline player on game time: when each action runs, and that a
// stopped timeline runs nothing more.
#include "engine/timeline/TimelinePlayer.h"

#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "engine/ui/Controls.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::TimelinePlayer;

// The scene owns the label and the player; the fixture only borrows their pointers. Tests move
// game time with Step, then read the label and the raised list.
class TimelinePlayerTest : public testing_support::SceneFixture {
protected:
    TimelinePlayer* player = nullptr;
    engine::Text* label = nullptr;
    std::vector<std::string> raised;

    // The listener copies the name but reaches raised through this, so it must not be invoked once
    // the fixture is gone.
    engine::TimelineAction Raise(float time, std::string name) {
        engine::RaiseEvent r;
        r.event.AddListener([this, name] { raised.push_back(name); });
        return {time, r};
    }
    void SetUp() override {
        Load([this](engine::Scene& s) {
            auto& text = s.CreateObject("Countdown");
            label = &text.AddComponent<engine::Text>();
            text.SetActive(false);
            player = &s.CreateObject("Director").AddComponent<TimelinePlayer>();
        });
        // Filled in after Load, because the actions store the label pointer that the Load callback
        // sets. Two actions share 3.0 and must both run in the same frame.
        player->timeline.actions = {
            {0.0f, engine::ShowText{label, "3"}}, {1.0f, engine::ShowText{label, "2"}},
            {2.0f, engine::ShowText{label, "1"}}, {3.0f, engine::ShowText{label, "GO!"}},
            Raise(3.0f, "go"),                    {4.0f, engine::HideObject{&label->gameObject()}},
        };
        // Half a second past the last action, so that the last action and the end of playing can
        // be told apart.
        player->timeline.duration = 4.5f;
    }
};

TEST_F(TimelinePlayerTest, RunsEachActionInTheFirstFrameItsTimeHasBeenReached) {
    Step(3);
    EXPECT_FALSE(label->gameObject().activeSelf()) << "nothing before Play";
    player->Play();
    Step(1, 0.1);
    EXPECT_EQ(label->text, "3") << "time 0 runs in the first frame after Play";
    EXPECT_TRUE(label->gameObject().activeSelf());
    Step(9, 0.1);  // the clock read 0.9 in the last of these
    EXPECT_EQ(label->text, "3");
    Step(1, 0.1);  // reads 1.0
    EXPECT_EQ(label->text, "2");
    Step(20, 0.1);  // reads 3.0
    EXPECT_EQ(label->text, "GO!");
    EXPECT_EQ(raised, std::vector<std::string>{"go"});
    Step(10, 0.1);
    EXPECT_FALSE(label->gameObject().activeSelf());
    EXPECT_TRUE(player->isPlaying()) << "until its duration";
    // Six more frames take the clock from 4.0 to 4.6, past 4.5.
    Step(6, 0.1);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(raised.size(), 1u);
}

TEST_F(TimelinePlayerTest, AStoppedTimelineRunsNothingMore) {
    player->Play();
    // The fifteenth frame reads 1.4: past the action at 1.0, short of the one at 2.0.
    Step(15, 0.1);
    EXPECT_EQ(label->text, "2");
    player->Stop();
    // Five seconds would pass every remaining action if the clock still ran.
    Step(50, 0.1);
    EXPECT_EQ(label->text, "2");
    EXPECT_TRUE(raised.empty());
    // Played again, it starts over.
    player->Play();
    Step(1, 0.1);
    EXPECT_EQ(label->text, "3");
}

TEST_F(TimelinePlayerTest, HoldsWhileTheGameIsPaused) {
    player->Play();
    Step(5, 0.1);
    engine.time().SetTimeScale(0);
    // Five running frames of 0.1 s made 0.5; these hundred have a scaled length of 0 and must add
    // nothing.
    Step(100, 0.1);
    EXPECT_EQ(label->text, "3");
    EXPECT_NEAR(player->playTime(), 0.5f, 1e-5f);
}

}  // namespace
