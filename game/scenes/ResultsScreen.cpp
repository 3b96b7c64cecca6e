#include "game/scenes/ResultsScreen.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "engine/core/GameObject.h"
#include "game/GameRules.h"
#include "game/scenes/StaffMark.h"
#include "game/stats/NoteFigures.h"
#include "game/stats/NoteStatsRecorder.h"
#include "game/track/IRacer.h"
#include "game/track/TimeFormat.h"
#include "game/track/TrackManager.h"
#include "game/ui/MetaGameController.h"

namespace game {

namespace {
constexpr float kTimesFontSize = 28;
constexpr float kLineHeight = 1.3f;  // of the font's size, with room to spare
}  // namespace

std::vector<engine::Chart::Point> NoteBars(const std::vector<KartGame::Stats::NoteShowing>& notes, float top) {
    std::vector<double> times;
    for (const auto& n : notes)
        if (n.foundAfter) times.push_back(*n.foundAfter);
    // Slow: half as long again as this race's median note, and a good half second at least.
    const double median = KartGame::Stats::Median(times).value_or(0);
    const double slow = std::max(median * 1.5, median + 0.5);
    std::vector<engine::Chart::Point> bars;
    for (const auto& n : notes) {
        engine::Chart::Point p;
        p.label = StaffMark::SpokenName(n.written);
        if (!n.foundAfter) {
            p.value = top;
            p.color = kChartMissed;
        } else {
            p.value = static_cast<float>(*n.foundAfter);
            p.color = *n.foundAfter >= slow ? kChartSlow : kChartQuick;
        }
        bars.push_back(std::move(p));
    }
    return bars;
}

void ResultsScreen::Start() {
    SetShown(false);
    if (again) again->onClick.AddListener([this] {
        if (menu) menu->ResetTask();
    });
    if (weak) weak->onClick.AddListener([this] {
        // The level is kept as the player's choice (its dropdown saves it), so the new race starts on it.
        if (level) level->SetValue(KartGame::KartSystems::kWeakNotesLevel);
        if (menu) menu->ResetTask();
    });
    if (toMenu) toMenu->onClick.AddListener([this] {
        Hide();
        if (menu) menu->HandleMenuButton();
    });
}

void ResultsScreen::Show() {
    const char point = KartGame::Track::UserDecimalSeparator();
    std::string text = "Finished!\n";
    if (racer) {
        const auto& laps = racer->GetLapTimes();
        for (std::size_t i = 0; i < laps.size(); ++i)
            text += "Lap " + std::to_string(i + 1) + ":  " + KartGame::Track::FormatTime(laps[i], point) + "\n";
        text += "Race:  " + KartGame::Track::FormatTime(racer->GetRaceTime(), point) + "\n";
    }
    if (track && track->HistoricalBestLap() >= 0)
        text += "Best lap ever:  " + KartGame::Track::FormatTime(track->HistoricalBestLap(), point) + "\n";
    if (track && track->HistoricalBestRace() >= 0)
        text += "Best race ever:  " + KartGame::Track::FormatTime(track->HistoricalBestRace(), point) + "\n";
    if (times) {
        // A long race's lines shrink to fit the box rather than run out of it.
        const auto lines = static_cast<float>(std::count(text.begin(), text.end(), '\n'));
        times->fontSize = std::min(kTimesFontSize, times->layout.size.y / (std::max(lines, 1.0f) * kLineHeight));
        times->text = text;
    }
    if (notes && recorder) {
        const auto& raceNotes = recorder->raceNotes();
        float longest = 1;
        for (const auto& n : raceNotes)
            if (n.foundAfter) longest = std::max(longest, static_cast<float>(*n.foundAfter));
        notes->top = std::min(std::ceil(longest), 5.0f);
        notes->gridStep = 1;
        notes->points = NoteBars(raceNotes, notes->top);
        int found = 0;
        for (const auto& n : raceNotes) found += n.foundAfter.has_value();
        if (notesTitle)
            notesTitle->text = "Your notes: " + std::to_string(found) + " of " + std::to_string(raceNotes.size()) +
                               " found; seconds to sound each (orange: slow, grey: not found)";
    }
    SetShown(true);
    m_Shown = true;
}

void ResultsScreen::Hide() {
    SetShown(false);
    m_Shown = false;
    m_SteppedAside = false;
}

// The canvas stays enabled from the start, empty and clear while hidden: the
// UI orders canvases when they first appear, and one that appeared only at
// the finish would go under the race's read-outs.
void ResultsScreen::SetShown(bool shown) {
    if (canvas) canvas->background = shown ? kBackground : engine::Color{0, 0, 0, 0};
    for (engine::Component* c : std::initializer_list<engine::Component*>{times, notesTitle, notes, again, weak, toMenu})
        if (c) c->SetEnabled(shown);
    for (engine::Canvas* c : raceCanvases)
        if (c) c->SetEnabled(!shown);

}

void ResultsScreen::Update() {
    if (!track) return;
    const bool running = track->IsRaceRunning();
    if (m_WasRunning && !running) Show();
    m_WasRunning = running;
    // The menu opened over the results (Escape) takes the screen; closing it brings them back.
    if (m_Shown && menu && canvas) {
        const bool aside = menu->menuShown();
        if (aside != m_SteppedAside) SetShown(!aside);
        m_SteppedAside = aside;
    }
}

namespace {

template <class T>
T& Control(engine::Scene& scene, engine::GameObject& parent, const char* name, engine::UiLayout layout) {
    auto& c = scene.CreateObject(name, &parent).AddComponent<T>();
    c.layout = layout;
    return c;
}

}  // namespace

ResultsScreen& BuildResultsScreen(engine::Scene& scene) {
    auto& object = scene.CreateObject("Results");
    auto& screen = object.AddComponent<ResultsScreen>();
    // Over the race's read-outs and the finish banner, under the menu's pages.
    screen.canvas = &object.AddComponent<engine::Canvas>();
    screen.canvas->sortOrder = 50;
    // Pixels from the screen's centre, as the menu's pages are: all of it inside 1280 x 720.
    screen.times = &Control<engine::Text>(scene, object, "Results Times", {{0.5f, 0.5f}, {-330, -205}, {520, 230}});
    screen.times->fontSize = kTimesFontSize;
    screen.notesTitle = &Control<engine::Text>(scene, object, "Results Notes Title", {{0.5f, 0.5f}, {0, -65}, {1180, 30}});
    screen.notesTitle->fontSize = 20;
    screen.notes = &Control<engine::Chart>(scene, object, "Results Notes", {{0.5f, 0.5f}, {0, 140}, {1180, 340}});
    screen.notes->fontSize = 17;
    screen.notes->emptyText = "no notes were shown in this race";
    screen.again = &Control<engine::Button>(scene, object, "Race Again", {{0.5f, 0.5f}, {330, -270}, {420, 50}});
    screen.again->label = "Race again";
    screen.weak = &Control<engine::Button>(scene, object, "Practise Weak Notes", {{0.5f, 0.5f}, {330, -208}, {420, 50}});
    screen.weak->label = "Practise my weak notes";
    screen.toMenu = &Control<engine::Button>(scene, object, "Results Menu", {{0.5f, 0.5f}, {330, -146}, {420, 50}});
    screen.toMenu->label = "Menu";
    return screen;
}

}  // namespace game
