// Every text the player sees, where the game really drew it: in a real window
// at 1280 x 720 and 1920 x 1080, on the start menu, the settings page, mid-race,
// the pause menu and the finish, each text lies wholly on the screen, none is
// cut by its box or its camera's view, and none lies over another. The game
// runs without a microphone, so the line that says so is on screen throughout
// (the worst case for room). NOTEKART_TEXT_PNG_DIR=dir keeps each picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/graphics/Camera.h"
#include "engine/platform/Folders.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/render/Image.h"
#include "game/kart/KartMovement.h"
#include "game/scenes/SampleScene.h"
#include "game/track/TrackManager.h"
#include "tests/engine/render/WindowFixture.h"
#include "tests/support/ScriptedKartInput.h"
#include "tests/game/scenes/TextPlacementRules.h"
#include "tests/support/TempFolder.h"

namespace {

using engine::render::DrawnText;
using testing_support::Describe;

class TextPlacementWindowTest : public testing_support::WindowFixture,
                                public ::testing::WithParamInterface<glm::ivec2> {
protected:
    testing_support::TempFolder temp;
    glm::ivec2 size{0};

    void SetUp() override {
        WindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        size = GetParam();
        engine->AddSystem<engine::PersistentDataFolder>(temp / "data");
        engine->AddSystem<engine::PreferenceStore>(temp / "preferences.json");
        auto& audio = engine->AddSystem<engine::AudioSystem>(*engine, std::make_unique<engine::OfflineAudioDevice>(48000, 2));
        audio.microphone().UseNothing();
        SDL_SetWindowSize(window->handle(), size.x, size.y);
        for (int i = 0; i < 50 && window->windowSize() != size; ++i) {
            SDL_Delay(10);
            Step();
        }
        ASSERT_EQ(window->windowSize(), size);
        game::RegisterScenes(*engine);
    }
    void Tap(SDL_Scancode sc) {
        Key(sc, true);
        Step();
        Key(sc, false);
        Step();
    }
    // How the world's texts (the gantry's name, the banner) are judged.
    enum class World {
        // The first view, before anything moved: whole on the screen, like the UI's.
        Whole,
        // Under a menu's backdrop: scenery, not read against the menu's texts.
        UnderMenu,
        // The race: clear of the UI's texts; they may pass out of the view as the kart drives.
        Race,
    };
    void ExpectEveryTextReadable(const std::string& view, World world) {
        SCOPED_TRACE(view + " at " + std::to_string(size.x) + "x" + std::to_string(size.y));
        if (const char* dir = std::getenv("NOTEKART_TEXT_PNG_DIR")) {
            const std::string file =
                std::string(dir) + "/" + view + "-" + std::to_string(size.x) + "x" + std::to_string(size.y) + ".png";
            ASSERT_TRUE(engine::render::WritePng(file, Pixels()).ok()) << file;
        }
        std::vector<DrawnText> texts = ui->drawnTexts();
        ASSERT_FALSE(texts.empty());
        const std::size_t uiCount = texts.size();
        if (world != World::UnderMenu)
            texts.insert(texts.end(), renderer->drawnTexts().begin(), renderer->drawnTexts().end());
        testing_support::ExpectTextsReadable(texts, size, world == World::Race ? uiCount : texts.size(),
                                             ui->drawnControls());
    }
};

TEST_P(TextPlacementWindowTest, NoTextIsCutOrLiesOverAnotherFromTheMenuToTheFinish) {
    ASSERT_TRUE(engine->LoadSceneNow(game::kSampleScene).ok());
    const game::SampleSceneObjects& g = *game::SampleSceneOf(*engine);
    auto& throttle = g.kart.object().AddComponent<testing_support::ScriptedKartInput>();
    throttle.acceleration = 1;
    g.kart.built.movement->input = &throttle;
    g.menu.lapsdropdown->SetValue(0);  // one lap
    Step(3);
    ASSERT_TRUE(g.hud.microphonestatus->gameObject().activeInHierarchy());
    {
        // The gantry's name is whole in the first view, behind the menu.
        SCOPED_TRACE("start-menu");
        ASSERT_FALSE(renderer->drawnTexts().empty());
        for (const DrawnText& t : renderer->drawnTexts()) EXPECT_FALSE(t.cut) << Describe(t);
    }
    ExpectEveryTextReadable("start-menu", World::UnderMenu);

    g.menu.openSettings->Click();
    Step(2);
    ExpectEveryTextReadable("settings", World::UnderMenu);
    g.menu.backToMain->Click();
    Step();

    g.menu.tunerenabled->SetIsOn(true);  // its read-out and signs on the card too
    // The bass staff (the camera zoomed in on it) at the larger size, the treble at the smaller.
    if (size.y > 720) g.menu.clefdropdown->SetValue(1);
    Tap(SDL_SCANCODE_ESCAPE);
    ASSERT_FALSE(g.menu.metaGame->menuShown());
    Step(60 * 3 + 30);  // the countdown, then half a second of driving
    ASSERT_TRUE(g.race.trackManager->IsRaceRunning());
    ExpectEveryTextReadable("mid-race", World::Race);
    {
        // The tuner's read-out is on the staff's card, not over the race.
        const glm::ivec4 card = g.staff.camera->PixelRect(size);
        const float top = static_cast<float>(size.y - card.y - card.w), bottom = static_cast<float>(size.y - card.y);
        bool seen = false;
        for (const DrawnText& t : ui->drawnTexts())
            if (t.owner == g.hud.tunerreadout) {
                seen = true;
                EXPECT_TRUE(t.rect.x >= card.x && t.rect.x + t.rect.z <= card.x + card.z && t.rect.y >= top &&
                            t.rect.y + t.rect.w <= bottom)
                    << Describe(t) << " outside the card " << card.x << "," << top << " " << card.z << "x" << card.w;
            }
        EXPECT_TRUE(seen) << "the read-out shows with the tuner";
    }
    {
        // The microphone line keeps clear of the kart the player steers.
        const engine::Camera& cam = *g.kart.camera;
        const glm::ivec4 r = cam.PixelRect(size);
        const glm::vec3 v = cam.WorldToViewportPoint(g.kart.object().transform().position(),
                                                     static_cast<float>(r.z) / static_cast<float>(r.w));
        const float kartY = static_cast<float>(size.y) * (1 - v.y);
        for (const DrawnText& t : ui->drawnTexts())
            if (t.owner == g.hud.microphonestatus) {
                EXPECT_GT(t.rect.y, kartY + 20) << Describe(t);
            }
    }

    Tap(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(g.menu.metaGame->menuShown());
    Step();
    ExpectEveryTextReadable("pause-menu", World::UnderMenu);
    Tap(SDL_SCANCODE_ESCAPE);
    ASSERT_FALSE(g.menu.metaGame->menuShown());

    // The race's end as the last line crossing ends it (the lap itself is
    // the race tests' business; here only what the finish shows matters).
    KartGame::Track::TrackManager& manager = *g.race.trackManager;
    manager.StopRace();
    Step(90);  // the banner comes down, the kart coasts on
    ASSERT_TRUE(g.hud.raceOver->gameObject().activeInHierarchy());
    // The results screen covers the race: its read-outs step aside, the
    // world behind its backdrop is scenery.
    ExpectEveryTextReadable("finish", World::UnderMenu);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TextPlacementWindowTest,
                         ::testing::Values(glm::ivec2(1280, 720), glm::ivec2(1920, 1080)),
                         [](const ::testing::TestParamInfo<glm::ivec2>& info) {
                             return std::to_string(info.param.x) + "x" + std::to_string(info.param.y);
                         });

}  // namespace
