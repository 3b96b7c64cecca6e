#pragma once
// The menu of "SampleScene": the canvas and pages of MainUIController, the
// level, clef, transposition and laps dropdowns (each kept by its own
// SaveDropdownValue variant), the settings page of settingsmenu and the pause
// menu's buttons, all wired to MetaGameController.
//
// The builder makes only the menu. What the menu acts on belongs to other
// builders and comes in through MenuLinks; what it makes goes out through
// MenuControls, so that the scene wires the voice component, the track
// manager and the countdown to it in one place.
#include <array>
#include <functional>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Controls.h"
#include "game/GameRules.h"
#include "game/scenes/NoteInputMenu.h"
#include "game/ui/MainUIController.h"
#include "game/ui/MetaGameController.h"
#include "game/ui/settingsmenu.h"

namespace KartGame::KartSystems {
class KeyboardInput;
}

namespace game {

struct MenuLinks {
    // The staff objects the first close of the menu lays out (any may be missing).
    engine::GameObject* trebleclef = nullptr;
    engine::GameObject* bassclef = nullptr;
    engine::GameObject* directiontrebleclef = nullptr;
    engine::GameObject* directionbassclef = nullptr;
    engine::GameObject* tuningpanel = nullptr;
    // The in-race overlays, hidden while the menu is up.
    std::vector<engine::Canvas*> gamePlayCanvas;
    // Starts the countdown; called once, at the first close of the menu.
    std::function<void()> startCountdown;
};

struct MenuControls {
    KartGame::UI::MetaGameController* metaGame = nullptr;
    KartGame::UI::MainUIController* mainMenu = nullptr;
    settingsmenu* settings = nullptr;
    engine::Canvas* menuCanvas = nullptr;
    // Pages of mainMenu, in page order.
    engine::GameObject* mainPage = nullptr;
    engine::GameObject* settingsPage = nullptr;
    // On the settings page, in its reading order: opens the progress page (ProgressPage.h).
    engine::Button* openProgress = nullptr;

    // Level index 0-6, clef 0 treble / 1 bass, transposition 0-11 semitones,
    // laps: KartSystems::LapsOfOption (the track manager's `lapsdropdown`).
    engine::Dropdown* levelselector = nullptr;
    engine::Dropdown* clefdropdown = nullptr;
    engine::Dropdown* transposition = nullptr;
    engine::Dropdown* lapsdropdown = nullptr;
    // How the voice is heard: 0 "Classic", 1 "Precise" (kept under the key "listening").
    engine::Dropdown* listeningselector = nullptr;
    // The track (see TrackChoiceMenu.h): choosing one builds the scene afresh on it.
    engine::Dropdown* trackselector = nullptr;
    // Whether the ghost of the best lap races along (see GhostBuilder.h).
    engine::Toggle* ghostenabled = nullptr;
    NoteInputControls noteInput;

    // Shared with the voice component (see LinkVoiceControls).
    engine::InputField* tuning = nullptr;
    engine::InputField* frequency = nullptr;
    std::array<engine::Toggle*, 12> notes{};  // C .. B
    engine::Toggle* tunerenabled = nullptr;

    engine::InputField* displayname = nullptr;
    engine::Text* displaydname = nullptr;
    // The web board's list, one label per place, top first (filled by DisplayHighscores),
    // under its title.
    engine::Text* highscoreTitle = nullptr;
    std::vector<engine::Text*> highscoreFields;

    // The pause menu: close the menu (start or resume the race), restart, quit,
    // and the page buttons.
    engine::Button* resume = nullptr;
    engine::Button* restart = nullptr;
    engine::Button* quit = nullptr;
    engine::Button* openSettings = nullptr;
    engine::Button* backToMain = nullptr;
};

// Option texts, in index order.
extern const std::array<const char*, 8> kLevelOptions;
extern const std::array<const char*, 2> kClefOptions;
extern const std::array<const char*, 12> kTranspositionOptions;
extern const std::array<const char*, 2> kListeningOptions;
// Places of the web high-score board shown on the settings page.
inline constexpr int kHighscorePlaces = 5;

MenuControls BuildMenu(engine::Scene& scene, const MenuLinks& links);

// Makes the voice component read the menu's controls: the level, clef,
// transposition and listening dropdowns, the reference pitch and custom
// period fields and the twelve note toggles, so a value the settings page restores reaches the drills.
void LinkVoiceControls(const MenuControls& menu, KartGame::KartSystems::KeyboardInput& voice);

}  // namespace game
