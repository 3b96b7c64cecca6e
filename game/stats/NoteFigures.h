#pragma once
// The figures a teacher reads from the notes: per written note and staff, how
// often it was shown and found, and the median seconds to sound it.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "game/stats/NoteShowing.h"

namespace KartGame::Stats {

struct NoteFigure {
    std::string written;  // "E4"
    std::string clef;     // "treble" / "bass"
    int shown = 0;
    int found = 0;
    std::optional<double> medianSeconds;  // of the found ones; empty when none was found
    double shareFound() const { return shown > 0 ? static_cast<double>(found) / shown : 0.0; }
};

// One figure per (clef, written note), ordered by clef, then by pitch from low to high.
std::vector<NoteFigure> FiguresOf(std::span<const StoredNote> notes);
// Slowest first: never found ahead of found, then the larger median; ties by name.
void SortSlowestFirst(std::vector<NoteFigure>& figures);

// The median of the values; the mean of the middle two for an even count.
std::optional<double> Median(std::vector<double> values);

// Median seconds to sound per race, oldest race first (races where nothing was found are left out).
struct RaceMedian {
    std::int64_t race = 0;
    double startedUnix = 0;  // of its first note
    double medianSeconds = 0;
};
std::vector<RaceMedian> MediansPerRace(std::span<const StoredNote> notes);

}  // namespace KartGame::Stats
