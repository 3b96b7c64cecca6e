// The results screen in a real window, at the end of a race the demo's
// singer has sung: its texts stay readable with the race's own notes on the
// chart (the demo's caption included), and the keyboard alone reaches and
// presses each of its buttons. NOTEKART_TEXT_PNG_DIR=dir keeps the pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/platform/Folders.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/render/Image.h"
#include "game/GameRules.h"
#include "game/play/SceneAttachments.h"
#include "game/scenes/ResultsScreen.h"
#include "game/scenes/SampleScene.h"
#include "game/stats/NoteStatsRecorder.h"
#include "game/track/TrackManager.h"
#include "game/voice/StaffSinger.h"
#include "tests/engine/render/WindowFixture.h"
#include "tests/game/scenes/TextPlacementRules.h"
#include "tests/support/TempFolder.h"

namespace {

class ResultsWindowTest : public testing_support::WindowFixture {
protected:
    testing_support::TempFolder temp;

    void SetUp() override {
        WindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        engine->AddSystem<engine::PersistentDataFolder>(temp / "data");
        engine->AddSystem<engine::PreferenceStore>(temp / "preferences.json");
        auto& audio = engine->AddSystem<engine::AudioSystem>(*engine, std::make_unique<engine::OfflineAudioDevice>(48000, 2));
        // The demo: the singer reads the staff and sings, the menu closes by itself.
        auto singer = std::make_shared<engine::SynthSinger>(engine::SingerVoice::Voice(), 3);
        engine->AddSystem<KartGame::KartSystems::SingerSetup>(singer, KartGame::KartSystems::SingerSettings{});
        audio.microphone().UseCaptureSource(singer);
        engine->AddSystem<game::SceneAttachments>(*engine, nullptr, game::RaceChoices{});
        game::RegisterScenes(*engine);
        Resize({1280, 720});
    }
    void Resize(glm::ivec2 size) {
        SDL_SetWindowSize(window->handle(), size.x, size.y);
        for (int i = 0; i < 50 && window->windowSize() != size; ++i) {
            SDL_Delay(10);
            Step();
        }
        ASSERT_EQ(window->windowSize(), size);
    }
    // Frames of 1/10 s: the singer and the drills keep their game-time pace
    // (the fixed steps run as usual), at a sixth of the pictures.
    void Drive(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 10); ++i) {
            engine->Step(1.0 / 10.0);
            window->Present();
        }
    }
    game::ResultsScreen& Results() {
        return *engine->activeScene()->Find("Results")->GetComponent<game::ResultsScreen>();
    }
    // The scene as the player finds it loaded, raced for a while with the
    // singer, and ended as the last line crossing ends it: the results show.
    void RaceToResults(double seconds, int notesFound) {
        const game::SampleSceneObjects* g = game::SampleSceneOf(*engine);
        ASSERT_NE(g, nullptr);
        Drive(3.5);  // the countdown
        ASSERT_TRUE(g->race.trackManager->IsRaceRunning());
        Drive(seconds);
        g->race.trackManager->StopRace();
        Step(3);
        ASSERT_TRUE(Results().shown());
        int found = 0;
        for (const auto& n : g->noteStats.recorder->raceNotes()) found += n.foundAfter.has_value();
        ASSERT_GE(found, notesFound) << "the singer found too few notes for a chart";
        ASSERT_EQ(Results().notes->points.size(), g->noteStats.recorder->raceNotes().size());
    }
    void Tap(SDL_Scancode sc) {
        Key(sc, true);
        Step();
        Key(sc, false);
        Step();
    }
};

TEST_F(ResultsWindowTest, EveryTextIsReadableWithARealRacesNotesOnTheChart) {
    for (const glm::ivec2 size : {glm::ivec2(1280, 720), glm::ivec2(1920, 1080)}) {
        SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
        Resize(size);
        ASSERT_TRUE(engine->LoadSceneNow(game::kSampleScene).ok());
        game::SampleSceneOf(*engine)->menu.levelselector->SetValue(2);  // the white notes: several names
        const engine::GameObject* caption = engine->activeScene()->Find("Demo caption");
        ASSERT_NE(caption, nullptr);
        const engine::UiControl* captionText = caption->GetComponent<engine::Text>();
        // The caption shows during the race.
        Step();
        bool captionDrawn = false;
        for (const auto& t : ui->drawnTexts()) captionDrawn |= t.owner == captionText;
        EXPECT_TRUE(captionDrawn);

        RaceToResults(11, 3);
        Step();
        if (const char* dir = std::getenv("NOTEKART_TEXT_PNG_DIR")) {
            const std::string file = std::string(dir) + "/results-" + std::to_string(size.x) + "x" +
                                     std::to_string(size.y) + ".png";
            ASSERT_TRUE(engine::render::WritePng(file, Pixels()).ok()) << file;
        }
        // Behind the results' backdrop the world is scenery: only the UI's texts are read.
        const std::vector<engine::render::DrawnText>& texts = ui->drawnTexts();
        for (const auto& t : texts) EXPECT_NE(t.owner, captionText) << "the demo's caption lies over the results";
        int labels = 0;
        for (const auto& t : texts) labels += t.owner == Results().notes;
        EXPECT_GE(labels, 3) << "the chart's note names are drawn";
        testing_support::ExpectTextsReadable(texts, size, texts.size(), ui->drawnControls());
    }
}

TEST_F(ResultsWindowTest, TheKeyboardReachesAndPressesEachButton) {
    struct Case {
        const char* button;
        std::vector<SDL_Scancode> moves;  // from the screen's first focus
    };
    const Case cases[] = {
        {"Race again", {}},
        {"Practise my weak notes", {SDL_SCANCODE_TAB}},
        {"Menu", {SDL_SCANCODE_DOWN, SDL_SCANCODE_UP, SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(engine->LoadSceneNow(game::kSampleScene).ok());
        game::SampleSceneOf(*engine)->menu.levelselector->SetValue(0);
        RaceToResults(3, 1);
        game::ResultsScreen& screen = Results();
        Step();
        EXPECT_EQ(ui->focusedControl(), screen.again)
            << "the results open on their first button, not on "
            << (ui->focusedControl() ? ui->focusedControl()->gameObject().name() : std::string("nothing"));
        for (SDL_Scancode sc : c.moves) Tap(sc);
        const engine::UiControl* focused = ui->focusedControl();
        ASSERT_NE(focused, nullptr);
        const auto* button = dynamic_cast<const engine::Button*>(focused);
        ASSERT_NE(button, nullptr);
        ASSERT_EQ(button->label, c.button);
        Tap(SDL_SCANCODE_RETURN);
        Step(2);  // a new race loads at the end of the frame that asked for it
        const game::SampleSceneObjects* g = game::SampleSceneOf(*engine);
        ASSERT_NE(g, nullptr);
        const std::string pressed = c.button;
        if (pressed == "Menu") {
            EXPECT_FALSE(screen.shown());
            EXPECT_TRUE(g->menu.metaGame->menuShown());
        } else {
            EXPECT_NE(&Results(), &screen) << "the race starts afresh";
            EXPECT_FALSE(Results().shown());
            EXPECT_EQ(g->menu.levelselector->value(), pressed == "Race again" ? 0 : KartGame::KartSystems::kWeakNotesLevel);
        }
    }
}

}  // namespace
