// The UI pass under a real window: SDL mouse and keyboard events injected into
// the queue reach the controls and raise their events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/ui/Controls.h"
#include "tests/engine/render/WindowFixture.h"

namespace {

class UiTest : public testing_support::WindowFixture {
protected:
    template <class T>
    T& AddControl(engine::Scene& s, const char* name, engine::UiLayout layout) {
        if (!canvasObject) {
            canvasObject = &s.CreateObject("Canvas");
            canvasObject->AddComponent<engine::Canvas>();
        }
        auto& o = s.CreateObject(name, canvasObject);
        T& c = o.AddComponent<T>();
        c.layout = layout;
        return c;
    }
    static glm::ivec2 Centre(const engine::UiControl& c, glm::vec2 screen) {
        glm::vec4 r = c.layout.RectOn(screen);
        return {static_cast<int>(r.x + r.z / 2), static_cast<int>(r.y + r.w / 2)};
    }
    const glm::vec2 screen{kWidth, kHeight};
    engine::GameObject* canvasObject = nullptr;
};

TEST_F(UiTest, AClickOnAButtonRaisesItsClickEventOnce) {
    engine::Button* play = nullptr;
    engine::Button* locked = nullptr;
    Load([&](engine::Scene& s) {
        play = &AddControl<engine::Button>(s, "play", {{0.5f, 0.5f}, {0, 0}, {120, 40}});
        play->label = "Play";
        locked = &AddControl<engine::Button>(s, "locked", {{0.5f, 0.5f}, {0, 60}, {120, 40}});
        locked->label = "Locked";
        locked->interactable = false;
    });
    int clicks = 0, lockedClicks = 0;
    play->onClick.AddListener([&] { ++clicks; });
    locked->onClick.AddListener([&] { ++lockedClicks; });
    Step();

    Click(10, 10);  // empty screen
    EXPECT_EQ(clicks, 0);
    const glm::ivec2 c = Centre(*play, screen);
    Click(c.x, c.y);
    EXPECT_EQ(clicks, 1);
    Step(3);
    EXPECT_EQ(clicks, 1) << "one click, one event";

    // Down and up within a single frame is still a click.
    MouseMove(c.x, c.y);
    Step();
    MouseButton(c.x, c.y, true);
    MouseButton(c.x, c.y, false);
    Step(3);
    EXPECT_EQ(clicks, 2);

    const glm::ivec2 l = Centre(*locked, screen);
    Click(l.x, l.y);
    EXPECT_EQ(lockedClicks, 0) << "a button that is not interactable ignores clicks";

    // A hidden canvas draws nothing and takes no clicks.
    canvasObject->SetActive(false);
    Step();
    Click(c.x, c.y);
    EXPECT_EQ(clicks, 2);
}

TEST_F(UiTest, ToggleAndDropdownChangedThroughTheUiRaiseTheirEventsWithTheNewValue) {
    engine::Toggle* tuner = nullptr;
    engine::Dropdown* clef = nullptr;
    Load([&](engine::Scene& s) {
        tuner = &AddControl<engine::Toggle>(s, "tuner", {{0, 0}, {90, 30}, {160, 28}});
        tuner->label = "Tuner";
        clef = &AddControl<engine::Dropdown>(s, "clefdropdown", {{0.5f, 0}, {0, 80}, {140, 28}});
        clef->options = {"Treble", "Bass", "Alto"};
    });
    std::vector<bool> toggled;
    std::vector<int> chosen;
    tuner->onValueChanged.AddListener([&](bool on) { toggled.push_back(on); });
    clef->onValueChanged.AddListener([&](int v) { chosen.push_back(v); });
    Step();

    // The check box sits at the left end of the toggle's rectangle.
    const glm::vec4 t = tuner->layout.RectOn(screen);
    Click(static_cast<int>(t.x + 10), static_cast<int>(t.y + t.w / 2));
    EXPECT_EQ(toggled, (std::vector<bool>{true}));
    EXPECT_TRUE(tuner->isOn());
    Click(static_cast<int>(t.x + 10), static_cast<int>(t.y + t.w / 2));
    EXPECT_EQ(toggled, (std::vector<bool>{true, false}));

    const glm::ivec2 d = Centre(*clef, screen);
    Click(d.x, d.y);
    Step();  // a list is measured in the frame it opens and placed in the next
    ASSERT_EQ(ui->openDropdown(), clef) << "the click opened the list";
    ASSERT_EQ(ui->openOptionRects().size(), 3u);
    const glm::vec4 alto = ui->openOptionRects()[2];
    Click(static_cast<int>(alto.x + alto.z / 2), static_cast<int>(alto.y + alto.w / 2));
    EXPECT_EQ(chosen, (std::vector<int>{2}));
    EXPECT_EQ(clef->value(), 2);
    Step();
    EXPECT_EQ(ui->openDropdown(), nullptr) << "choosing closes the list";

    // A change made by code shows in the UI and raises the same event.
    clef->SetValue(1);
    EXPECT_EQ(chosen, (std::vector<int>{2, 1}));
}

TEST_F(UiTest, TypingIntoAFieldRaisesValueChangedAndEnterEndsTheEdit) {
    engine::InputField* pitch = nullptr;
    Load([&](engine::Scene& s) {
        pitch = &AddControl<engine::InputField>(s, "referencepitch", {{0.5f, 0.5f}, {0, 0}, {160, 30}});
        pitch->contentType = engine::InputField::ContentType::IntegerNumber;
        pitch->SetTextWithoutNotify("4");
    });
    std::vector<std::string> changes, ends;
    pitch->onValueChanged.AddListener([&](const std::string& v) { changes.push_back(v); });
    pitch->onEndEdit.AddListener([&](const std::string& v) { ends.push_back(v); });
    Step();
    const glm::ivec2 c = Centre(*pitch, screen);
    Click(c.x, c.y);
    EXPECT_TRUE(ui->typing());
    // The cursor goes to the end of "4"; a letter is refused by an integer field.
    Key(SDL_SCANCODE_END, true);
    Key(SDL_SCANCODE_END, false);
    Step();
    Typed("4");
    Step();
    Typed("x");
    Step();
    Typed("0");
    Step();
    EXPECT_EQ(changes, (std::vector<std::string>{"44", "440"}));
    EXPECT_TRUE(ends.empty());
    Key(SDL_SCANCODE_RETURN, true);
    Step();
    Key(SDL_SCANCODE_RETURN, false);
    Step(2);
    EXPECT_EQ(ends, (std::vector<std::string>{"440"}));
    EXPECT_EQ(pitch->text(), "440");
}

TEST_F(UiTest, KeysTypedIntoAFieldDoNotDriveTheKart) {
    engine::InputField* name = nullptr;
    Load([&](engine::Scene& s) {
        name = &AddControl<engine::InputField>(s, "displayname", {{0.5f, 0.5f}, {0, 0}, {160, 30}});
    });
    Step();
    const glm::ivec2 c = Centre(*name, screen);
    Click(c.x, c.y);
    ASSERT_TRUE(ui->typing());
    // "w" is also Accelerate, " " also Hop: in a field they are letters only.
    Key(SDL_SCANCODE_W, true);
    Typed("w");
    Key(SDL_SCANCODE_SPACE, true);
    Typed(" ");
    Step();
    EXPECT_FALSE(testing_support::ButtonWentDown(*engine, "Accelerate"));
    EXPECT_FALSE(testing_support::ButtonHeld(*engine, "Hop"));
    EXPECT_EQ(name->text(), "w ");
    Key(SDL_SCANCODE_W, false);
    Key(SDL_SCANCODE_SPACE, false);
    Step();

    // Out of the field (a click elsewhere), the same keys drive again.
    Click(5, 5);
    Step();
    ASSERT_FALSE(ui->typing());
    Key(SDL_SCANCODE_W, true);
    Step();
    EXPECT_TRUE(testing_support::ButtonWentDown(*engine, "Accelerate"));
    Key(SDL_SCANCODE_W, false);
    Step();
}

// Escape is the menu button, but inside a text field it only ends the edit:
// the menu must not close under a player typing their name.
TEST_F(UiTest, EscapeInAFieldEndsTheEditAndIsNotTheMenuButton) {
    engine::InputField* name = nullptr;
    Load([&](engine::Scene& s) {
        name = &AddControl<engine::InputField>(s, "displayname", {{0.5f, 0.5f}, {0, 0}, {160, 30}});
    });
    Step();
    const glm::ivec2 c = Centre(*name, screen);
    Click(c.x, c.y);
    ASSERT_TRUE(ui->typing());
    Typed("kim");
    Step();
    ASSERT_EQ(name->text(), "kim");

    Key(SDL_SCANCODE_ESCAPE, true);
    Step();
    EXPECT_FALSE(testing_support::ButtonWentDown(*engine, "Menu"));
    EXPECT_FALSE(testing_support::ButtonHeld(*engine, "Menu"));
    Key(SDL_SCANCODE_ESCAPE, false);
    Step(2);
    EXPECT_FALSE(ui->typing()) << "the edit ended";

    // Out of the field, Escape is the menu button again.
    Key(SDL_SCANCODE_ESCAPE, true);
    Step();
    EXPECT_TRUE(testing_support::ButtonWentDown(*engine, "Menu"));
    Key(SDL_SCANCODE_ESCAPE, false);
    Step();
}

TEST_F(UiTest, F3ShowsTheFrameTimeOverlayAndF11SwitchesFullscreen) {
    Load([](engine::Scene&) {});
    Step();
    ASSERT_FALSE(ui->overlayVisible());
    const engine::render::Image without = Pixels();
    Key(SDL_SCANCODE_F3, true);
    Key(SDL_SCANCODE_F3, false);
    Step(2);  // the overlay sizes itself to its text in its first frame, and shows from the second
    EXPECT_TRUE(ui->overlayVisible());
    const engine::render::Image with = Pixels();
    auto changed = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += !(with.At(x, y) == without.At(x, y));
        return n;
    };
    EXPECT_GT(changed(0, 0, 160, 60), 100) << "the overlay's text in the top-left corner";
    EXPECT_EQ(changed(0, 120, kWidth, kHeight), 0) << "and nothing else";
    Key(SDL_SCANCODE_F3, true);
    Key(SDL_SCANCODE_F3, false);
    Step();
    EXPECT_FALSE(ui->overlayVisible());

    Key(SDL_SCANCODE_F11, true);
    Key(SDL_SCANCODE_F11, false);
    Step();
    EXPECT_TRUE(window->fullscreen());
    Key(SDL_SCANCODE_F11, true);
    Key(SDL_SCANCODE_F11, false);
    Step();
    EXPECT_FALSE(window->fullscreen());
}

// Full screen asked for where no window manager gives it (as under a bare
// Xvfb): the window keeps its size, says so once, and the picture is drawn to
// the size the window has. Where it is given, the window fills the screen.
TEST_F(UiTest, FullScreenThatIsNotGrantedLeavesTheWindowAsItIsAndSaysSo) {
    engine::LogCapture log;
    Load([](engine::Scene&) {});
    Key(SDL_SCANCODE_F11, true);
    Key(SDL_SCANCODE_F11, false);
    Step(engine::render::Window::kFullscreenSettleFrames + 5);
    SDL_Rect screen{};
    ASSERT_EQ(SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window->handle()), &screen), 0);
    const glm::ivec2 size = window->windowSize();
    std::vector<std::string> said;
    for (const std::string& line : log.texts(engine::LogLevel::Warning))
        if (line.find("full screen") != std::string::npos) said.push_back(line);
    if (size.x >= screen.w && size.y >= screen.h) {
        EXPECT_TRUE(window->fullscreen());
        EXPECT_TRUE(said.empty());
    } else {
        EXPECT_FALSE(window->fullscreen());
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NE(said[0].find(std::to_string(size.x) + "x" + std::to_string(size.y) + " window"), std::string::npos)
            << said[0];
        EXPECT_EQ(Pixels().width, window->drawableSize().x) << "drawn to the size the window has";
    }
}

TEST_F(UiTest, AnchoredControlsStayInPlaceWhenTheWindowIsResized) {
    engine::Button* corner = nullptr;
    Load([&](engine::Scene& s) {
        // Anchored to the bottom-right corner, 20 px in from both edges.
        corner = &AddControl<engine::Button>(s, "urlbutton", {{1, 1}, {-70, -40}, {100, 40}});
        corner->label = "Scores";
    });
    int clicks = 0;
    corner->onClick.AddListener([&] { ++clicks; });
    SDL_SetWindowSize(window->handle(), 480, 360);
    for (int i = 0; i < 50 && window->windowSize() != glm::ivec2(480, 360); ++i) {
        SDL_Delay(10);
        Step();
    }
    ASSERT_EQ(window->windowSize(), glm::ivec2(480, 360));
    Step();
    Click(480 - 70, 360 - 40);
    EXPECT_EQ(clicks, 1);
    Click(kWidth - 70, kHeight - 40);  // where it sat in the old window size
    EXPECT_EQ(clicks, 1);
}

}  // namespace

namespace {

// A column of three buttons and a toggle, worked without the mouse.
class UiNavigationTest : public UiTest {
protected:
    std::vector<std::string> clicked;
    engine::Toggle* toggle = nullptr;
    void SetUp() override {
        UiTest::SetUp();
        if (IsSkipped()) return;
        Load([&](engine::Scene& s) {
            const char* names[] = {"first", "second", "third"};
            for (int i = 0; i < 3; ++i) {
                auto& b = AddControl<engine::Button>(s, names[i], {{0.5f, 0.5f}, {0, -80.0f + 40.0f * i}, {140, 30}});
                b.label = names[i];
                b.onClick.AddListener([this, name = std::string(names[i])] { clicked.push_back(name); });
            }
            toggle = &AddControl<engine::Toggle>(s, "tuner", {{0.5f, 0.5f}, {0, 50}, {140, 30}});
            toggle->label = "tuner";
        });
        Step(2);
    }
    void Tap(SDL_Scancode sc) {
        Key(sc, true);
        Step();
        Key(sc, false);
        Step();
    }
    void Pad(SDL_GameControllerButton b) {
        PadButton(0, b, true);
        Step();
        PadButton(0, b, false);
        Step();
    }
};

TEST_F(UiNavigationTest, TabAndTheArrowsMoveTheFocusAndEnterOrSpaceChoose) {
    Tap(SDL_SCANCODE_TAB);
    Tap(SDL_SCANCODE_RETURN);
    ASSERT_EQ(clicked.size(), 1u) << "Tab gives a control the focus, Enter clicks it";
    const std::string first = clicked[0];
    Tap(SDL_SCANCODE_TAB);
    Tap(SDL_SCANCODE_RETURN);
    ASSERT_EQ(clicked.size(), 2u);
    EXPECT_NE(clicked[1], first) << "a second Tab moves on";
    Tap(SDL_SCANCODE_UP);
    Tap(SDL_SCANCODE_SPACE);
    ASSERT_EQ(clicked.size(), 3u);
    EXPECT_EQ(clicked[2], first) << "up goes back";
    for (int i = 0; i < 4; ++i) Tap(SDL_SCANCODE_DOWN);  // to the bottom, past it stays
    Tap(SDL_SCANCODE_RETURN);
    EXPECT_EQ(clicked.size(), 3u);
    EXPECT_TRUE(toggle->isOn()) << "Enter on the toggle switches it";
}

TEST_F(UiNavigationTest, AControllerDpadMovesTheFocusAndAChooses) {
    Pad(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    Pad(SDL_CONTROLLER_BUTTON_A);
    ASSERT_EQ(clicked.size(), 1u);
    Pad(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    Pad(SDL_CONTROLLER_BUTTON_A);
    ASSERT_EQ(clicked.size(), 2u);
    EXPECT_NE(clicked[0], clicked[1]);
    PadAxis(0, SDL_CONTROLLER_AXIS_LEFTY, 32767);  // the stick, down
    Step();
    PadAxis(0, SDL_CONTROLLER_AXIS_LEFTY, 0);
    Step();
    Pad(SDL_CONTROLLER_BUTTON_DPAD_UP);
    Pad(SDL_CONTROLLER_BUTTON_A);
    ASSERT_EQ(clicked.size(), 3u);
    EXPECT_EQ(clicked[2], clicked[1]) << "down by the stick, up by the d-pad: back where it was";
    PadAxis(0, SDL_CONTROLLER_AXIS_LEFTY, 32767);
    Step();
    PadAxis(0, SDL_CONTROLLER_AXIS_LEFTY, 0);
    Step();
    PadAxis(0, SDL_CONTROLLER_AXIS_LEFTY, 32767);
    Step();
    PadAxis(0, SDL_CONTROLLER_AXIS_LEFTY, 0);
    Step();
    Pad(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(clicked.size(), 3u);
    EXPECT_TRUE(toggle->isOn()) << "two pushes down from the second button reach the toggle";
}

// The tuner's read-out ("A4 −12¢") needs the true minus sign, the cent sign
// and the dash of "no pitch": each is drawn as itself, not as the "?" that
// stands in for a glyph the font atlas lacks.
TEST_F(UiTest, TheTunerSignsAreDrawnAsThemselves) {
    engine::Text* text = nullptr;
    Load([&](engine::Scene& s) {
        auto& canvas = s.CreateObject("Canvas");
        canvas.AddComponent<engine::Canvas>();
        text = &s.CreateObject("readout", &canvas).AddComponent<engine::Text>();
        text->layout = {{0.5f, 0.5f}, {0, 0}, {200, 60}};
        text->fontSize = 40;
    });
    auto picture = [&](const char* value) {
        text->SetText(value);
        Step(2);
        return Pixels();
    };
    const auto fallback = picture("?");
    const auto blank = picture("");
    for (const char* sign : {"\u2212", "\u00a2", "\u2013"}) {
        const auto drawn = picture(sign);
        EXPECT_NE(drawn.rgba, fallback.rgba) << sign;
        EXPECT_NE(drawn.rgba, blank.rgba) << sign;
    }
}

// A countdown's big number: centred in its rectangle, and drawn from a font
// made at that size (the base font blown up eight times has no solid core).
TEST_F(UiTest, ABigCentredLabelIsCentredAndCrisp) {
    engine::Text* text = nullptr;
    Load([&](engine::Scene& s) {
        text = &AddControl<engine::Text>(s, "countdown", {{0.5f, 0.5f}, {0, 0}, {300, 180}});
        text->text = "3";
        text->fontSize = 140;
        text->alignment = engine::Text::Alignment::Centre;
    });
    Step(2);
    const auto image = Pixels();
    long sumX = 0, inked = 0, solid = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const auto p = image.At(x, y);
            const int b = (p.r + p.g + p.b) / 3;
            if (b > 60) {
                sumX += x;
                ++inked;
            }
            solid += b > 220;
        }
    ASSERT_GT(inked, 500) << "a big 3 was drawn";
    EXPECT_NEAR(static_cast<double>(sumX) / static_cast<double>(inked), kWidth / 2.0, 12) << "centred";
    EXPECT_GT(static_cast<double>(solid) / static_cast<double>(inked), 0.6) << "a solid stroke, not a blur";
}

// A canvas of a higher sort order paints over a lower one, even over a
// lower one's full-screen background, as a status line over the menu does.
TEST_F(UiTest, AHigherCanvasPaintsOverALowerOnesBackground) {
    Load([&](engine::Scene& s) {
        auto& top = s.CreateObject("Top");  // made first: scene order must not decide
        top.AddComponent<engine::Canvas>().sortOrder = 20;
        auto& label = s.CreateObject("label", &top).AddComponent<engine::Text>();
        label.layout = {{0.5f, 0.5f}, {0, 0}, {300, 100}};
        label.text = "ABC";
        label.fontSize = 60;
        label.color = {1, 1, 0, 1};
        auto& menu = s.CreateObject("Menu");
        auto& canvas = menu.AddComponent<engine::Canvas>();
        canvas.sortOrder = 10;
        canvas.background = {0, 0, 0.2f, 0.9f};
    });
    Step(3);
    const auto image = Pixels();
    int yellow = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const auto p = image.At(x, y);
            yellow += p.r > 220 && p.g > 220 && p.b < 60;
        }
    EXPECT_GT(yellow, 100) << "the label is bright yellow, not dimmed by the background under it";
}

}  // namespace
