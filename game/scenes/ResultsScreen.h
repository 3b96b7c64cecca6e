#pragma once
// The results at the finish, over the race: the lap times and the race time,
// the best lap and the best race ever, the notes of this race as a chart (a bar per note shown,
// its height the seconds to its first right sound; a note never found is a
// full grey bar, the slow ones stand out in orange), and three buttons: race
// again, practise my weak notes (the weak-notes level, then race again), and
// the menu. The buttons are UI buttons, so the keyboard (arrows or Tab, then
// Enter) and a controller (d-pad, then A) reach them as they reach the menu's.
// The screen steps aside while the menu is up.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "engine/ui/Chart.h"
#include "engine/ui/Controls.h"
#include "game/stats/NoteShowing.h"

namespace KartGame::Stats {
class NoteStatsRecorder;
}
namespace KartGame::Track {
class IRacer;
class TrackManager;
}
namespace KartGame::UI {
class MetaGameController;
}

namespace game {

// The colours of the note chart's bars.
inline constexpr engine::Color kChartQuick{0.35f, 0.65f, 0.95f, 1};
inline constexpr engine::Color kChartSlow{1.0f, 0.6f, 0.15f, 1};
inline constexpr engine::Color kChartMissed{0.6f, 0.6f, 0.62f, 1};

// A bar per note, in the order shown; `top` seconds is the axis's end (a miss reaches it).
std::vector<engine::Chart::Point> NoteBars(const std::vector<KartGame::Stats::NoteShowing>& notes, float top);

class ResultsScreen : public engine::Component {
public:
    // Scene links.
    KartGame::Track::TrackManager* track = nullptr;
    KartGame::Track::IRacer* racer = nullptr;
    KartGame::Stats::NoteStatsRecorder* recorder = nullptr;
    KartGame::UI::MetaGameController* menu = nullptr;
    engine::Dropdown* level = nullptr;
    // The race's read-outs (the staff's card, the finish banner, the lap
    // times..., and the demo's caption when there is one): switched off while
    // the results show, so that no text of theirs lies under the results'.
    std::vector<engine::Canvas*> raceCanvases;
    // Made by BuildResultsScreen.
    engine::Canvas* canvas = nullptr;
    engine::Text* times = nullptr;
    engine::Text* notesTitle = nullptr;
    engine::Chart* notes = nullptr;
    engine::Button* again = nullptr;
    engine::Button* weak = nullptr;
    engine::Button* toMenu = nullptr;

    bool shown() const { return m_Shown; }
    // Fills the screen from the race as it stands and shows it (the finish does this).
    void Show();

protected:
    void Start() override;
    void Update() override;

    static constexpr engine::Color kBackground{0.03f, 0.04f, 0.08f, 0.93f};

private:
    void Hide();
    void SetShown(bool shown);
    bool m_WasRunning = false;
    bool m_Shown = false;
    bool m_SteppedAside = false;
};

ResultsScreen& BuildResultsScreen(engine::Scene& scene);

}  // namespace game
