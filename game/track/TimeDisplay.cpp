/*
 * Builds a label's text each frame by running a list of member functions, one per accepted option,
 * that append lines to one shared buffer. Lap and race times are read from the racer on each run,
 * best times from the track manager. Where the racer or manager a line depends on is missing, that
 * line is left out and the others still appear.
 */
#include "game/track/TimeDisplay.h"

#include <array>

#include "engine/core/Core.h"
#include "engine/math/Math.h"
#include "engine/ui/Controls.h"
#include "game/track/TimeFormat.h"
#include "game/track/TrackManager.h"

namespace KartGame::Track {

TimeDisplay::TimeDisplay() : decimalSeparator(UserDecimalSeparator()) { m_StringBuilder.reserve(kBufferCharacters); }

void TimeDisplay::Awake() {
    // Appends to the list, whereas RebindDisplayOptions clears it first; options bound before
    // wake-up would stay ahead of these.
    AppendOptions(initialDisplayOptions);
    // Overwrites a racer set through RebindRacer before wake-up.
    m_Racer = initialRacer.Resolve();
    if (initialRacer.target() && !m_Racer)
        engine::Log::Warning("TimeDisplay: initialRacer is linked to a component that does not implement IRacer");
}

void TimeDisplay::RebindDisplayOptions(const std::vector<DisplayOptions>& newDisplay) {
    m_DisplayCalls.clear();
    AppendOptions(newDisplay);
}

void TimeDisplay::AppendOptions(const std::vector<DisplayOptions>& options) {
    // Indexed by the option's number, so the order must match DisplayOptions: CurrentLap is 4 and
    // picks the fifth entry, DisplayCurrentLapTime.
    static constexpr std::array<DisplayCall, 9> calls = {
        &TimeDisplay::DisplayRaceTime,
        &TimeDisplay::DisplayAllLapTimes,
        &TimeDisplay::DisplayFinishedLapTimes,
        &TimeDisplay::DisplayFinishedAndCurrentLapTimes,
        &TimeDisplay::DisplayCurrentLapTime,
        &TimeDisplay::DisplaySessionBestLapTime,
        &TimeDisplay::DisplaySessionBestRaceTime,
        &TimeDisplay::DisplayHistoricalBestLapTime,
        &TimeDisplay::DisplayHistoricalBestRaceTime,
    };
    for (DisplayOptions option : options) {
        const int index = static_cast<int>(option);
        // An enum value set from outside can hold a number without a name; it is dropped here,
        // before it can index past the table, and the remaining options keep their order.
        if (index < 0 || index >= static_cast<int>(calls.size())) {
            engine::Log::Error("TimeDisplay: display option " + std::to_string(index) +
                               " is out of range (0-8) and is not shown");
            continue;
        }
        m_DisplayCalls.push_back(calls[index]);
    }
}

void TimeDisplay::Update() {
    Build();
    if (textComponent) textComponent->SetText(m_StringBuilder);
}

void TimeDisplay::Build() {
    m_StringBuilder.clear();  // keeps its capacity: no allocation in a steady frame
    for (DisplayCall call : m_DisplayCalls) (this->*call)();
}

void TimeDisplay::Line(const std::string& label, float seconds) {
    m_StringBuilder += label;
    // FormatTime returns an empty text for times that round to zero, such as 0.004, which leaves
    // the label alone on its line.
    m_StringBuilder += FormatTime(seconds, decimalSeparator);
    m_StringBuilder += '\n';
}

void TimeDisplay::BestLine(const char* label, float seconds) {
    // The track manager publishes -1 for a record still at its default time, so no line appears
    // until there is a best.
    if (engine::math::Approximately(seconds, -1.0f)) return;
    Line(label, seconds);
}

void TimeDisplay::DisplayRaceTime() {
    if (m_Racer) Line("Total: ", m_Racer->GetRaceTime());
}

void TimeDisplay::DisplayAllLapTimes() {
    if (!m_Racer || !trackManager) return;
    const auto& laps = m_Racer->GetLapTimes();
    // One line per lap of the race, driven or not: with a total of 3 and one finished lap of 61.2
    // s, lap 1 shows its time and laps 2 and 3 show dashes. The lap being driven counts as
    // unfinished, and laps beyond the total are not listed.
    for (int i = 1; i <= trackManager->raceLapTotal; ++i) {
        const std::string label = "Lap " + std::to_string(i) + ": ";
        if (i <= static_cast<int>(laps.size())) {
            Line(label, laps[i - 1]);
        } else {
            m_StringBuilder += label;
            m_StringBuilder += "--:--\n";
        }
    }
}

void TimeDisplay::DisplayFinishedLapTimes() {
    if (!m_Racer) return;
    const auto& laps = m_Racer->GetLapTimes();
    for (std::size_t i = 0; i < laps.size(); ++i) Line("Lap " + std::to_string(i + 1) + ": ", laps[i]);
}

void TimeDisplay::DisplayFinishedAndCurrentLapTimes() {
    if (!m_Racer) return;
    DisplayFinishedLapTimes();
    const float current = m_Racer->GetLapTime();
    // Zero means no time on this lap yet, before the first crossing or just after one.
    if (engine::math::Approximately(current, 0.0f)) return;
    // The running lap follows the stored ones: with two finished laps it is labelled "Lap 3".
    Line("Lap " + std::to_string(m_Racer->GetLapTimes().size() + 1) + ": ", current);
}

void TimeDisplay::DisplayCurrentLapTime() {
    if (!m_Racer) return;
    const float current = m_Racer->GetLapTime();
    if (!engine::math::Approximately(current, 0.0f)) Line("Current: ", current);
}

void TimeDisplay::DisplaySessionBestLapTime() {
    if (trackManager) BestLine("Session Best Lap: ", trackManager->SessionBestLap());
}
void TimeDisplay::DisplaySessionBestRaceTime() {
    if (trackManager) BestLine("Session Best Race: ", trackManager->SessionBestRace());
}
void TimeDisplay::DisplayHistoricalBestLapTime() {
    if (trackManager) BestLine("Best Lap Ever: ", trackManager->HistoricalBestLap());
}
void TimeDisplay::DisplayHistoricalBestRaceTime() {
    // This record belongs to one lap count: the track manager reloads it when the total changes
    // before the race stops, so the line can change or vanish mid-race.
    if (trackManager) BestLine("Best Race Ever: ", trackManager->HistoricalBestRace());
}

}  // namespace KartGame::Track
