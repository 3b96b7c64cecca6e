#pragma once
// One note as the player met it: what the staff showed and how long it took
// to sound it. The unit of the note statistics, in memory and on disk.
#include <cstdint>
#include <optional>
#include <string>

namespace KartGame::Stats {

struct NoteShowing {
    std::string written;   // as the staff shows it, with its octave: "E4", "F#4", "Bb2"
    int sounding = 0;      // MIDI pitch that must sound (written + transposition)
    std::string clef;      // "treble" or "bass"
    int level = 0;         // index of the level dropdown
    std::string input;     // how the note came: "classic" or "precise" (sung), "midi" or "keyboard"
    double shownUnix = 0;  // wall clock when it appeared, seconds since 1970
    // Game seconds from showing to the first right sound; empty when the note
    // changed before it was found.
    std::optional<double> foundAfter;
};

// What a race was, for the history: kept beside its notes.
struct RaceInfo {
    std::string track;
    int laps = 0;
    int level = 0;
    std::string clef;
    double startedUnix = 0;
};

// A note read back, with the race it belonged to.
struct StoredNote {
    std::int64_t race = 0;
    NoteShowing note;
};

}  // namespace KartGame::Stats
