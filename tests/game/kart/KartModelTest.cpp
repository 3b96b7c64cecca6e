// The kart as the player sees it: drawn in a real 1280x720 window from the
// chase camera, with the body's colour where the body must be; and the
// driver's pose, headless.
#include "game/kart/KartModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "engine/core/Core.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/math/Math.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "game/kart/KartAnimation.h"
#include "game/kart/KartMovement.h"
#include "game/kart/KartPresentation.h"
#include "tests/game/kart/ScriptedKart.h"
#include "tests/support/SceneFixture.h"

namespace {

using namespace KartGame::KartSystems;
using engine::Color;
using testing_support::ScriptedKart;

// How the renderer's fixed sun lights a face with this world normal.
float Shade(glm::vec3 n) {
    // The clamp at zero leaves a face turned away from the sun with ambient light only; a negative
    // dot product would darken it below that.
    const float lambert = std::max(0.0f, glm::dot(glm::normalize(n), glm::normalize(engine::render::kToSun)));
    // Runs from kAmbient at lambert 0 up to 1 at lambert 1. Were kAmbient 0.4, a lambert of 0.5
    // would give 0.4 + 0.6 * 0.5 = 0.7.
    return engine::render::kAmbient + (1 - engine::render::kAmbient) * lambert;
}
// The tolerance is in byte steps and applies to each channel separately, so one channel that is
// off fails the pixel. Alpha is not compared.
bool Near(engine::render::Image::Pixel p, Color c, int tolerance) {
    using engine::render::ToByte;
    return std::abs(p.r - ToByte(c.r)) <= tolerance && std::abs(p.g - ToByte(c.g)) <= tolerance &&
           std::abs(p.b - ToByte(c.b)) <= tolerance;
}
Color Scaled(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

class KartModelWindowTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 720;
    std::unique_ptr<engine::render::Window> window;
    std::unique_ptr<engine::Engine> engine;
    engine::render::Renderer* renderer = nullptr;

    void SetUp() override {
        // A skip here still runs TearDown, with window and engine null, which is why TearDown
        // tests the engine before using it.
        if (!engine::render::Window::DisplayAvailable()) GTEST_SKIP() << "no display; run under xvfb-run";
        engine::render::WindowSettings s;
        s.width = kWidth;
        s.height = kHeight;
        s.vsync = false;
        auto opened = engine::render::Window::Open(s);
        ASSERT_TRUE(opened.ok()) << opened.error();
        window = std::move(opened.value());
        engine = std::make_unique<engine::Engine>();
        // The renderer is owned by the engine and is given the window by reference, so the window
        // has to outlive the engine.
        renderer = &engine->AddSystem<engine::render::Renderer>(*window);
    }
    // The order matters: the scene goes first, then the engine with its renderer, and the window
    // they draw to last.
    void TearDown() override {
        if (engine) engine->UnloadScene();
        engine.reset();
        window.reset();
    }
};

TEST_F(KartModelWindowTest, TheChaseCameraSeesTheBrightBodyTheDriverAndTheWheels) {
    KartPresentation kartParts;
    engine::Camera* camera = nullptr;
    ScriptedKart* kart = nullptr;
    const KartModelOptions look;
    // The builder captures locals by reference and fills camera, kart and kartParts when the scene
    // loads, so none of them may be used before LoadSceneNow has succeeded.
    engine->RegisterScene("Kart", [&](engine::Scene& s) {
        auto& ground = s.CreateObject("Ground");
        auto& road = ground.AddComponent<engine::MeshRenderer>();
        road.mesh = engine::MeshDesc::Plane(60, 60);
        road.material.SetColor("_Color", {0.35f, 0.6f, 0.3f, 1});

        // The kart's object sits at its capsule's centre, 0.5 above the road.
        auto& k = s.CreateObject("Kart");
        k.transform().SetPosition({0, 0.5f, 0});
        kart = &k.AddComponent<ScriptedKart>();
        auto& movement = k.AddComponent<KartMovement>();
        KartPresentationOptions options;
        options.engineSound = false;
        kartParts = AddKartPresentation(k, movement, *kart, kart, options);

        auto& cam = s.CreateObject("Main Camera");
        camera = &cam.AddComponent<engine::Camera>();
        cam.AddComponent<engine::ChaseCamera>().target = &k.transform();
    });
    ASSERT_TRUE(engine->LoadSceneNow("Kart").ok());
    kart->speed = 4;
    kart->steering = 0.75f;
    for (int i = 0; i < 30; ++i) {
        // Presenting comes before each step but the first, so the last rendered frame has not been
        // presented when ReadPixels runs. A buffer swap may leave the back buffer undefined.
        if (i > 0) window->Present();
        engine->Step(1.0 / 60.0);
    }
    const engine::render::Image img = renderer->ReadPixels();
    // Writes the picture for a person to look at when the variable is set. The result is dropped
    // on purpose, so a failed write does not fail the test.
    if (const char* png = std::getenv("NOTEKART_KART_PNG")) (void)engine::render::WritePng(png, img);

    // The cast keeps the division in floats: 1280 / 720 is 1.78, where integers would give 1.
    const float aspect = static_cast<float>(kWidth) / kHeight;
    auto pixelOf = [&](glm::vec3 world) {
        const glm::vec3 v = camera->WorldToViewportPoint(world, aspect);
        // Viewport y grows upward but image rows grow downward, hence the flip. A viewport point
        // (0.5, 0.25) lands on pixel (640, 540).
        return glm::ivec2(static_cast<int>(v.x * kWidth), static_cast<int>((1 - v.y) * kHeight));
    };
    // The tops of the wing and of the side pods: the body's colour lit from above.
    const engine::Scene& scene = *engine->activeScene();
    // The body's up vector is read after the last frame, so any tilt it has by then is part of the
    // expected shade.
    const Color lit = Scaled(look.bodyColor, Shade(kartParts.model.body->up()));
    const struct {
        const char* part;
        glm::vec3 local;  // a point on the part's top face, in its own frame
    } tops[] = {{"Kart Spoiler", {-0.3f, 0.03f, 0}}, {"Kart Spoiler", {0.3f, 0.03f, 0}},
                {"Kart Pod L", {0, 0.15f, -0.4f}}, {"Kart Pod R", {0, 0.15f, -0.4f}}};
    for (const auto& top : tops) {
        const engine::GameObject* part = scene.Find(top.part);
        ASSERT_NE(part, nullptr) << top.part;
        const glm::ivec2 p = pixelOf(part->transform().TransformPoint(top.local));
        int hits = 0;
        // Counts matches in the 3x3 block round the projected point. Seven of nine must match
        // within 6 byte steps, which leaves room for rounding and a stray edge pixel.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) hits += Near(img.At(p.x + dx, p.y + dy), lit, 6);
        EXPECT_GE(hits, 7) << top.part << " at " << p.x << "," << p.y;
    }
    // The helmet, white.
    const glm::ivec2 head = pixelOf(kartParts.model.driverHead->TransformPoint({0.08f, 0.2f, -0.12f}));
    int white = 0;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            // The helmet is tested for being bright and nearly grey rather than for an exact
            // shade, since the lighting on it is not computed here. (200, 195, 190) counts, while
            // (200, 180, 180) does not. Ten of the 25 pixels are enough.
            const auto px = img.At(head.x + dx, head.y + dy);
            white += px.r > 150 && std::abs(px.r - px.g) < 12 && std::abs(px.g - px.b) < 12;
        }
    EXPECT_GE(white, 10) << "helmet at " << head.x << "," << head.y;
    // The kart fills a good part of the picture, readable at this size: count body-coloured pixels.
    int bodyPixels = 0;
    for (int y = 0; y < kHeight; y += 2)
        for (int x = 0; x < kWidth; x += 2) {
            const auto px = img.At(x, y);
            // Red has to dominate by ratio, so lit and shaded parts of the body both count. (150,
            // 60, 40) passes; (150, 80, 40) fails because 150 is not above 160.
            bodyPixels += px.r > 2 * px.g && px.r > 3 * px.b && px.r > 90;
        }
    // Only every second pixel in x and y was sampled, so the count is multiplied by 4. The limit
    // is 921600 / 200 = 4608 pixels, or more than 1152 samples.
    EXPECT_GT(bodyPixels * 4, kWidth * kHeight / 200) << "at least 0.5 % of the picture is the kart's body";
}

// ---- the driver's pose, headless ----

class DriverPoseTest : public testing_support::SceneFixture {};

TEST_F(DriverPoseTest, TheDriverLeansIntoTheTurnAndSettlesAfterLanding) {
    KartPresentation parts;
    ScriptedKart* kart = nullptr;
    Load([&](engine::Scene& s) {
        auto& k = s.CreateObject("Kart");
        kart = &k.AddComponent<ScriptedKart>();
        auto& movement = k.AddComponent<KartMovement>();
        KartPresentationOptions options;
        options.engineSound = false;
        parts = AddKartPresentation(k, movement, *kart, kart, options);
    });
    engine::Transform& driver = *parts.model.driver;
    // Taken before any scripted step, as the height the driver must return to at the end.
    const glm::vec3 rest = driver.localPosition();

    kart->steering = 1;  // right
    Step(20, 0.02);
    EXPECT_GT(driver.up().x, 0.2f) << "the top of the body leans right";
    // Comparing the head with the driver's body shows that the head turns further than the body,
    // not merely along with it.
    EXPECT_GT(parts.model.driverHead->forward().x, parts.model.driver->forward().x) << "the head looks into the turn";
    kart->steering = -1;
    Step(20, 0.02);
    EXPECT_LT(driver.up().x, -0.2f);

    kart->grounded = false;
    Step(30, 0.02);
    EXPECT_NEAR(parts.driverPose->bounceOffset(), parts.driverPose->airborneLift, 0.005f) << "lifted in the air";
    kart->grounded = true;
    // The dip is brief, so the offset is sampled after every step for 0.5 s. Starting from 0 means
    // only a drop below the rest height registers.
    float lowest = 0;
    for (int i = 0; i < 25; ++i) {
        Step(1, 0.02);
        lowest = std::min(lowest, parts.driverPose->bounceOffset());
    }
    EXPECT_LT(lowest, -0.03f) << "landing drops the driver";
    Step(50, 0.02);
    EXPECT_NEAR(parts.driverPose->bounceOffset(), 0, 0.003f) << "and they settle back";
    EXPECT_NEAR(driver.localPosition().y, rest.y, 0.003f);
}

}  // namespace
