#pragma once
// The menu that overlays the race: shows and hides it and the in-race
// canvases, stops and resumes game time, restarts the race by reloading the
// scene and quits the game.
//
// The scene opens with the menu shown and game time at 0.00001 (per-frame work
// and next-frame routines run, timers and fixed steps practically never). The
// first time the menu closes, whichever control closes it, the countdown is
// triggered and the staff is laid out for the chosen clef and level; later
// opens stop time completely (scale 0) and later closes lay nothing out again,
// until a restart builds the scene afresh.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Controls.h"
#include "game/ui/MainUIController.h"
#include "game/ui/PreferenceKeys.h"

namespace KartGame::UI {

class MetaGameController : public engine::Component {
public:
    static constexpr const FlagPreference& PrefName17 = PreferenceKeys::tunerenabled;

    // Game time scale while the menu shown at scene start is up, and while the
    // menu opened by the player is up.
    static constexpr float k_StartMenuTimeScale = 0.00001f;
    static constexpr float k_PausedTimeScale = 0.0f;

    engine::Button* resetter = nullptr;     // restart
    engine::Button* menutoggler = nullptr;  // show or hide the menu
    engine::Button* exitButton = nullptr;   // quit

    // The staves of the ordinary levels and of the steering level, and the tuner display.
    engine::GameObject* bassclef = nullptr;
    engine::GameObject* trebleclef = nullptr;
    engine::GameObject* directionbassclef = nullptr;
    engine::GameObject* directiontrebleclef = nullptr;
    engine::GameObject* tuningpanel = nullptr;

    // 0 treble, 1 bass.
    engine::Dropdown* clefdropdown = nullptr;
    // The level; KartSystems::kSteeringLevel lays out the steering staves.
    engine::Dropdown* isitlevelfour = nullptr;

    MainUIController* mainMenu = nullptr;
    // Starts the countdown sequence; the scene binds it to the countdown's trigger.
    engine::SceneEvent raceCountdownTrigger;
    // The in-race overlays, hidden while the menu is up.
    std::vector<engine::Canvas*> gamePlayCanvas;
    // What a restart loads.
    std::string restartScene = "SampleScene";

    // Shows or hides the menu; nothing when it already is so.
    void ToggleMainMenu(bool show);
    // The "Menu" button's action: flips the menu; a menu opened this way stops time.
    void HandleMenuButton();
    void TaskOnClick() { HandleMenuButton(); }
    void ResetTask();
    void ExitTask();

    bool menuShown() const { return m_ShowMainCanvas; }
    // The menu has not been closed yet in this scene.
    bool firstTime() const { return m_FirstTime; }

protected:
    void OnEnable() override { _ToggleMainMenu(m_ShowMainCanvas); }
    void Start() override;
    void Update() override;

private:
    void _ToggleMainMenu(bool show);
    void FirstClose();
    void LayOutStaff();

    bool m_ShowMainCanvas = true;
    bool m_FirstTime = true;
    std::vector<engine::ScopedConnection> m_Listeners;
};

}  // namespace KartGame::UI
