// The results screen at the end of a real one-lap race: what it shows, and
// what its buttons do.
#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "app/HeadlessRace.h"
#include "game/GameRules.h"
#include "game/scenes/ResultsScreen.h"
#include "game/scenes/SampleScene.h"
#include "tests/support/TempFolder.h"

namespace {

class ResultsScreenRun : public ::testing::Test {
protected:
    testing_support::TempFolder dir;
    std::FILE* out = std::tmpfile();
    std::unique_ptr<app::HeadlessRace> race;
    game::ResultsScreen* screen = nullptr;

    void SetUp() override {
        auto options = app::ParseCommandLine({"--headless", "--singer", "--laps", "1", "--level", "2", "--seed", "3",
                                              "--singer-slow", "E,1.5", "--data-dir", dir.path().string()});
        ASSERT_TRUE(options.ok());
        auto made = app::HeadlessRace::Create(*options, out);
        ASSERT_TRUE(made.ok()) << made.error();
        race = std::move(*made);
        race->Frame();
        screen = race->engine().activeScene()->Find("Results")->GetComponent<game::ResultsScreen>();
        ASSERT_NE(screen, nullptr);
        race->ChooseAndStart();
    }
    void TearDown() override { std::fclose(out); }
};

TEST_F(ResultsScreenRun, AtTheFinishItShowsTheTimesAndEveryNoteOfTheRace) {
    while (!race->status().finished && race->engine().time().timeAsDouble() < 200) {
        race->Frame();
        if (!race->status().finished) {
            ASSERT_FALSE(screen->shown());
        }
    }
    race->Frame();
    ASSERT_TRUE(screen->shown());
    EXPECT_TRUE(screen->again->enabled() && screen->weak->enabled() && screen->toMenu->enabled());
    const auto& notes = game::SampleSceneOf(race->engine())->noteStats.recorder->raceNotes();
    ASSERT_FALSE(notes.empty());
    ASSERT_EQ(screen->notes->points.size(), notes.size());
    bool slowE = false;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const auto& bar = screen->notes->points[i];
        EXPECT_EQ(bar.label, std::string(1, notes[i].written[0]));
        if (notes[i].written == "E4") {
            EXPECT_EQ(bar.color, game::kChartSlow);
            slowE = true;
        } else {
            EXPECT_EQ(bar.color, game::kChartQuick) << notes[i].written;
        }
    }
    EXPECT_TRUE(slowE) << "the seed shows no E";
    const std::string& times = screen->times->text;
    EXPECT_NE(times.find("Lap 1:"), std::string::npos) << times;
    EXPECT_NE(times.find("Race:"), std::string::npos) << times;
    EXPECT_NE(times.find("Best race ever:"), std::string::npos) << times;
    // The first race on a fresh folder: its one lap is the best lap ever, shown beside the best race.
    const std::size_t bestLap = times.find("Best lap ever:");
    ASSERT_NE(bestLap, std::string::npos) << times;
    EXPECT_LT(bestLap, times.find("Best race ever:")) << times;
    EXPECT_EQ(times.substr(bestLap, times.find('\n', bestLap) - bestLap),
              "Best lap ever:  " + times.substr(times.find("Lap 1:") + 8, times.find('\n', times.find("Lap 1:")) -
                                                                               times.find("Lap 1:") - 8))
        << times;

    // Escape over the results: the menu takes the screen, and gives it back.
    auto* menu = game::SampleSceneOf(race->engine())->menu.metaGame;
    menu->HandleMenuButton();
    race->Frame();
    EXPECT_FALSE(screen->notes->enabled());
    menu->HandleMenuButton();
    race->Frame();
    EXPECT_TRUE(screen->notes->enabled());

    // Practise my weak notes: the level becomes the weak notes and the race starts afresh on it.
    screen->weak->Click();
    // The engine's own step: the harness keeps the parts of the scene it loaded.
    race->engine().Step(1.0 / 60);  // the click; the new scene loads at its end
    race->engine().Step(1.0 / 60);  // its first frame restores the stored choices
    const auto* fresh = game::SampleSceneOf(race->engine());
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(race->engine().activeScene()->Find("Results")->GetComponent<game::ResultsScreen>(), screen);
    EXPECT_EQ(fresh->menu.levelselector->value(), KartGame::KartSystems::kWeakNotesLevel);
}

}  // namespace
