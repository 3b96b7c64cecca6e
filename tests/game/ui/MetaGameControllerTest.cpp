/*
 * Checks the menu switch of the race scene: what opening and closing the menu does to the time
 * scale, the menu pages, the race overlay, the staff heights and the countdown trigger. BuildMenu
 * fills a Menu record while the scene is built, and the fixture registers it as the builder of
 * "SampleScene". StartGame loads that scene, picks level and clef and runs one step; the tests
 * then click, tap or call the controller and read the outcome through the pointers in Menu. A
 * reload replaces those pointers, so scene objects have to be reached through menu after each load
 * and not kept in locals.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "engine/input/Input.h"
#include "engine/ui/Controls.h"
#include "game/ui/MainUIController.h"
#include "game/ui/MetaGameController.h"
#include "game/ui/Preferences.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TempFolder.h"

namespace {

using KartGame::UI::MainUIController;
using KartGame::UI::MetaGameController;
namespace keys = PreferenceKeys;

// Heights of trebleclef, bassclef, directiontrebleclef, directionbassclef, tuningpanel.
using Heights = std::array<float, 5>;
// Where the scene puts them: none at a height the layout uses, so any move shows.
constexpr Heights kSceneHeights = {5, 6, 7, 8, 9};

// Pointers into the scene built last; the scene owns the objects. staff has the same order as
// Heights, so one index names an object, its scene height and its expected height.
struct Menu {
    MetaGameController* meta = nullptr;
    MainUIController* pages = nullptr;
    std::array<engine::GameObject*, 5> staff{};
    std::array<engine::GameObject*, 3> panels{};
    engine::GameObject* overlay = nullptr;
    engine::Dropdown* clef = nullptr;
    engine::Dropdown* level = nullptr;
    engine::Button *toggler = nullptr, *resetter = nullptr, *exit = nullptr;
    int countdowns = 0;
};

// Clears the whole record first, countdowns included, so the count covers the newest scene only.
// That is why a test can expect 1 again after a restart. The trigger's listener keeps a reference
// to m, so m has to outlive the scene.
void BuildMenu(engine::Scene& scene, Menu& m) {
    m = {};
    auto& root = scene.CreateObject("MetaGameController");
    m.meta = &root.AddComponent<MetaGameController>();
    const char* staffNames[] = {"trebleclef", "bassclef", "directiontrebleclef", "directionbassclef", "tuningpanel"};
    for (std::size_t i = 0; i < 5; ++i) {
        m.staff[i] = &scene.CreateObject(staffNames[i]);
        // Each object gets an x, y and z of its own: index 2 stands at 2.5, 7, -5. A layout that
        // moves the wrong object or touches another coordinate than the height therefore shows up.
        m.staff[i]->transform().SetPosition({static_cast<float>(i) + 0.5f, kSceneHeights[i], -3.0f - static_cast<float>(i)});
    }
    m.meta->trebleclef = m.staff[0], m.meta->bassclef = m.staff[1];
    m.meta->directiontrebleclef = m.staff[2], m.meta->directionbassclef = m.staff[3];
    m.meta->tuningpanel = m.staff[4];

    auto& menuObject = scene.CreateObject("Menu");
    menuObject.AddComponent<engine::Canvas>();
    m.pages = &menuObject.AddComponent<MainUIController>();
    for (std::size_t i = 0; i < m.panels.size(); ++i) {
        m.panels[i] = &scene.CreateObject("page " + std::to_string(i), &menuObject);
        m.pages->panels.push_back(m.panels[i]);
    }
    // The controls are created under page 0, so closing the menu hides them with it. The tests go
    // on clicking the toggler then, which means Click has to work on a control whose parents are
    // inactive.
    auto dropdown = [&](const char* name, int options) {
        auto& d = scene.CreateObject(name, m.panels[0]).AddComponent<engine::Dropdown>();
        for (int i = 0; i < options; ++i) d.options.push_back(std::to_string(i));
        return &d;
    };
    // Three clef options, so that an index that is neither treble nor bass can be chosen.
    m.clef = dropdown("clefdropdown", 3);
    m.level = dropdown("levelselector", 7);
    auto button = [&](const char* name) { return &scene.CreateObject(name, m.panels[0]).AddComponent<engine::Button>(); };
    m.toggler = button("menutoggler"), m.resetter = button("resetter"), m.exit = button("exitButton");
    m.meta->menutoggler = m.toggler, m.meta->resetter = m.resetter, m.meta->exitButton = m.exit;
    m.meta->clefdropdown = m.clef;
    // The layout cases below expect index 5 of this dropdown to select the steering staff; index 4
    // gives the ordinary one.
    m.meta->isitlevelfour = m.level;
    m.meta->mainMenu = m.pages;

    m.overlay = &scene.CreateObject("Race Overlay");
    // The controller receives the canvas, but the tests look at activeSelf of the object that
    // carries it, so hiding the overlay has to switch off the object itself.
    m.meta->gamePlayCanvas.push_back(&m.overlay->AddComponent<engine::Canvas>());
    m.meta->raceCountdownTrigger.AddListener([&m] { ++m.countdowns; });
}

class MetaGameControllerTest : public testing_support::SceneFixture {
protected:
    testing_support::TempFolder temp;
    engine::PreferenceStore* store = nullptr;
    engine::ScriptedInput* input = nullptr;
    Menu menu;
    int builds = 0;

    void SetUp() override {
        store = &engine.AddSystem<engine::PreferenceStore>(temp / "preferences.json");
        auto backend = std::make_unique<engine::ScriptedInput>();
        // Taken before the move below, which leaves backend empty; the engine owns the input from
        // then on.
        input = backend.get();
        engine.AddSystem<engine::Input>(std::move(backend));
        engine.RegisterScene("SampleScene", [this](engine::Scene& s) {
            // Counts the runs of the builder, which is how a test sees that a restart really built
            // the scene again.
            ++builds;
            BuildMenu(s, menu);
        });
    }
    // The tuner preference is stored before the load, and the dropdowns are set after the load but
    // before the step, so all three choices are in place when the components start. A failed load
    // ends only this helper, not the test that called it.
    void StartGame(int level = 0, int clef = 0, bool tuner = false) {
        Preferences(*store).Set(keys::tunerenabled, tuner);
        ASSERT_TRUE(engine.LoadSceneNow("SampleScene").ok());
        menu.level->SetValue(level);
        menu.clef->SetValue(clef);
        Step();
    }
    // Tests compare these floats exactly, which works because the layout puts plain constants into
    // y; a height reached by arithmetic would need a tolerance.
    Heights Staff() const {
        Heights h;
        for (std::size_t i = 0; i < 5; ++i) h[i] = menu.staff[i]->transform().position().y;
        return h;
    }
    float Scale() { return engine.time().timeScale(); }
    // The step gives the controller a frame in which to notice the tap. A click on the toggler
    // needs none: its effect can be read straight after Click.
    void PressMenu() {
        input->Tap(engine::InputButton::Menu);
        Step();
    }
};

TEST_F(MetaGameControllerTest, TheSceneOpensOnTheMenuWithTimeAlmostStopped) {
    StartGame();
    EXPECT_TRUE(menu.meta->menuShown());
    EXPECT_TRUE(menu.meta->firstTime());
    EXPECT_FLOAT_EQ(Scale(), 0.00001f);
    EXPECT_TRUE(menu.pages->gameObject().activeSelf());
    EXPECT_FALSE(menu.overlay->activeSelf());
    EXPECT_TRUE(menu.panels[0]->activeSelf());
    EXPECT_FALSE(menu.panels[1]->activeSelf());
    EXPECT_EQ(Staff(), kSceneHeights) << "nothing is laid out before the first close";
    EXPECT_EQ(menu.countdowns, 0);
    // Asking for what is already so changes nothing.
    menu.meta->ToggleMainMenu(true);
    EXPECT_FLOAT_EQ(Scale(), 0.00001f);
}

TEST_F(MetaGameControllerTest, TheFirstCloseLaysOutTheStaffForLevelClefAndTunerPreference) {
    constexpr float H = 10, T = 11;
    struct Case {
        int level, clef;
        bool tuner;
        Heights expected;
    };
    // The chosen staff goes to 1.16 for treble (0) or 1 for bass (1) and the other staffs to 10;
    // the panel goes to 1.8 with the tuner on, else to 11. For {4, 1, true} the level is not the
    // steering one and the clef is bass, so bassclef gets 1, the three other staffs 10 and the
    // panel 1.8.
    const Case cases[] = {
        {0, 0, false, {1.16f, H, H, H, T}},
        {3, 0, true, {1.16f, H, H, H, 1.8f}},
        {6, 1, false, {H, 1, H, H, T}},
        {4, 1, true, {H, 1, H, H, 1.8f}},
        // The steering level: only the steering staff of the chosen clef.
        {5, 0, false, {H, H, 1.16f, H, T}},
        {5, 1, true, {H, H, H, 1, 1.8f}},
        {5, 1, false, {H, H, H, 1, T}},
        // A clef that is neither moves no staff; the tuner follows the preference still.
        {0, 2, true, {5, 6, 7, 8, 1.8f}},
        {5, 2, false, {5, 6, 7, 8, T}},
    };
    // Each case loads the scene again, which puts the heights back to kSceneHeights and makes the
    // next close a first close. Without that only the first case would be laid out.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " clef " << c.clef << " tuner " << c.tuner);
        StartGame(c.level, c.clef, c.tuner);
        menu.toggler->Click();
        EXPECT_EQ(Staff(), c.expected);
        EXPECT_EQ(menu.countdowns, 1);
        for (std::size_t i = 0; i < 5; ++i) {
            const glm::vec3 p = menu.staff[i]->transform().position();
            EXPECT_FLOAT_EQ(p.x, static_cast<float>(i) + 0.5f) << "only the height changes";
            EXPECT_FLOAT_EQ(p.z, -3.0f - static_cast<float>(i));
        }
    }
}

TEST_F(MetaGameControllerTest, LaterOpensStopTimeAndLaterClosesNeitherCountDownNorMoveTheStaff) {
    StartGame(0, 0, false);
    menu.toggler->Click();
    EXPECT_FALSE(menu.meta->menuShown());
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
    EXPECT_TRUE(menu.overlay->activeSelf());
    EXPECT_FALSE(menu.pages->gameObject().activeSelf());
    // With level 0, treble and no tuner this is {1.16, 10, 10, 10, 11}.
    const Heights laidOut = Staff();

    // The player changes the clef, the level and the tuner while paused.
    for (int round = 0; round < 2; ++round) {
        menu.toggler->Click();
        EXPECT_TRUE(menu.meta->menuShown());
        EXPECT_FLOAT_EQ(Scale(), 0.0f) << "a menu opened by the player stops time completely";
        EXPECT_FALSE(menu.overlay->activeSelf());
        menu.clef->SetValue(1);
        menu.level->SetValue(5);
        Preferences(*store).Set(keys::tunerenabled, true);
        menu.toggler->Click();
        EXPECT_FLOAT_EQ(Scale(), 1.0f);
    }
    EXPECT_EQ(menu.countdowns, 1);
    // The choices made while paused would have given {10, 10, 10, 1, 1.8}, so an unchanged staff
    // proves that closing again did no second layout.
    EXPECT_EQ(Staff(), laidOut);

    // Until a restart: the new scene lays out for the new choice.
    menu.resetter->Click();
    Step();  // the new scene is loaded at the end of this frame
    EXPECT_EQ(builds, 2);
    Step();  // and starts in the next
    EXPECT_TRUE(menu.meta->menuShown());
    EXPECT_FLOAT_EQ(Scale(), 0.00001f);
    EXPECT_EQ(Staff(), kSceneHeights);
    // The dropdowns are new objects and need the choice made again. The tuner preference is still
    // true in the store from the rounds above, hence 1.8 below.
    menu.clef->SetValue(1);
    menu.level->SetValue(5);
    menu.toggler->Click();
    EXPECT_EQ(Staff(), (Heights{10, 10, 10, 1, 1.8f}));
    EXPECT_EQ(menu.countdowns, 1) << "the new scene's own countdown";
}

// Runs the same four presses through both controls and compares the recorded states: close, open,
// close, open.
TEST_F(MetaGameControllerTest, TheMenuButtonAndTheTogglerDoExactlyTheSame) {
    struct State {
        bool shown, first;
        float scale;
        int countdowns;
        Heights staff;
        bool operator==(const State&) const = default;
    };
    // Loads the scene anew, so both runs begin alike. Each state is recorded before the clef
    // changes, and the clef switches between 0 and 1 after each press so that a control which laid
    // out the staff again on a later close would give a different staff.
    auto run = [&](const std::function<void()>& press) {
        std::vector<State> states;
        StartGame(5, 1, true);
        for (int i = 0; i < 4; ++i) {
            press();
            states.push_back({menu.meta->menuShown(), menu.meta->firstTime(), Scale(), menu.countdowns, Staff()});
            menu.clef->SetValue(i % 2);
        }
        return states;
    };
    const auto byButton = run([&] { PressMenu(); });
    // The extra step matches the one inside PressMenu, so both runs pass through the same number
    // of frames.
    const auto byToggler = run([&] {
        menu.toggler->Click();
        Step();
    });
    EXPECT_TRUE(byButton == byToggler);
    ASSERT_EQ(byButton.size(), 4u);
    EXPECT_FALSE(byButton[0].shown);
    EXPECT_TRUE(byButton[1].shown);
    EXPECT_FLOAT_EQ(byButton[1].scale, 0.0f);
    // Four presses close the menu twice, but only the first close starts the countdown.
    EXPECT_EQ(byButton[3].countdowns, 1);
}

TEST_F(MetaGameControllerTest, ClosingByAnyControlIsTheFirstClose) {
    StartGame(0, 1, false);
    // Neither button nor tap is involved here: the countdown and the layout hang on the first
    // close itself, whoever asks for it.
    menu.meta->ToggleMainMenu(false);
    EXPECT_EQ(menu.countdowns, 1);
    EXPECT_FALSE(menu.meta->firstTime());
    EXPECT_EQ(Staff(), (Heights{10, 1, 10, 10, 11}));
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
    menu.meta->ToggleMainMenu(true);
    EXPECT_FLOAT_EQ(Scale(), 0.00001f) << "the public switch keeps the almost-stopped scale";
    menu.meta->ToggleMainMenu(false);
    EXPECT_EQ(menu.countdowns, 1);
}

// Losing focus may open the menu but not close it. The first half loses focus on the start menu,
// where a plain toggle would shut it and use up the first close; the second half does so in a
// running race, which stops with scale 0 as if the player had opened the menu.
TEST_F(MetaGameControllerTest, LosingTheWindowFocusPausesARunningRaceOnly) {
    StartGame();
    input->LoseFocus();
    Step();
    EXPECT_TRUE(menu.meta->menuShown()) << "the menu stays open, not toggled shut";
    EXPECT_TRUE(menu.meta->firstTime());
    menu.toggler->Click();
    input->LoseFocus();
    Step();
    EXPECT_TRUE(menu.meta->menuShown());
    EXPECT_FLOAT_EQ(Scale(), 0.0f);
}

TEST_F(MetaGameControllerTest, QuitAsksTheEngineToStop) {
    StartGame();
    EXPECT_FALSE(engine.quitRequested());
    // The click only raises a request that the engine reports, so the test can carry on and read
    // it.
    menu.exit->Click();
    EXPECT_TRUE(engine.quitRequested());
}

TEST_F(MetaGameControllerTest, SetActivePanelShowsOnePageAndOutOfRangeHidesAll) {
    StartGame();
    struct Case {
        int index;
        std::array<bool, 3> active;
    };
    // Index 3 is the first one past the three pages. It and -1 have to hide the page left active
    // by the case before, not leave it standing.
    const Case cases[] = {{1, {false, true, false}}, {2, {false, false, true}}, {0, {true, false, false}},
                          {3, {false, false, false}}, {-1, {false, false, false}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        menu.pages->SetActivePanel(c.index);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(menu.panels[i]->activeSelf(), c.active[i]) << "page " << i;
    }
    // The menu opens on its first page every time it is shown.
    menu.pages->SetActivePanel(2);
    // The first click closes the menu with page 2 still chosen; the second opens it and has to
    // bring back page 0.
    menu.toggler->Click();
    menu.toggler->Click();
    EXPECT_TRUE(menu.panels[0]->activeSelf());
    EXPECT_FALSE(menu.panels[2]->activeSelf());
}

}  // namespace

namespace {

TEST_F(MetaGameControllerTest, TheStartMenuLetsGameTimeCreepWhileTheOpenedMenuStopsIt) {
    StartGame();
    // 100 frames of 0.02 s at scale 0.00001: 0.00002 s of game time, far from
    // any 0.02 s fixed step or timer, but not nothing.
    const double before = engine.time().timeAsDouble();
    Step(100, 0.02);
    const double crept = engine.time().timeAsDouble() - before;
    // The expected value is 0.00002 s and the tolerance 1e-9 s, wide enough for the rounding of
    // the float scale and far too narrow for a stopped clock to pass.
    EXPECT_NEAR(crept, 100 * 0.02 * 0.00001, 1e-9);

    menu.toggler->Click();
    menu.toggler->Click();  // opened by the player: scale 0
    const double paused = engine.time().timeAsDouble();
    Step(100, 0.02);
    // Exact equality is right here: frames scaled by 0 add nothing at all, so no rounding can
    // creep in.
    EXPECT_EQ(engine.time().timeAsDouble(), paused);
}

}  // namespace
