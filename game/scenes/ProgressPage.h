#pragma once
// The progress page, opened from the settings page: per written note, the
// median seconds to sound it (the bar) and the share of its showings found
// (under its name), for the last race, the last 7 days or all time; and
// below, the player's median seconds per race, race after race. Read from
// the statistics file when the page opens or the period changes, never per
// frame.
#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "engine/ui/Chart.h"
#include "engine/ui/Controls.h"
#include "game/stats/NoteShowing.h"

namespace game {

class ProgressPage : public engine::Component {
public:
    enum class Period { LastRace, SevenDays, AllTime };
    engine::Canvas* canvas = nullptr;
    engine::Text* title = nullptr;
    engine::Chart* perNote = nullptr;
    engine::Text* overTimeTitle = nullptr;
    engine::Chart* overTime = nullptr;
    engine::Button* lastRace = nullptr;
    engine::Button* sevenDays = nullptr;
    engine::Button* allTime = nullptr;
    engine::Button* back = nullptr;
    // Seconds since 1970 now; the system clock unless a test sets it.
    std::function<double()> wallClock;

    bool shown() const { return m_Shown; }
    void Open(Period period = Period::AllTime);
    void Close();
    // Fills the charts from these notes (oldest first), as Open does from the file.
    void Fill(const std::vector<KartGame::Stats::StoredNote>& notes, Period period, double now);

protected:
    void Start() override;

private:
    void SetShown(bool shown);
    bool m_Shown = false;
};

// `openButton` (on the settings page) opens the page.
ProgressPage& BuildProgressPage(engine::Scene& scene, engine::Button* openButton);

}  // namespace game
