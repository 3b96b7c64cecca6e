// The renderer under a real window: draw, read the pixels back, look at them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "engine/graphics/Camera.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/ParticleBurst.h"
#include "engine/graphics/WorldText.h"
#include "engine/render/Image.h"
#include "engine/ui/Controls.h"
#include "tests/engine/render/WindowFixture.h"

namespace {

using engine::Color;
using engine::render::Image;
using engine::render::ToByte;

class RenderTest : public testing_support::WindowFixture {
protected:
    engine::Camera* MakeCamera(engine::Scene& s, glm::vec3 at, Color background) {
        auto& o = s.CreateObject("Camera");
        o.transform().SetPosition(at);
        auto& cam = o.AddComponent<engine::Camera>();
        cam.backgroundColor = background;
        return &cam;
    }
    static bool Near(Image::Pixel p, Color c, int tolerance = 2) {
        return std::abs(p.r - ToByte(c.r)) <= tolerance && std::abs(p.g - ToByte(c.g)) <= tolerance &&
               std::abs(p.b - ToByte(c.b)) <= tolerance;
    }
    static Color Scaled(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
    // How the fixed sun lights a face with this normal: ambient plus Lambert.
    static float Shade(glm::vec3 n) {
        float lambert = std::max(0.0f, glm::dot(glm::normalize(n), glm::normalize(engine::render::kToSun)));
        return engine::render::kAmbient + (1 - engine::render::kAmbient) * lambert;
    }
    // Pixels in the rectangle [x0, x1) x [y0, y1) (from the top left) that are `c`.
    static int Count(const Image& img, Color c, int x0, int y0, int x1, int y1, int tolerance = 2) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += Near(img.At(x, y), c, tolerance);
        return n;
    }
};

// Channels that are whole multiples of 1/255, so the background reads back exactly.
const Color kSky{0.2f, 0.6f, 0.4f, 1};

TEST_F(RenderTest, BoxShowsItsColourAtTheCentreAndTheBackgroundElsewhere) {
    engine::MeshRenderer* box = nullptr;
    Load([&](engine::Scene& s) {
        MakeCamera(s, {0, 0, -5}, kSky);
        auto& o = s.CreateObject("Box");
        box = &o.AddComponent<engine::MeshRenderer>();
        box->mesh = engine::MeshDesc::Box({1, 1, 1});
        box->material.SetColor("_Color", {0.9f, 0.2f, 0.1f, 1});
    });
    Step();
    Image img = Pixels();
    ASSERT_EQ(img.width, kWidth);
    ASSERT_EQ(img.height, kHeight);
    // The camera looks along +Z, so it sees the box's -Z face.
    const float shade = Shade({0, 0, -1});
    EXPECT_TRUE(Near(img.At(kWidth / 2, kHeight / 2), Scaled({0.9f, 0.2f, 0.1f, 1}, shade)));
    for (auto [x, y] : {std::pair{2, 2}, {kWidth - 3, 2}, {2, kHeight - 3}, {kWidth - 3, kHeight - 3}, {kWidth / 2, 5}})
        EXPECT_TRUE(Near(img.At(x, y), kSky, 0)) << x << "," << y << " is " << int(img.At(x, y).r) << " " << int(img.At(x, y).g) << " " << int(img.At(x, y).b);

    // The tuner recolours through "_Color" while the game runs: the next frame shows it.
    box->material.SetColor("_Color", Color::Green());
    Step();
    EXPECT_TRUE(Near(Pixels().At(kWidth / 2, kHeight / 2), Scaled(Color::Green(), shade)));

    // An inactive object is not drawn.
    box->gameObject().SetActive(false);
    Step();
    EXPECT_TRUE(Near(Pixels().At(kWidth / 2, kHeight / 2), kSky, 0));
}

TEST_F(RenderTest, EveryGeneratedShapeIsDrawnWhereItStands) {
    using engine::MeshDesc;
    const struct {
        const char* name;
        MeshDesc mesh;
    } shapes[] = {
        {"box", MeshDesc::Box({1, 1, 1})},
        {"cylinder", MeshDesc::Cylinder(1, 1)},
        {"sphere", MeshDesc::Sphere(1)},
        // Seen edge-on a plane is invisible; this one is turned to face the camera below.
        {"plane", MeshDesc::Plane(1, 1)},
        {"ribbon", MeshDesc::Ribbon({{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}}, 0.3f, 0)},
    };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.name);
        engine->UnloadScene();
        engine->RegisterScene(shape.name, [&](engine::Scene& s) {
            MakeCamera(s, {0, 0, -4}, kSky);
            auto& o = s.CreateObject("Shape");
            // Tipped towards the camera, so flat shapes show their top.
            o.transform().SetRotation(glm::angleAxis(glm::radians(-60.0f), glm::vec3(1, 0, 0)));
            auto& r = o.AddComponent<engine::MeshRenderer>();
            r.mesh = shape.mesh;
            r.material.SetColor("_Color", Color::Red());
        });
        ASSERT_TRUE(engine->LoadSceneNow(shape.name).ok());
        Step();
        Image img = Pixels();
        const int sky = Count(img, kSky, 0, 0, kWidth, kHeight, 0);
        EXPECT_GT(sky, kWidth * kHeight / 2) << "the shape fills too much";
        EXPECT_LT(sky, kWidth * kHeight - 200) << "the shape is missing";
        if (shape.mesh.kind != MeshDesc::Kind::Ribbon) {  // a loop: its middle is open
            EXPECT_FALSE(Near(img.At(kWidth / 2, kHeight / 2), kSky, 0)) << "the shape stands in the middle";
        }
        EXPECT_EQ(renderer->stats().meshes, 1);
    }
}

// The window manager's close button (or Alt+F4) arrives as SDL_QUIT: the
// window reports it as a close request, which ends the game's loop.
TEST_F(RenderTest, ClosingTheWindowIsACloseRequest) {
    Step(1);
    EXPECT_FALSE(window->closeRequested());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    Step(1);
    EXPECT_TRUE(window->closeRequested());
}

TEST_F(RenderTest, ARestartRebuildsTheSceneAndDrawsTheNewOne) {
    // A restart reloads the scene: the old components (and the ribbon uploaded
    // for one of them) go, the new ones are drawn from the next frame.
    int builds = 0;
    engine->RegisterScene("SampleScene", [&](engine::Scene& s) {
        ++builds;
        MakeCamera(s, {0, 0, -5}, kSky);
        auto& road = s.CreateObject("Road").AddComponent<engine::MeshRenderer>();
        road.mesh = engine::MeshDesc::Ribbon({{-3, -1, -1}, {3, -1, -1}, {3, -1, 3}, {-3, -1, 3}}, 1, 0.5f);
        road.material.SetColor("_Color", builds == 1 ? Color::Red() : Color::Blue());
    });
    ASSERT_TRUE(engine->LoadSceneNow("SampleScene").ok());
    Step(2);
    const int redBefore = Count(Pixels(), Color::Red(), 0, 0, kWidth, kHeight, 140);
    EXPECT_GT(redBefore, 100);
    engine->LoadScene("SampleScene");
    Step(2);
    EXPECT_EQ(builds, 2);
    Image img = Pixels();
    EXPECT_EQ(Count(img, Color::Red(), 0, 0, kWidth, kHeight, 140), 0);
    EXPECT_GT(Count(img, Color::Blue(), 0, 0, kWidth, kHeight, 140), 100);
    EXPECT_EQ(renderer->stats().meshes, 1);
}

TEST_F(RenderTest, ASeeThroughColourBlendsWithWhatIsBehind) {
    Load([&](engine::Scene& s) {
        MakeCamera(s, {0, 0, -5}, kSky);
        auto& r = s.CreateObject("Glass").AddComponent<engine::MeshRenderer>();
        r.mesh = engine::MeshDesc::Box({1, 1, 1});
        r.material.SetColor("_Color", {1, 0, 0, 0.5f});
    });
    Step();
    const Color lit = Scaled(Color::Red(), Shade({0, 0, -1}));
    const Color expected{0.5f * lit.r + 0.5f * kSky.r, 0.5f * lit.g + 0.5f * kSky.g, 0.5f * lit.b + 0.5f * kSky.b, 1};
    EXPECT_TRUE(Near(Pixels().At(kWidth / 2, kHeight / 2), expected, 3));
}

// The staff: an orthographic camera drawing into the top-right corner.
TEST_F(RenderTest, AnObjectMovedToHeight10LeavesTheStaffCamerasRectangle) {
    const Color paper = Color::White();
    constexpr int kStaffLayer = 5;
    engine::MeshRenderer* notehead = nullptr;
    engine::Camera* staff = nullptr;
    Load([&](engine::Scene& s) {
        auto* main = MakeCamera(s, {0, 0, -5}, kSky);
        main->cullingMask = ~(1u << kStaffLayer);
        staff = MakeCamera(s, {100, 2, -10}, paper);
        staff->projection = engine::Camera::Projection::Orthographic;
        staff->orthographicSize = 3;  // heights -1 .. 5 are on the staff
        staff->viewport = {0.6f, 0.6f, 0.4f, 0.4f};
        staff->depth = 1;
        staff->cullingMask = 1u << kStaffLayer;
        auto& o = s.CreateObject("notehead");
        o.SetLayer(kStaffLayer);
        o.transform().SetPosition({100, 2, 0});
        notehead = &o.AddComponent<engine::MeshRenderer>();
        notehead->mesh = engine::MeshDesc::Sphere(1.2f);
        notehead->material.SetColor("_Color", Color::Black());
    });
    // The staff's rectangle in picture coordinates (top left origin).
    const int x0 = static_cast<int>(std::lround(0.6 * kWidth)), x1 = kWidth;
    const int y0 = 0, y1 = kHeight - static_cast<int>(std::lround(0.6 * kHeight));
    Step();
    Image img = Pixels();
    EXPECT_TRUE(Near(img.At((x0 + x1) / 2, (y0 + y1) / 2), Color::Black(), 140)) << "the notehead is on the staff";
    EXPECT_TRUE(Near(img.At(10, kHeight - 10), kSky, 0)) << "the main camera paints the rest";
    EXPECT_EQ(Count(img, Color::Black(), 0, 0, x0, kHeight, 140), 0) << "only the staff camera sees layer 5";

    // Height 10, keeping x and z, as the drills hide a sign.
    glm::vec3 p = notehead->transform().position();
    notehead->transform().SetPosition({p.x, 10, p.z});
    const float aspect = static_cast<float>(x1 - x0) / static_cast<float>(y1 - y0);
    EXPECT_GT(staff->WorldToViewportPoint(notehead->transform().position(), aspect).y, 1);
    Step();
    img = Pixels();
    EXPECT_EQ(Count(img, paper, x0, y0, x1, y1, 0), (x1 - x0) * (y1 - y0)) << "nothing but paper in the rectangle";
}

TEST_F(RenderTest, MusicalGlyphsComeFromFreeSerifAndAreDrawnAsQuads) {
    auto font = engine::render::FontAtlas::Load("/usr/share/fonts/truetype/freefont/FreeSerif.ttf");
    ASSERT_TRUE(font.ok()) << font.error();
    for (const char* symbol : {engine::glyphs::kTrebleClef, engine::glyphs::kBassClef, engine::glyphs::kSharp,
                               engine::glyphs::kFlat, engine::glyphs::kNatural}) {
        std::string s = symbol;
        std::size_t i = 0;
        char32_t cp = engine::render::NextCodepoint(s, i);
        EXPECT_EQ(i, s.size());
        EXPECT_TRUE((*font)->Has(cp)) << std::hex << static_cast<unsigned>(cp);
        EXPECT_TRUE((*font)->Get(cp).present);
    }

    engine::WorldText* clef = nullptr;
    Load([&](engine::Scene& s) {
        MakeCamera(s, {0, 0, -5}, Color::White());
        auto& o = s.CreateObject("trebleclef");
        clef = &o.AddComponent<engine::WorldText>();
        clef->text = std::string(engine::glyphs::kTrebleClef) + engine::glyphs::kSharp;
        clef->size = 3;
        clef->color = Color::Black();
    });
    Step();
    EXPECT_EQ(renderer->stats().glyphs, 2);
    Image img = Pixels();
    const int ink = Count(img, Color::Black(), kWidth / 4, 0, kWidth * 3 / 4, kHeight, 60);
    EXPECT_GT(ink, 300) << "the clef is drawn around the object";
    EXPECT_EQ(Count(img, Color::Black(), 0, 0, kWidth / 8, kHeight, 60), 0) << "and nowhere near the edge";

    clef->text.clear();
    Step();
    EXPECT_EQ(Count(Pixels(), Color::White(), 0, 0, kWidth, kHeight, 0), kWidth * kHeight);
}

TEST_F(RenderTest, ParticleBurstShowsAfterPlayAndFadesAway) {
    engine::ParticleBurst* burst = nullptr;
    const Color spark{1, 0.5f, 0, 1};
    Load([&](engine::Scene& s) {
        MakeCamera(s, {0, 1, -6}, kSky);
        auto& o = s.CreateObject("Kart");
        burst = &o.AddComponent<engine::ParticleBurst>();
        burst->count = 40;
        burst->size = 0.25f;
        burst->color = spark;
        burst->lifetime = 0.5f;
    });
    Step();
    EXPECT_EQ(Count(Pixels(), spark, 0, 0, kWidth, kHeight), 0);
    burst->Play();
    Step();
    EXPECT_GT(renderer->stats().particles, 30);
    EXPECT_GT(Count(Pixels(), spark, 0, 0, kWidth, kHeight), 50);
    Step(40);  // 0.67 s: longer than a particle lives
    EXPECT_FALSE(burst->isPlaying());
    EXPECT_EQ(Count(Pixels(), spark, 0, 0, kWidth, kHeight), 0);
}

TEST_F(RenderTest, TheDrawingFollowsAResizedWindow) {
    Load([&](engine::Scene& s) { MakeCamera(s, {0, 0, -5}, kSky); });
    Step();
    SDL_SetWindowSize(window->handle(), 400, 300);
    for (int i = 0; i < 50 && window->drawableSize() != glm::ivec2(400, 300); ++i) {
        SDL_Delay(10);
        Step();
    }
    Step();
    Image img = Pixels();
    EXPECT_EQ(img.width, 400);
    EXPECT_EQ(img.height, 300);
    EXPECT_TRUE(Near(img.At(399, 299), kSky, 0));
}

// A rich label: each run in its own colour, one after the other on a line, and
// a line break below. Set NOTEKART_RICH_PNG=file.png to look at it.
TEST_F(RenderTest, RichTextDrawsEachRunInItsColourAndBreaksLines) {
    const Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    Load([&](engine::Scene& s) {
        MakeCamera(s, {0, 0, -5}, Color{0, 0, 0, 1});
        auto& canvas = s.CreateObject("Canvas");
        canvas.AddComponent<engine::Canvas>();
        auto& label = s.CreateObject("Label", &canvas).AddComponent<engine::Text>();
        label.layout = {{0, 0}, {160, 110}, {300, 200}};  // from (10, 10) to (310, 210)
        label.fontSize = 40;
        label.richText = true;
        label.text = "<color=#ff0000>RRRR</color><color=#0000ff>BBBB</color>\n<b>WWWW</b>";
    });
    Step(2);
    const Image img = Pixels();
    if (const char* png = std::getenv("NOTEKART_RICH_PNG")) (void)engine::render::WritePng(png, img);
    // First line: red then blue, left to right; second line: the label's white.
    const int redLeft = Count(img, red, 0, 0, kWidth / 2, 70, 40), redRight = Count(img, red, kWidth / 2, 0, kWidth, 70, 40);
    const int blueLeft = Count(img, blue, 0, 0, kWidth / 4, 70, 40), blue2 = Count(img, blue, 0, 0, kWidth, 70, 40);
    EXPECT_GT(redLeft, 50);
    EXPECT_EQ(redRight, 0);
    EXPECT_GT(blue2, 50);
    EXPECT_EQ(blueLeft, 0);
    EXPECT_GT(Count(img, Color{1, 1, 1, 1}, 0, 60, kWidth, 140, 40), 50);
    EXPECT_EQ(Count(img, Color{1, 1, 1, 1}, 0, 0, kWidth, 40, 40), 0);
}

}  // namespace
