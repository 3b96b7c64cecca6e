// The progress page and the results screen of the real scene in a window at
// 1280 x 720: the page opened with the mouse from the settings page, its bars
// in their colours, the slow note's bar the tallest. NOTEKART_PROGRESS_PNG_DIR=dir
// keeps the pictures for a look.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/platform/Folders.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/render/Image.h"
#include "game/scenes/ProgressPage.h"
#include "game/scenes/ResultsScreen.h"
#include "game/scenes/SampleScene.h"
#include "game/stats/NoteStats.h"
#include "tests/engine/render/WindowFixture.h"
#include "tests/support/TempFolder.h"

namespace {

using KartGame::Stats::NoteShowing;

// Seeds a statistics file with known races before the real scene loads, so every label, height and
// colour expected below can be worked out by hand from SetUp's numbers.
class ProgressWindowTest : public testing_support::WindowFixture {
protected:
    testing_support::TempFolder temp;

    void SetUp() override {
        WindowFixture::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that call, so it has to be
        // checked here before the window is touched.
        if (IsSkipped() || HasFatalFailure()) return;
        SDL_SetWindowSize(window->handle(), 1280, 720);
        // The resize may take effect some frames later, so this polls up to 50 times, waiting 10
        // ms and running a frame each time. The assert after it matters because Centre and Count
        // lay controls out on a fixed 1280 x 720.
        for (int i = 0; i < 50 && window->windowSize() != glm::ivec2(1280, 720); ++i) {
            SDL_Delay(10);
            Step();
        }
        ASSERT_EQ(window->windowSize(), glm::ivec2(1280, 720));
        // Three races of the past: E always slow, the rest quick, one F missed.
        {
            // The inner block ends this store's scope before NoteStats is given the same path
            // below.
            auto store = KartGame::Stats::NoteStatsStore::Open(temp / KartGame::Stats::kStatsFileName);
            ASSERT_TRUE(store) << store.error();
            // A fixed time in place of the clock keeps the data the same on each run. Race 0 lies
            // two days before it, race 1 one day, and race 2 exactly on it.
            const double day = 24 * 3600, now = 1.8e9;
            for (int race = 0; race < 3; ++race) {
                auto id = (*store)->AddRace({"Meadow", 1, 2, "treble", now - (2 - race) * day});
                ASSERT_TRUE(id);
                std::vector<NoteShowing> notes;
                for (const char* name : {"C4", "D4", "E4", "F4", "G4", "A4", "B4"}) {
                    NoteShowing n;
                    n.written = name;
                    n.clef = "treble";
                    // The list's size before the push spaces the notes one second apart: C4 at +0,
                    // B4 at +6.
                    n.shownUnix = now - (2 - race) * day + static_cast<double>(notes.size());
                    // E4 takes 2.4, 2.1 and 1.8 s over the three races; the other notes take 0.6
                    // s.
                    n.foundAfter = std::string(name) == "E4" ? 2.4 - 0.3 * race : 0.6;
                    // An empty foundAfter stands for a note that was never found.
                    if (race == 0 && std::string(name) == "F4") n.foundAfter.reset();
                    notes.push_back(n);
                }
                ASSERT_TRUE((*store)->AddNotes(*id, notes));
            }
        }
        engine->AddSystem<engine::PersistentDataFolder>(temp.path());
        engine->AddSystem<engine::PreferenceStore>();
        engine->AddSystem<KartGame::Stats::NoteStats>(temp / KartGame::Stats::kStatsFileName);
        game::RegisterScenes(*engine);
        // The systems and the filled file are in place before the scene loads.
        ASSERT_TRUE(engine->LoadSceneNow(game::kSampleScene).ok());
        Step(3);
    }
    void Save(const char* name) {
        if (const char* dir = std::getenv("NOTEKART_PROGRESS_PNG_DIR")) {
            // A failed assert leaves only this helper; the calling test is marked failed but runs
            // on.
            ASSERT_TRUE(engine::render::WritePng(std::string(dir) + "/" + name, Pixels()).ok());
        }
    }
    static glm::ivec2 Centre(const engine::UiControl& c) {
        const glm::vec4 r = c.layout.RectOn({1280, 720});
        return {static_cast<int>(r.x + r.z / 2), static_cast<int>(r.y + r.w / 2)};
    }
    // Pixels of about this colour inside the control's rectangle.
    static int Count(const engine::render::Image& image, const engine::UiControl& c, engine::Color colour) {
        // The rectangle is x, y, width, height, in the same pixels as the picture.
        const glm::vec4 r = c.layout.RectOn({1280, 720});
        const auto want = engine::render::Image::Pixel{engine::render::ToByte(colour.r), engine::render::ToByte(colour.g),
                                                       engine::render::ToByte(colour.b), 255};
        int n = 0;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.w); ++y)
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.z); ++x) {
                const auto p = image.At(x, y);
                // Each channel may be off by at most 5, so a wanted 100 accepts 95 to 105. Alpha
                // is not compared.
                if (std::abs(p.r - want.r) < 6 && std::abs(p.g - want.g) < 6 && std::abs(p.b - want.b) < 6) ++n;
            }
        return n;
    }
};

TEST_F(ProgressWindowTest, TheSettingsPageOpensThePageAndItsBarsShowTheSlowNote) {
    const game::SampleSceneObjects* s = game::SampleSceneOf(*engine);
    ASSERT_NE(s, nullptr);
    // Panel 1 is switched to directly; the mouse is used only for the button that opens the
    // progress page.
    s->menu.mainMenu->SetActivePanel(1);
    Step(2);
    auto* page = engine->activeScene()->Find("Progress Page")->GetComponent<game::ProgressPage>();
    auto* open = engine->activeScene()->Find("Open Progress")->GetComponent<engine::Button>();
    const glm::ivec2 at = Centre(*open);
    Click(at.x, at.y);
    ASSERT_TRUE(page->shown());
    Step(2);
    Save("progress.png");
    const engine::render::Image picture = Pixels();
    // One bar for each written note, C4 to B4, so index 0 is C4, 2 is E4 and 3 is F4. The assert
    // guards those indexes.
    ASSERT_EQ(page->perNote->points.size(), 7u);
    // E: the one slow bar, as tall as its median 2.1 s on a 3 s axis.
    EXPECT_EQ(page->perNote->points[2].label, "E4 100%");
    EXPECT_FLOAT_EQ(page->perNote->points[2].value, 2.1f);
    EXPECT_EQ(page->perNote->points[3].label, "F4 67%");
    EXPECT_GT(Count(picture, *page->perNote, game::kChartQuick), 2000);
    // Orange: E (slow) and F (found 2 of 3 times).
    EXPECT_EQ(page->perNote->points[2].color, game::kChartSlow);
    // F4 took 0.6 s whenever it was found, like the quick notes, so its colour here comes from the
    // miss.
    EXPECT_EQ(page->perNote->points[3].color, game::kChartSlow);
    EXPECT_EQ(page->perNote->points[0].color, game::kChartQuick);
    EXPECT_GT(Count(picture, *page->perNote, game::kChartSlow), 1000);
    ASSERT_EQ(page->overTime->points.size(), 3u);

    // The last race alone: F was found there.
    page->lastRace->Click();
    Step(2);
    Save("progress-last-race.png");
    EXPECT_EQ(page->perNote->points[3].label, "F4 100%");
    EXPECT_EQ(page->perNote->points[3].color, game::kChartQuick);
    // Only race 2 counts now: 2.4 - 0.3 * 2 = 1.8.
    EXPECT_FLOAT_EQ(page->perNote->points[2].value, 1.8f);

    page->back->Click();
    Step(2);
    EXPECT_FALSE(page->shown());
    // The chart component itself must be off too, besides the page reporting that it is hidden.
    EXPECT_FALSE(page->perNote->enabled());
}

}  // namespace
