// The game's scene in a real window at 1280 x 720 (Xvfb, Mesa's software
// renderer): a note written on the staff is dark where its height says, the
// spaces around it are paper, and the road lies under the chase camera's
// target. NOTEKART_SCENE_PNG=file.png keeps the picture for a look.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/Core.h"
#include "engine/graphics/Camera.h"
#include "engine/input/Input.h"
#include "engine/platform/Folders.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "game/scenes/SampleScene.h"
#include "game/scenes/StaffBuilder.h"
#include "game/scenes/StaffLines.h"
#include "game/voice/StaffData.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace engine;
using KartGame::KartSystems::ChromaticListsFor;
using KartGame::KartSystems::Staff;

class ScenePixelsTest : public ::testing::Test {
protected:
    testing_support::TempFolder temp;
    std::unique_ptr<render::Window> window;
    std::unique_ptr<Engine> engine;
    render::Renderer* renderer = nullptr;

    void SetUp() override {
        if (!render::Window::DisplayAvailable()) GTEST_SKIP() << "no display; run under xvfb-run";
        render::WindowSettings s;
        s.vsync = false;
        s.resizable = false;
        auto opened = render::Window::Open(s);
        ASSERT_TRUE(opened.ok()) << opened.error();
        window = std::move(opened.value());
        engine = std::make_unique<Engine>();
        renderer = &engine->AddSystem<render::Renderer>(*window);
        // The scene's race keeps records and its menu preferences: both in a temp folder.
        engine->AddSystem<PersistentDataFolder>(temp.path());
        engine->AddSystem<PreferenceStore>();
        engine->AddSystem<Input>(std::make_unique<ScriptedInput>());
        game::RegisterScenes(*engine);
        ASSERT_TRUE(engine->LoadSceneNow(game::kSampleScene).ok());
        // No UI pass draws here, so nothing covers the staff: keep it drawn
        // while the (undrawn) menu is up, and look at the staff as it is.
        Find("Staff Under Menu").SetActive(false);
    }
    void TearDown() override {
        if (engine) engine->UnloadScene();
        engine.reset();
        window.reset();
    }
    Scene& scene() { return *engine->activeScene(); }
    GameObject& Find(const char* name) {
        GameObject* o = scene().Find(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    // The pixel (from the top left) where a camera draws a world point.
    static glm::ivec2 PixelOf(const Camera& cam, glm::vec3 world, glm::ivec2 screen) {
        const glm::ivec4 rect = cam.PixelRect(screen);
        const glm::vec3 v = cam.WorldToViewportPoint(world, static_cast<float>(rect.z) / static_cast<float>(rect.w));
        const int x = rect.x + static_cast<int>(v.x * static_cast<float>(rect.z));
        const int yUp = rect.y + static_cast<int>(v.y * static_cast<float>(rect.w));
        return {x, screen.y - 1 - yUp};
    }
    static int Brightness(render::Image::Pixel p) { return (p.r + p.g + p.b) / 3; }
};

TEST_F(ScenePixelsTest, TheNoteIsDarkWhereItsHeightSaysAndTheRoadIsUnderTheKart) {
    // A drill writes the treble A: notehead to its height, both signs hidden.
    const float a = ChromaticListsFor(Staff::Treble).sharp[9];
    GameObject& head = Find("notehead");
    const glm::vec3 p = head.transform().position();
    head.transform().SetPosition({p.x, a, p.z});
    for (int i = 0; i < 3; ++i) {
        if (i) window->Present();
        engine->Step(1.0 / 60.0);
    }
    const render::Image image = renderer->ReadPixels();
    ASSERT_EQ(image.width, 1280);
    ASSERT_EQ(image.height, 720);
    if (const char* png = std::getenv("NOTEKART_SCENE_PNG")) (void)render::WritePng(png, image);
    const glm::ivec2 screen{image.width, image.height};

    const Camera& staffCam = *Find("Staff camera").GetComponent<Camera>();
    const glm::vec3 note = head.transform().position();
    const glm::ivec2 at = PixelOf(staffCam, note, screen);
    EXPECT_LT(Brightness(image.At(at.x, at.y)), 60) << "the notehead at " << at.x << "," << at.y;
    // Two steps above and below: the middle of the next spaces, paper.
    const float step = game::FitStaff(Staff::Treble).step;
    for (float dy : {2 * step, -2 * step}) {
        const glm::ivec2 q = PixelOf(staffCam, note + glm::vec3(0, dy, 0), screen);
        EXPECT_GT(Brightness(image.At(q.x, q.y)), 200) << "paper at " << q.x << "," << q.y;
    }
    // The same height a little to the right of the note is paper again: the note is there, not a bar.
    const glm::ivec2 right = PixelOf(staffCam, note + glm::vec3(1.0f, 0, 0), screen);
    EXPECT_GT(Brightness(image.At(right.x, right.y)), 200);

    // The road just ahead of the kart, seen from the chase camera: asphalt grey, not grass.
    const Camera& main = *Find("Main Camera").GetComponent<Camera>();
    const Transform& kart = Find("Player kart").transform();
    const glm::vec3 ahead = kart.position() + kart.forward() * 3.0f - glm::vec3(0, 0.5f, 0) + kart.right() * 2.0f;
    const glm::ivec2 road = PixelOf(main, ahead, screen);
    ASSERT_GE(road.y, 0);
    const auto px = image.At(road.x, road.y);
    EXPECT_LT(std::abs(px.r - px.g), 20) << "grey, not grass, at " << road.x << "," << road.y;
    EXPECT_LT(std::abs(px.g - px.b), 20);
    EXPECT_GT(Brightness(px), 40);
    EXPECT_LT(Brightness(px), 150);
}

}  // namespace

namespace {

// The bass staff with a flat written on its B (as level 1 writes B flat): the
// note and the sign both show, near their heights; the treble staff is gone.
TEST_F(ScenePixelsTest, TheBassStaffShowsAFlatBesideItsNote) {
    auto move = [&](const char* name, float h) {
        GameObject& o = Find(name);
        const glm::vec3 p = o.transform().position();
        o.transform().SetPosition({p.x, h, p.z});
    };
    const float code = ChromaticListsFor(Staff::Bass).flat[10];  // B flat: 259
    const float h = KartGame::KartSystems::NoteHeight(code);
    move("trebleclef", KartGame::KartSystems::kHiddenHeight);
    move("bassclef", KartGame::KartSystems::kBassStaffShownHeight);
    move("notehead", h);
    move("flatsign", h);
    for (int i = 0; i < 3; ++i) {
        if (i) window->Present();
        engine->Step(1.0 / 60.0);
    }
    const render::Image image = renderer->ReadPixels();
    if (const char* png = std::getenv("NOTEKART_BASS_PNG")) (void)render::WritePng(png, image);
    const glm::ivec2 screen{image.width, image.height};
    const Camera& cam = *Find("Staff camera").GetComponent<Camera>();
    // Dark pixels in a box of +-0.15 world units around a point.
    auto darkAround = [&](glm::vec3 world) {
        const glm::ivec2 lo = PixelOf(cam, world + glm::vec3(-0.15f, 0.15f, 0), screen);
        const glm::ivec2 hi = PixelOf(cam, world + glm::vec3(0.15f, -0.15f, 0), screen);
        int n = 0;
        for (int y = lo.y; y <= hi.y; ++y)
            for (int x = lo.x; x <= hi.x; ++x) n += Brightness(image.At(x, y)) < 90;
        return n;
    };
    const glm::vec3 note = Find("notehead").transform().position();
    const glm::vec3 sign = Find("flatsign").transform().position();
    EXPECT_LT(Brightness(image.At(PixelOf(cam, note, screen).x, PixelOf(cam, note, screen).y)), 60);
    EXPECT_GT(darkAround(sign), 20) << "the flat's bowl beside the note";
    // Where the treble staff's fourth line was (above the bass staff's top,
    // inside the card the camera zooms to for the bass staff) there is paper now.
    const float trebleLine = game::FitStaff(Staff::Treble).HeightOf(6);
    ASSERT_GT(trebleLine, game::FitStaff(Staff::Bass).HeightOf(8) + 0.05f);
    const glm::ivec2 gone = PixelOf(cam, {note.x, trebleLine, note.z}, screen);
    EXPECT_GT(Brightness(image.At(gone.x, gone.y)), 200);
}

}  // namespace

namespace {

// The steering level's layout: its treble staff shows the forward note F and
// its neighbours G (left) and E flat (right); the ordinary note, even where
// a drill left it, is not drawn.
TEST_F(ScenePixelsTest, TheSteeringStaffShowsItsThreeNotesAndNoOther) {
    auto move = [&](const char* name, float h) {
        GameObject& o = Find(name);
        const glm::vec3 p = o.transform().position();
        o.transform().SetPosition({p.x, h, p.z});
    };
    move("trebleclef", KartGame::KartSystems::kHiddenHeight);
    move("directiontrebleclef", KartGame::KartSystems::kTrebleStaffShownHeight);
    move("notehead", 3.2f);  // left by an earlier level
    for (int i = 0; i < 3; ++i) {
        if (i) window->Present();
        engine->Step(1.0 / 60.0);
    }
    const render::Image image = renderer->ReadPixels();
    if (const char* png = std::getenv("NOTEKART_STEERING_PNG")) (void)render::WritePng(png, image);
    const glm::ivec2 screen{image.width, image.height};
    const Camera& cam = *Find("Staff camera").GetComponent<Camera>();
    int notes = 0;
    for (Transform* child : Find("directiontrebleclef").transform().children()) {
        if (child->gameObject().name().rfind("Note ", 0) != 0) continue;
        const glm::ivec2 at = PixelOf(cam, child->position(), screen);
        EXPECT_LT(Brightness(image.At(at.x, at.y)), 60) << child->gameObject().name();
        ++notes;
    }
    EXPECT_EQ(notes, 3);
    const glm::ivec2 stray = PixelOf(cam, Find("notehead").transform().position(), screen);
    EXPECT_GT(Brightness(image.At(stray.x, stray.y)), 200) << "the ordinary notehead is not drawn";
}

}  // namespace
