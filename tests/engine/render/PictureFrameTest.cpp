// A fixed picture size shown in a window of another shape: the frame, the
// bars, and the scene and UI laid out inside the frame.
#include "engine/graphics/Camera.h"
#include "engine/render/WindowScreen.h"
#include "engine/ui/Controls.h"
#include "tests/engine/render/WindowFixture.h"

namespace {

using engine::render::FitPicture;

TEST(FitPicture, TheLargestCentredRectangleOfThePicturesShape) {
    const struct {
        glm::ivec2 area, picture;
        glm::ivec4 expected;
    } cases[] = {
        {{1920, 1080}, {1920, 1080}, {0, 0, 1920, 1080}},   // 16:9 on 16:9: no bars
        {{1280, 720}, {1920, 1080}, {0, 0, 1280, 720}},
        {{320, 240}, {1920, 1080}, {0, 30, 320, 180}},      // 4:3: bars above and below (240 - 180) / 2
        {{2560, 1080}, {1920, 1080}, {320, 0, 1920, 1080}}, // 21:9: bars left and right
        {{1920, 1200}, {1920, 1080}, {0, 60, 1920, 1080}},  // 16:10
        {{1000, 1000}, {0, 0}, {0, 0, 1000, 1000}},         // no picture size: the whole area
        {{0, 0}, {1920, 1080}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const glm::ivec4 got = FitPicture(c.area, c.picture);
        EXPECT_EQ(got, c.expected) << c.area.x << "x" << c.area.y << " -> " << got.x << "," << got.y << " " << got.z
                                   << "x" << got.w;
    }
}

class PictureFrame : public testing_support::WindowFixture {};

TEST_F(PictureFrame, BarsAroundTheFrameAndTheSceneAndUiInsideIt) {
    const engine::Color sky{0.2f, 0.6f, 0.4f, 1};
    engine::Button* button = nullptr;
    Load([&](engine::Scene& s) {
        auto& cam = s.CreateObject("Camera").AddComponent<engine::Camera>();
        cam.backgroundColor = sky;
        auto& canvas = s.CreateObject("Canvas");
        canvas.AddComponent<engine::Canvas>();
        // Anchored to the top left corner of the screen, which is now the frame's.
        button = &s.CreateObject("Corner", &canvas).AddComponent<engine::Button>();
        button->layout.anchor = {0, 0};
        button->layout.size = {40, 20};
        button->layout.position = {20, 10};
    });
    engine::render::WindowScreen screen(*window);
    screen.SetResolution(1920, 1080, /*fullscreen=*/false);
    Step();
    const engine::render::Image img = Pixels();
    ASSERT_EQ(img.height, kHeight);
    // 320 x 240 holds a 320 x 180 frame from y = 30 to 210.
    for (int y : {0, 10, 29, 210, 239}) {
        const auto p = img.At(kWidth / 2, y);
        EXPECT_EQ(p.r + p.g + p.b, 0) << "bar at y " << y;
    }
    const auto inside = img.At(kWidth - 5, kHeight / 2);
    EXPECT_EQ(inside.g, engine::render::ToByte(sky.g));
    // The button's top left corner is the frame's: it is drawn from y = 30, not y = 0.
    const auto buttonPixel = img.At(20, 40);
    EXPECT_FALSE(buttonPixel.r == 0 && buttonPixel.g == 0 && buttonPixel.b == 0);
    EXPECT_NE(buttonPixel.g, engine::render::ToByte(sky.g)) << "no button at the frame's corner";
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    Click(20, 40);
    Step(2);
    EXPECT_EQ(clicks, 1);
}

}  // namespace
