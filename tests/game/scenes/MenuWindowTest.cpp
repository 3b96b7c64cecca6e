// The menu in a real window: what the player sees and works with the mouse,
// the keyboard and a controller.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "engine/graphics/Camera.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/math/Math.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/render/Image.h"
#include "game/scenes/MenuPages.h"
#include "game/ui/Preferences.h"
#include "game/voice/NoteInputs.h"
#include "tests/engine/render/WindowFixture.h"
#include "tests/support/TempFolder.h"

namespace {

class MenuWindowTest : public testing_support::WindowFixture {
protected:
    testing_support::TempFolder temp;
    game::MenuControls menu;
    int countdowns = 0;

    void SetUp() override {
        WindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        engine->AddSystem<engine::PreferenceStore>(temp / "preferences.json");
        SDL_SetWindowSize(window->handle(), 1280, 720);
        for (int i = 0; i < 50 && window->windowSize() != glm::ivec2(1280, 720); ++i) {
            SDL_Delay(10);
            Step();
        }
        ASSERT_EQ(window->windowSize(), glm::ivec2(1280, 720));
    }
    void LoadMenu() {
        Load([this](engine::Scene& s) {
            // A bright ground under the menu, the worst case for reading it.
            auto& ground = s.CreateObject("Ground");
            ground.AddComponent<engine::MeshRenderer>().mesh = engine::MeshDesc::Plane(40, 40);
            ground.GetComponent<engine::MeshRenderer>()->material.SetColor("_Color", {0.55f, 0.8f, 0.45f, 1});
            auto& camera = s.CreateObject("Main Camera");
            camera.transform().SetPosition({0, 4, -8});
            camera.transform().SetRotation(engine::math::LookRotation(glm::vec3(0, -4, 8), glm::vec3(0, 1, 0)));
            camera.AddComponent<engine::Camera>();
            game::MenuLinks links;
            links.startCountdown = [this] { ++countdowns; };
            menu = game::BuildMenu(s, links);
        });
        Step(3);
    }
    glm::ivec2 Centre(const engine::UiControl& c) const {
        const glm::vec4 r = c.layout.RectOn({1280, 720});
        return {static_cast<int>(r.x + r.z / 2), static_cast<int>(r.y + r.w / 2)};
    }
    void Save(const char* name) {
        if (const char* dir = std::getenv("NOTEKART_MENU_PNG_DIR")) {
            ASSERT_TRUE(engine::render::WritePng(std::string(dir) + "/" + name, Pixels()).ok());
        }
    }
    void Tap(SDL_Scancode sc) {
        Key(sc, true);
        Step();
        Key(sc, false);
        Step();
    }
};

TEST_F(MenuWindowTest, TheMouseChoosesALevelAndOpensTheSettingsPage) {
    LoadMenu();
    Save("menu-main.png");
    const glm::ivec2 level = Centre(*menu.levelselector);
    Click(level.x - 100, level.y);
    ASSERT_NE(ui->openDropdown(), nullptr);
    Step(2);
    Save("menu-levels.png");
    {
        // The open list hides what lies under it: over the next dropdown's
        // blue arrow it is the same colour as over the bare ground.
        const engine::render::Image picture = Pixels();
        const glm::vec4 staff = menu.clefdropdown->layout.RectOn({1280, 720});
        const glm::vec4 list = ui->openOptionRects().back();
        const int x = static_cast<int>(list.x + list.z) - 12;  // right of every option's text
        const int overArrow = static_cast<int>(staff.y + staff.w / 2);
        const int overGround = static_cast<int>(staff.y + staff.w) + 8;  // the gap below it
        auto at = [&](int px, int py) {
            const std::size_t i = (static_cast<std::size_t>(py) * static_cast<std::size_t>(picture.width) +
                                   static_cast<std::size_t>(px)) * 4;
            return glm::ivec3(picture.rgba[i], picture.rgba[i + 1], picture.rgba[i + 2]);
        };
        ASSERT_GT(list.y + list.w, overGround) << "the list reaches over the next dropdown";
        EXPECT_EQ(at(x, overArrow), at(x, overGround));
    }
    const glm::vec4 steering = ui->openOptionRects().at(5);
    Click(static_cast<int>(steering.x + steering.z / 2), static_cast<int>(steering.y + steering.w / 2));
    EXPECT_EQ(menu.levelselector->value(), 5);

    const glm::ivec2 settings = Centre(*menu.openSettings);
    Click(settings.x, settings.y);
    EXPECT_TRUE(menu.settingsPage->activeSelf());
    Step(2);
    Save("menu-settings.png");
    const glm::ivec2 back = Centre(*menu.backToMain);
    Click(back.x, back.y);
    EXPECT_TRUE(menu.mainPage->activeSelf());
}

TEST_F(MenuWindowTest, TheKeyboardAloneStartsTheRaceFromTheMenu) {
    LoadMenu();
    // The menu opens with its first control, Play, focused; Tab goes on to
    // the level dropdown under it. Open it, go down one option, choose it.
    EXPECT_EQ(ui->focusedControl(), menu.resume);
    Tap(SDL_SCANCODE_TAB);
    EXPECT_EQ(ui->focusedControl(), menu.levelselector);
    Tap(SDL_SCANCODE_RETURN);
    Step();
    ASSERT_EQ(ui->openDropdown(), menu.levelselector) << (ui->openDropdown() ? ui->openDropdown()->label : "none");
    Tap(SDL_SCANCODE_DOWN);
    Tap(SDL_SCANCODE_RETURN);
    EXPECT_EQ(menu.levelselector->value(), 1);
    EXPECT_EQ(ui->openDropdown(), nullptr);
    // Escape on an open dropdown closes it and leaves the menu up.
    Tap(SDL_SCANCODE_RETURN);
    Step();
    ASSERT_EQ(ui->openDropdown(), menu.levelselector);
    Tap(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(ui->openDropdown(), nullptr);
    EXPECT_TRUE(menu.metaGame->menuShown());
    EXPECT_EQ(menu.levelselector->value(), 1);
    // Escape is the menu button: it closes the menu and the race counts down.
    Tap(SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(menu.metaGame->menuShown());
    EXPECT_EQ(countdowns, 1);
}

TEST_F(MenuWindowTest, TabWalksTheSettingsPageInReadingOrderAndEscapeGoesBackOnePage) {
    LoadMenu();
    menu.openSettings->Click();
    Step(2);
    ASSERT_TRUE(menu.settingsPage->activeSelf());
    // Left column top down, the note grid row by row, then the right column.
    std::vector<const engine::UiControl*> order = {menu.tuning, menu.frequency, menu.tunerenabled};
    order.insert(order.end(), menu.notes.begin(), menu.notes.end());
    EXPECT_EQ(ui->focusedControl(), order.front()) << "the page opens with its first control focused";
    for (std::size_t i = 1; i < order.size(); ++i) {
        Tap(SDL_SCANCODE_TAB);
        EXPECT_EQ(ui->focusedControl(), order[i]) << "Tab " << i;
    }
    // Shift+Tab walks back.
    Key(SDL_SCANCODE_LSHIFT, true);
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = SDL_SCANCODE_TAB;
    e.key.keysym.mod = KMOD_LSHIFT;
    Push(e);
    Step();
    Key(SDL_SCANCODE_TAB, false);
    Key(SDL_SCANCODE_LSHIFT, false);
    Step();
    EXPECT_EQ(ui->focusedControl(), order[order.size() - 2]);

    Tap(SDL_SCANCODE_ESCAPE);
    EXPECT_TRUE(menu.mainPage->activeSelf()) << "back one page";
    EXPECT_TRUE(menu.metaGame->menuShown());
    EXPECT_EQ(countdowns, 0) << "Escape on the settings page does not start the race";
    Step();
    EXPECT_EQ(ui->focusedControl(), menu.resume) << "the main page opens on its first control";
    Tap(SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(menu.metaGame->menuShown()) << "from the main page Escape closes the menu";
}

// With the computer keyboard as the piano, its letters play notes and press
// no button; typed into a focused text field they are the field's and play
// nothing, and once the field lets go they play again.
TEST_F(MenuWindowTest, AFocusedTextFieldTakesThePianosLetters) {
    namespace ks = KartGame::KartSystems;
    auto& notes = engine->AddSystem<ks::NoteInputs>(*engine);
    LoadMenu();
    notes.UseMode(ks::NoteInputMode::ComputerKeyboard);

    // Off every field (the main page opens on Play): W is the piano's C sharp,
    // not Accelerate; F is F, not Fire.
    auto play = [&](SDL_Scancode sc, std::optional<int> expected, const char* button) {
        Key(sc, true);
        Step();
        EXPECT_EQ(notes.piano().Sounding(), expected) << SDL_GetScancodeName(sc);
        EXPECT_FALSE(testing_support::ButtonWentDown(*engine, button)) << SDL_GetScancodeName(sc);
        EXPECT_FALSE(testing_support::ButtonHeld(*engine, button)) << SDL_GetScancodeName(sc);
        Key(sc, false);
        Step();
        EXPECT_EQ(notes.piano().Sounding(), std::nullopt);
    };
    play(SDL_SCANCODE_W, 61, "Accelerate");
    play(SDL_SCANCODE_F, 65, "Fire");

    // A field is focused with the mouse, or with Tab and no click at all:
    // typing then goes straight into it.
    struct Case {
        const char* what;
        engine::InputField* field;
        bool clicked;
        std::vector<std::pair<SDL_Scancode, const char*>> typed;
        const char* text;
    };
    const Case cases[] = {
        {"name, tabbed to", menu.displayname, false,
         {{SDL_SCANCODE_H, "h"}, {SDL_SCANCODE_A, "a"}, {SDL_SCANCODE_W, "w"}}, "haw"},
        {"name, clicked", menu.displayname, true, {{SDL_SCANCODE_END, nullptr}, {SDL_SCANCODE_K, "k"}}, "hawk"},
        // An integer field refuses the letters, and they still play nothing.
        {"reference A, clicked", menu.tuning, true,
         {{SDL_SCANCODE_END, nullptr}, {SDL_SCANCODE_J, "j"}, {SDL_SCANCODE_1, "1"}, {SDL_SCANCODE_D, "d"}},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        menu.openSettings->Click();
        Step(2);
        ASSERT_TRUE(menu.settingsPage->activeSelf());
        ASSERT_NE(c.field, nullptr);
        const std::string before = c.field->text();
        if (c.clicked) {
            const glm::ivec2 at = Centre(*c.field);
            Click(at.x, at.y);
            ASSERT_TRUE(ui->typing());
        } else {
            for (int i = 0; i < 40 && ui->focusedControl() != c.field; ++i) Tap(SDL_SCANCODE_TAB);
            ASSERT_EQ(ui->focusedControl(), c.field);
        }
        for (const auto& [sc, letter] : c.typed) {
            Key(sc, true);
            if (letter) Typed(letter);
            Step();
            EXPECT_EQ(notes.piano().Sounding(), std::nullopt) << SDL_GetScancodeName(sc) << " played a note";
            EXPECT_EQ(notes.piano().LitKey(), std::nullopt) << SDL_GetScancodeName(sc);
            Key(sc, false);
            Step();
        }
        EXPECT_EQ(c.field->text(), c.text ? std::string(c.text) : before + "1");
        // Enter ends the edit; back on the main page the letters are the piano's again.
        Tap(SDL_SCANCODE_RETURN);
        Step();
        ASSERT_FALSE(ui->typing());
        Tap(SDL_SCANCODE_ESCAPE);
        Step();
        ASSERT_TRUE(menu.mainPage->activeSelf());
        play(SDL_SCANCODE_H, 69, "Accelerate");
    }
}

}  // namespace
