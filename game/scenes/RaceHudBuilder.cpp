#include "game/scenes/RaceHudBuilder.h"

#include "engine/core/Core.h"
#include "engine/ui/Controls.h"
#include "game/track/DisplayHighscores.h"
#include "game/track/Highscores.h"
#include "game/track/TimeDisplay.h"
#include "game/track/TrackManager.h"
#include "game/track/WebBoard.h"
#include "engine/platform/HttpClient.h"
#include "game/voice/Listening.h"
#include "game/voice/StaffData.h"

namespace game {

using Option = KartGame::Track::TimeDisplay::DisplayOptions;

namespace {

// Shows `shown` only while `watched` is in the staff camera's view (a staff
// object is hidden by standing at height 10 or above).
class ShowWhileInStaffView : public engine::Component {
public:
    engine::GameObject* watched = nullptr;
    engine::GameObject* shown = nullptr;

protected:
    void LateUpdate() override {
        if (!watched || !shown) return;
        const bool inView = watched->transform().position().y < KartGame::KartSystems::kHiddenHeight;
        if (shown->activeSelf() != inView) shown->SetActive(inView);
    }
};

// Shows `shown` once a race that ran has stopped: the player is told the race
// is over and how to race again (the track manager has no event for it).
class ShowWhenRaceOver : public engine::Component {
public:
    KartGame::Track::TrackManager* manager = nullptr;
    engine::GameObject* shown = nullptr;
    // Shown with it when the race's record could not be saved: the player
    // would otherwise believe it kept.
    engine::GameObject* recordNotSaved = nullptr;

protected:
    void LateUpdate() override {
        if (!manager || !shown) return;
        const bool running = manager->IsRaceRunning();
        if (m_WasRunning && !running) {
            shown->SetActive(true);
            if (recordNotSaved) recordNotSaved->SetActive(manager->LastSaveFailure().has_value());
        }
        m_WasRunning = running;
    }

private:
    bool m_WasRunning = false;
};

// While the web board is off (not set in services.json, or a run without
// the network) its places would say "Fetching..." for ever: the title says
// the board is off instead and the places are hidden.
class ShowWebBoardState : public engine::Component {
public:
    Highscores* client = nullptr;
    engine::Text* title = nullptr;
    std::vector<engine::Text*> places;

protected:
    void Start() override {
        if (!client || !title) return;
        const bool on = KartGame::Track::WebBoardFor(*this, client->webBoard).configured() && engine::HttpOf(*this);
        if (on) return;
        title->SetText(std::string("Web high scores: ") + KartGame::Track::kBoardOff);
        for (engine::Text* place : places)
            if (place) place->gameObject().SetActive(false);
    }
};

engine::Text& Label(engine::Scene& scene, engine::GameObject& parent, const char* name, engine::UiLayout layout,
                    float fontSize) {
    auto& text = scene.CreateObject(name, &parent).AddComponent<engine::Text>();
    text.layout = layout;
    text.fontSize = fontSize;
    return text;
}

KartGame::Track::TimeDisplay& Times(engine::Text& label, KartGame::Track::TrackManager& manager,
                                    engine::Component& racer, std::vector<Option> options) {
    auto& display = label.gameObject().AddComponent<KartGame::Track::TimeDisplay>();
    display.initialDisplayOptions = std::move(options);
    display.trackManager = &manager;
    display.textComponent = &label;
    display.initialRacer.Set(&racer);
    return display;
}

}  // namespace

RaceHud BuildRaceHud(engine::Scene& scene, const BuiltStaff& staff, KartGame::Track::TrackManager& trackManager,
                     engine::Component& racer) {
    RaceHud hud;
    auto& canvasObject = scene.CreateObject("Race Canvas");
    hud.canvas = &canvasObject.AddComponent<engine::Canvas>();

    // Top right, out of the staff's corner: the race, then the bests.
    hud.raceTimes = &Label(scene, canvasObject, "Race Times", {{1, 0}, {-170, 110}, {300, 190}}, 24);
    hud.raceTimesDisplay = &Times(*hud.raceTimes, trackManager, racer, {Option::Race, Option::CurrentLap, Option::AllLaps});
    hud.bestTimes = &Label(scene, canvasObject, "Best Times", {{1, 0}, {-170, 290}, {300, 110}}, 18);
    hud.bestTimesDisplay = &Times(*hud.bestTimes, trackManager, racer,
                                  {Option::SessionBestLap, Option::SessionBestRace, Option::HistoricalBestLap,
                                   Option::HistoricalBestRace});

    // Inside the staff's card under the tuner's bar, centred on it (the staff
    // camera is centred on the panel), placed by fractions of the screen so
    // it follows the card at any size.
    const float cardTop = 1 - (kStaffViewport.y + kStaffViewport.w);
    const float fromTop = (kStaffCameraY + kStaffCameraHalfHeight - kTunerReadoutY) / (2 * kStaffCameraHalfHeight);
    const glm::vec2 inTheCard{kStaffViewport.x + kStaffViewport.z * 0.5f, cardTop + fromTop * kStaffViewport.w};
    hud.tunerreadout = &Label(scene, canvasObject, "tunerreadout", {inTheCard, {0, 0}, {200, 30}}, 22);
    hud.tunerreadout->alignment = engine::Text::Alignment::Centre;
    hud.tunerreadout->color = {0.06f, 0.06f, 0.07f, 1};  // the staff's ink, on its paper
    hud.tunerreadout->text = KartGame::KartSystems::TunerReadout(0, 0);
    auto& follow = canvasObject.AddComponent<ShowWhileInStaffView>();
    follow.watched = staff.tuningpanel;
    follow.shown = &hud.tunerreadout->gameObject();

    // One dark panel under the banner and its lines (narrow enough to stay
    // clear of the staff card), so that they read over
    // the road's dashes and the finish line whatever the camera sees.
    const engine::Color panel{0.03f, 0.05f, 0.1f, 0.8f};
    hud.raceOver = &Label(scene, canvasObject, "Race Over", {{0.5f, 0.5f}, {0, -60}, {560, 100}}, 64);
    hud.raceOver->text = "Finished!";
    hud.raceOver->alignment = engine::Text::Alignment::Centre;
    hud.raceOver->color = {1.0f, 0.85f, 0.1f, 1};
    hud.raceOver->background = panel;
    auto& hint = Label(scene, hud.raceOver->gameObject(), "Race Over Hint", {{0.5f, 0.5f}, {0, 10}, {560, 40}}, 24);
    hint.text = "Escape, then Restart to race again";
    hint.alignment = engine::Text::Alignment::Centre;
    hint.background = panel;
    hud.recordNotSaved =
        &Label(scene, hud.raceOver->gameObject(), "Record Not Saved", {{0.5f, 0.5f}, {0, 50}, {560, 40}}, 24);
    hud.recordNotSaved->text = "The new record could not be saved: see the log";
    hud.recordNotSaved->alignment = engine::Text::Alignment::Centre;
    hud.recordNotSaved->color = {1.0f, 0.35f, 0.3f, 1};
    hud.recordNotSaved->background = panel;
    hud.recordNotSaved->gameObject().SetActive(false);
    hud.raceOver->gameObject().SetActive(false);
    auto& over = canvasObject.AddComponent<ShowWhenRaceOver>();
    over.manager = &trackManager;
    over.shown = &hud.raceOver->gameObject();
    over.recordNotSaved = &hud.recordNotSaved->gameObject();

    // Over the menu too, at the bottom where the menu has nothing: the player
    // must see why singing does nothing before the race starts.
    auto& statusObject = scene.CreateObject("Status Canvas");
    hud.statusCanvas = &statusObject.AddComponent<engine::Canvas>();
    hud.statusCanvas->sortOrder = 20;
    hud.microphonestatus = &Label(scene, statusObject, "microphonestatus", {{0.5f, 1}, {0, -34}, {1240, 56}}, 19);
    hud.microphonestatus->alignment = engine::Text::Alignment::Centre;
    hud.microphonestatus->color = {1.0f, 0.85f, 0.2f, 1};
    hud.microphonestatus->gameObject().SetActive(false);
    return hud;
}

HighscoreBoard BuildHighscoreBoard(engine::Scene& scene, engine::Text* title, const std::vector<engine::Text*>& labels) {
    HighscoreBoard board;
    auto& object = scene.CreateObject("Highscores");
    board.client = &object.AddComponent<Highscores>();
    board.display = &object.AddComponent<DisplayHighscores>();
    board.display->highscoreFields = labels;
    auto& state = object.AddComponent<ShowWebBoardState>();
    state.client = board.client;
    state.title = title;
    state.places = labels;
    return board;
}

}  // namespace game
