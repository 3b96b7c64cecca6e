#pragma once
// What "SampleScene" shows over the race besides the staff: the race's
// times and the four best times (TimeDisplay labels), the tuner's read-out
// under the tuner panel, the microphone's status, and the web board's
// client and display.
#include <vector>

#include "engine/core/Scene.h"
#include "game/scenes/StaffBuilder.h"

namespace engine {
class Canvas;
class Text;
}  // namespace engine
namespace KartGame::Track {
class IRacer;
class TimeDisplay;
class TrackManager;
}  // namespace KartGame::Track
class DisplayHighscores;
class Highscores;

namespace game {

struct RaceHud {
    engine::Canvas* canvas = nullptr;  // an in-race overlay: hidden while the menu is up
    engine::Text* raceTimes = nullptr;
    KartGame::Track::TimeDisplay* raceTimesDisplay = nullptr;  // total, then every lap of the race
    engine::Text* bestTimes = nullptr;
    KartGame::Track::TimeDisplay* bestTimesDisplay = nullptr;  // session and all-time bests
    // "Finished!" and how to race again, shown when the race stops.
    engine::Text* raceOver = nullptr;
    // Under the race-over banner when a record of the race could not be saved.
    engine::Text* recordNotSaved = nullptr;
    // The heard pitch as a note and cents ("A4 −12¢"), shown while the tuner panel is.
    engine::Text* tunerreadout = nullptr;
    // Over the menu as well: hidden until the voice finds no microphone.
    engine::Canvas* statusCanvas = nullptr;
    engine::Text* microphonestatus = nullptr;
};

// `racer` and `trackManager` are what the time labels read.
RaceHud BuildRaceHud(engine::Scene& scene, const BuiltStaff& staff, KartGame::Track::TrackManager& trackManager,
                     engine::Component& racer);

struct HighscoreBoard {
    Highscores* client = nullptr;
    DisplayHighscores* display = nullptr;
};

// The web board's client and display on an always-active object of their
// own; `labels` are the places on the settings page under `title`, which
// says when the board is off.
HighscoreBoard BuildHighscoreBoard(engine::Scene& scene, engine::Text* title, const std::vector<engine::Text*>& labels);

}  // namespace game
