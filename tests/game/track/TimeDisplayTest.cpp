// The time read-out: which lines each option adds, what hides them, and the
// text on a real label.
#include "game/track/TimeDisplay.h"

#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "engine/platform/Folders.h"
#include "engine/ui/Controls.h"
#include "game/track/TrackManager.h"
#include "game/track/TrackRecord.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TempFolder.h"

namespace {

using KartGame::Track::IRacer;
using KartGame::Track::TimeDisplay;
using KartGame::Track::TrackManager;
using Option = TimeDisplay::DisplayOptions;

// A racer whose times the test sets.
class FakeRacer : public engine::Component, public IRacer {
public:
    std::vector<float> laps;
    float current = 0;
    void PauseTimer() override {}
    void UnpauseTimer() override {}
    void HitStartFinishLine() override {}
    // Laps count from 1, and the running lap is one past the finished ones: two entries in laps
    // give 3.
    int GetCurrentLap() const override { return static_cast<int>(laps.size()) + 1; }
    const std::vector<float>& GetLapTimes() const override { return laps; }
    float GetLapTime() const override { return current; }
    float GetRaceTime() const override {
        // The running lap counts too: laps of 61.2 and 5 with 0.5 running make 66.7.
        float t = current;
        for (float l : laps) t += l;
        return t;
    }
    std::string GetName() const override { return "Fake"; }
    void EnableControl() override {}
    void DisableControl() override {}
    bool IsControlled() const override { return false; }
};

class TimeDisplayTest : public testing_support::SceneFixture {
protected:
    testing_support::TempFolder temp;
    TimeDisplay* display = nullptr;
    FakeRacer* racer = nullptr;
    TrackManager* manager = nullptr;
    engine::Text* label = nullptr;

    // Loads a scene with a track manager, one racer and a display bound to both. The data folder
    // is registered before the load, so a test that wants stored records must save them under temp
    // before it calls this. The pointers above are null until then.
    void Build(std::vector<Option> options, int lapTotal = 3) {
        engine.AddSystem<engine::PersistentDataFolder>(temp.path());
        Load([&](engine::Scene& s) {
            auto& m = s.CreateObject("Track manager");
            manager = &m.AddComponent<TrackManager>();
            manager->trackName = "Shown";
            manager->raceLapTotal = lapTotal;
            auto& k = s.CreateObject("Kart");
            racer = &k.AddComponent<FakeRacer>();
            auto& ui = s.CreateObject("Times");
            label = &ui.AddComponent<engine::Text>();
            display = &ui.AddComponent<TimeDisplay>();
            display->initialDisplayOptions = std::move(options);
            display->trackManager = manager;
            display->textComponent = label;
            display->initialRacer.Set(racer);
            // Fixed to a point, so the expected texts do not hang on the user's locale.
            display->decimalSeparator = '.';
        });
    }
    // Steps the engine once before reading, so that whatever the test changed on the racer,
    // manager or display since the last call is in the text.
    std::string Shown() {
        Step(1);
        return label->text;
    }
};

TEST_F(TimeDisplayTest, BeforeTheFirstCrossingOnlyTheTotalAndEmptyLapsShow) {
    // The three options about finished or current laps add nothing here, as no lap is done and the
    // current time is 0. The total keeps its line, but a time of 0 formats as no digits at all.
    Build({Option::Race, Option::AllLaps, Option::CurrentLap, Option::FinishedAndCurrentLaps, Option::FinishedLaps});
    EXPECT_EQ(Shown(), "Total: \nLap 1: --:--\nLap 2: --:--\nLap 3: --:--\n");
}

TEST_F(TimeDisplayTest, TwoLapsDoneOfThree) {
    Build({Option::AllLaps, Option::FinishedAndCurrentLaps, Option::CurrentLap, Option::Race});
    // AllLaps leaves lap 3 as dashes because it fills in finished laps only, while
    // FinishedAndCurrentLaps shows the running .5 there. The blocks follow the order of the
    // options.
    racer->laps = {61.2f, 5.0f};
    racer->current = 0.5f;
    EXPECT_EQ(Shown(),
              "Lap 1: 61.2\nLap 2: 5\nLap 3: --:--\n"
              "Lap 1: 61.2\nLap 2: 5\nLap 3: .5\n"
              "Current: .5\n"
              "Total: 66.7\n");
    // Right after a lap closes the current-lap lines are gone.
    racer->laps.push_back(0.5f);
    // A current time of 0 is what hides the Current line. The total stays 66.7, because the 0.5
    // has only moved from the running lap to the finished ones.
    racer->current = 0;
    EXPECT_EQ(Shown(),
              "Lap 1: 61.2\nLap 2: 5\nLap 3: .5\n"
              "Lap 1: 61.2\nLap 2: 5\nLap 3: .5\n"
              "Total: 66.7\n");
}

TEST_F(TimeDisplayTest, BestTimesShowOnlyWhenThereAreAny) {
    const std::vector<Option> best = {Option::SessionBestLap, Option::SessionBestRace, Option::HistoricalBestLap,
                                      Option::HistoricalBestRace};
    {
        KartGame::Track::TrackRecordStore store(temp.path());
        // The best lap is stored as a record over 1 lap and the best race as one over 3, the
        // default lap total of Build. Both carry the track name Build gives the manager; under
        // another name or lap count the display would not find them.
        KartGame::Track::TrackRecord lap{"Shown", 1, 20.25f, "Ann"};
        KartGame::Track::TrackRecord race{"Shown", 3, 61.2f, "Ann"};
        ASSERT_TRUE(store.Save(lap).ok());
        ASSERT_TRUE(store.Save(race).ok());
    }
    Build(best);
    EXPECT_EQ(Shown(), "Best Lap Ever: 20.25\nBest Race Ever: 61.2\n") << "no session times yet";
}

TEST_F(TimeDisplayTest, NoBestTimeAddsNoLine) {
    Build({Option::SessionBestLap, Option::SessionBestRace, Option::HistoricalBestLap, Option::HistoricalBestRace});
    EXPECT_EQ(Shown(), "");
}

TEST_F(TimeDisplayTest, AnOptionListedTwiceShowsTwice) {
    Build({Option::Race, Option::Race});
    // Also shows the rounding to two decimals: 7.255 becomes 7.26.
    racer->current = 7.255f;
    EXPECT_EQ(Shown(), "Total: 7.26\nTotal: 7.26\n");
}

TEST_F(TimeDisplayTest, UsesTheDecimalSeparatorItIsGiven) {
    Build({Option::FinishedLaps});
    display->decimalSeparator = ',';
    racer->laps = {61.2f, 0.5f};
    EXPECT_EQ(Shown(), "Lap 1: 61,2\nLap 2: ,5\n");
}

TEST_F(TimeDisplayTest, ATextLongerThanTheBufferIsShownWhole) {
    // Laps 1 to 9 take 13 characters each with the line break and laps 10 to 40 take 14, so the
    // text is 9 * 13 + 31 * 14 = 551 characters long.
    Build({Option::AllLaps}, 40);
    const std::string text = Shown();
    EXPECT_GT(text.size(), TimeDisplay::kBufferCharacters);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 40);
    EXPECT_NE(text.find("Lap 40: --:--\n"), std::string::npos);
    // And it follows a change of the lap total at once.
    manager->raceLapTotal = 2;
    EXPECT_EQ(Shown(), "Lap 1: --:--\nLap 2: --:--\n");
}

TEST_F(TimeDisplayTest, AnOptionOutOfRangeIsReportedAndTheOthersShow) {
    // The bad value stands between two good ones, so a display that gave up at it would lose the
    // Current line.
    Build({Option::Race, static_cast<Option>(9), Option::CurrentLap});
    racer->current = 5;
    EXPECT_EQ(Shown(), "Total: 5\nCurrent: 5\n");
    EXPECT_EQ(log.texts(engine::LogLevel::Error).size(), 1u);
}

TEST_F(TimeDisplayTest, RebindsOptionsAndRacer) {
    Build({Option::Race});
    racer->current = 1;
    EXPECT_EQ(Shown(), "Total: 1\n");
    // The new list replaces the old one: the Total line goes instead of staying above Current.
    display->RebindDisplayOptions({Option::CurrentLap});
    EXPECT_EQ(Shown(), "Current: 1\n");
    FakeRacer* other = &scene().CreateObject("Other").AddComponent<FakeRacer>();
    other->current = 2.5f;
    // The first racer still has a current time of 1, so 2.5 can only come from the new one.
    display->RebindRacer(other);
    EXPECT_EQ(Shown(), "Current: 2.5\n");
}

}  // namespace
