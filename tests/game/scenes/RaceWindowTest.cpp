// The race as the player sees it, in a real 1280 x 720 window under Xvfb
// with the menus and read-outs drawn: Escape closes the menu, the countdown
// runs, the kart drives; then a note written on the staff is dark where its
// height says, the road lies under the kart and the kart's body colour is
// where the kart is. NOTEKART_RACE_PNG=file.png keeps the picture.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/audio/Audio.h"
#include "engine/graphics/Camera.h"
#include "engine/platform/Folders.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/render/Image.h"
#include "game/kart/KartMovement.h"
#include "game/scenes/SampleScene.h"
#include "game/scenes/StaffLines.h"
#include "game/track/TrackManager.h"
#include "game/voice/StaffData.h"
#include "tests/engine/render/WindowFixture.h"
#include "tests/support/ScriptedKartInput.h"
#include "tests/support/TempFolder.h"

namespace {

using KartGame::KartSystems::ChromaticListsFor;
using KartGame::KartSystems::Staff;

class RaceWindowTest : public testing_support::WindowFixture {
protected:
    testing_support::TempFolder temp;

    void SetUp() override {
        WindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        engine->AddSystem<engine::PersistentDataFolder>(temp / "data");
        engine->AddSystem<engine::PreferenceStore>(temp / "preferences.json");
        auto& audio = engine->AddSystem<engine::AudioSystem>(*engine, std::make_unique<engine::OfflineAudioDevice>(48000, 2));
        audio.microphone().UseCaptureSource(std::make_shared<engine::SynthSinger>());
        SDL_SetWindowSize(window->handle(), 1280, 720);
        for (int i = 0; i < 50 && window->windowSize() != glm::ivec2(1280, 720); ++i) {
            SDL_Delay(10);
            Step();
        }
        ASSERT_EQ(window->windowSize(), glm::ivec2(1280, 720));
        game::RegisterScenes(*engine);
    }
    // The pixel (from the top left) where a camera draws a world point.
    static glm::ivec2 PixelOf(const engine::Camera& cam, glm::vec3 world, glm::ivec2 screen) {
        const glm::ivec4 rect = cam.PixelRect(screen);
        const glm::vec3 v = cam.WorldToViewportPoint(world, static_cast<float>(rect.z) / static_cast<float>(rect.w));
        return {rect.x + static_cast<int>(v.x * static_cast<float>(rect.z)),
                screen.y - 1 - (rect.y + static_cast<int>(v.y * static_cast<float>(rect.w)))};
    }
    static int Brightness(engine::render::Image::Pixel p) { return (p.r + p.g + p.b) / 3; }
};

TEST_F(RaceWindowTest, TheRaceShowsTheNoteTheRoadAndTheKart) {
    ASSERT_TRUE(engine->LoadSceneNow(game::kSampleScene).ok());
    const game::SampleSceneObjects& g = *game::SampleSceneOf(*engine);
    auto& throttle = g.kart.object().AddComponent<testing_support::ScriptedKartInput>();
    throttle.acceleration = 1;
    g.kart.built.movement->input = &throttle;
    Step(3);
    ASSERT_TRUE(g.menu.metaGame->menuShown());
    Key(SDL_SCANCODE_ESCAPE, true);
    Step();
    Key(SDL_SCANCODE_ESCAPE, false);
    Step();
    ASSERT_FALSE(g.menu.metaGame->menuShown()) << "Escape is the menu button";
    Step(60 * 3 + 30);  // the countdown, then half a second of driving
    ASSERT_TRUE(g.race.trackManager->IsRaceRunning());

    // A drill writes the treble A: the notehead to its height.
    const float a = ChromaticListsFor(Staff::Treble).sharp[9];
    engine::GameObject& head = *g.staff.notehead;
    const glm::vec3 p = head.transform().position();
    head.transform().SetPosition({p.x, a, p.z});
    Step(2);
    const engine::render::Image image = Pixels();
    ASSERT_EQ(image.width, 1280);
    if (const char* png = std::getenv("NOTEKART_RACE_PNG")) (void)engine::render::WritePng(png, image);
    const glm::ivec2 screen{image.width, image.height};

    const engine::Camera& staffCam = *g.staff.camera;
    const glm::ivec2 note = PixelOf(staffCam, head.transform().position(), screen);
    EXPECT_LT(Brightness(image.At(note.x, note.y)), 60) << "the notehead at " << note.x << "," << note.y;
    const float step = game::FitStaff(Staff::Treble).step;
    const glm::ivec2 space = PixelOf(staffCam, head.transform().position() + glm::vec3(0, 2 * step, 0), screen);
    EXPECT_GT(Brightness(image.At(space.x, space.y)), 200) << "paper a space above the note";

    const engine::Camera& main = *g.kart.camera;
    const engine::Transform& kart = g.kart.object().transform();
    // Beside the kart, on its right, on the road: asphalt grey.
    const glm::vec3 road = kart.position() + kart.forward() * 2.0f + kart.right() * 2.0f -
                           kart.up() * g.kart.settings.RestHeight();
    const glm::ivec2 r = PixelOf(main, road, screen);
    const auto asphalt = image.At(r.x, r.y);
    EXPECT_LT(std::abs(asphalt.r - asphalt.g), 20) << "grey, not grass, at " << r.x << "," << r.y;
    EXPECT_LT(std::abs(asphalt.g - asphalt.b), 20);
    // The kart's body (orange-red) where the kart is: most of a small box round the projected body.
    const glm::ivec2 k = PixelOf(main, kart.position(), screen);
    int body = 0, all = 0;
    for (int y = k.y - 6; y <= k.y + 6; ++y)
        for (int x = k.x - 6; x <= k.x + 6; ++x) {
            const auto px = image.At(x, y);
            body += px.r > 150 && px.g < 110 && px.b < 80;
            ++all;
        }
    EXPECT_GT(body, all / 3) << "orange-red round " << k.x << "," << k.y;
}

}  // namespace
