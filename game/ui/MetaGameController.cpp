#include "game/ui/MetaGameController.h"

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "game/GameRules.h"
#include "game/ui/Preferences.h"

namespace KartGame::UI {
namespace {

// A staff object the scene did not link is left out of the layout.
void Place(engine::GameObject* object, float height) {
    if (object) KartSystems::MoveToHeight(object->transform(), height);
}

}  // namespace

void MetaGameController::Start() {
    auto bind = [this](engine::Button* button, void (MetaGameController::*task)()) {
        if (button) m_Listeners.emplace_back(button->onClick.AddListener([this, task] { (this->*task)(); }));
    };
    bind(menutoggler, &MetaGameController::TaskOnClick);
    bind(resetter, &MetaGameController::ResetTask);
    bind(exitButton, &MetaGameController::ExitTask);
}

void MetaGameController::Update() {
    const auto* input = engine().FindSystem<engine::Input>();
    if (!input) return;
    if (input->GetButtonDown(engine::InputButton::Menu)) {
        // On a page past the first (settings), the button goes back one page;
        // only the first page's closes the menu.
        if (m_ShowMainCanvas && mainMenu && mainMenu->gameObject().activeInHierarchy() && mainMenu->BackToFirstPanel())
            return;
        HandleMenuButton();
    } else if (input->focusLostThisFrame() && !m_ShowMainCanvas) {
        // Another window came to the front in the middle of the race: pause it.
        HandleMenuButton();
    }
}

void MetaGameController::ToggleMainMenu(bool show) {
    if (show == m_ShowMainCanvas) return;
    _ToggleMainMenu(show);
}

void MetaGameController::_ToggleMainMenu(bool show) {
    engine::Time& clock = engine().time();
    if (show) {
        clock.SetTimeScale(k_StartMenuTimeScale);
        if (mainMenu) mainMenu->gameObject().SetActive(true);
        for (engine::Canvas* canvas : gamePlayCanvas)
            if (canvas) canvas->gameObject().SetActive(false);
    } else {
        clock.SetTimeScale(1);
        if (mainMenu) mainMenu->gameObject().SetActive(false);
        for (engine::Canvas* canvas : gamePlayCanvas)
            if (canvas) canvas->gameObject().SetActive(true);
    }
    m_ShowMainCanvas = show;
    // The first close is the player's "go", whichever control closed the menu.
    if (!show && m_FirstTime) FirstClose();
}

void MetaGameController::HandleMenuButton() {
    _ToggleMainMenu(!m_ShowMainCanvas);
    engine().time().SetTimeScale(m_ShowMainCanvas ? k_PausedTimeScale : 1.0f);
}

void MetaGameController::FirstClose() {
    m_FirstTime = false;
    raceCountdownTrigger.Invoke();
    LayOutStaff();
}

void MetaGameController::LayOutStaff() {
    const int clef = clefdropdown ? clefdropdown->value() : -1;
    const bool steering = isitlevelfour && isitlevelfour->value() == KartSystems::kSteeringLevel;
    struct Row {
        float treble, bass, directionTreble, directionBass;
    };
    auto place = [this](const Row& r) {
        Place(trebleclef, r.treble);
        Place(bassclef, r.bass);
        Place(directiontrebleclef, r.directionTreble);
        Place(directionbassclef, r.directionBass);
    };
    constexpr float H = KartSystems::kHiddenHeight;
    constexpr float T = KartSystems::kTrebleStaffShownHeight;
    constexpr float B = KartSystems::kBassStaffShownHeight;
    if (clef == 0 || clef == 1) {
        if (!steering) place(clef == 0 ? Row{T, H, H, H} : Row{H, B, H, H});
        else place(clef == 0 ? Row{H, H, T, H} : Row{H, H, H, B});
    }
    // Whatever the staff, the tuner panel follows the player's preference.
    const bool tuner = Preferences::Of(*this).Get(PrefName17);
    Place(tuningpanel, tuner ? KartSystems::kTunerPanelShownHeight : KartSystems::kTunerPanelHiddenHeight);
}

void MetaGameController::ResetTask() { engine().LoadScene(restartScene); }

void MetaGameController::ExitTask() { engine().Quit(); }

}  // namespace KartGame::UI
