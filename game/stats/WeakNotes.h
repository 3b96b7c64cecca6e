#pragma once
// How often the weak-notes level draws each note: a simple weight, not
// Leitner boxes. Boxes promote a card once per session and space sessions
// over days; a race is three minutes of notes every 3.5 s, and the player
// should feel the level answer within it. So each note met on the staff
// weighs what it has been costing the player: the mean, over its last
// kRecentShowings showings, of the seconds to its first right sound (a miss
// costs the whole period), plus kWeightFloorSeconds so that a note the player
// knows still comes back now and then. A note found in 0.5 s weighs 0.75, one
// that takes 2 s weighs 2.25: three times as often. Only the recent showings
// count, so a note the player has learnt loses its weight within ten showings.
#include <span>
#include <vector>

#include "game/GameRules.h"
#include "game/stats/NoteShowing.h"
#include "game/voice/StaffData.h"
#include "game/voice/WeakNoteDrill.h"

namespace KartGame::Stats {

inline constexpr int kRecentShowings = 10;
inline constexpr double kWeightFloorSeconds = 0.25;
inline constexpr int kTicketsPerSecond = 100;
// What a miss costs: the weak-notes level's period (a note shown that long and never found).
inline constexpr double kWeakNotesMissSeconds = KartSystems::kWhiteNotesPeriod;  // weights become whole tickets at this resolution

// The pool of the notes met on `staff` in `history` (oldest first, any staff),
// in pitch order; empty when none was met (the drill then draws the white
// notes). `missSeconds` is what a note that was never found costs.
std::vector<KartSystems::WeightedNote> WeakNotePool(std::span<const NoteShowing> history, KartSystems::Staff staff,
                                                    double missSeconds);

// "F#4" -> F# (6, sharp); "Bb2" -> 10, flat; nothing for a name that is not a written note.
std::optional<KartSystems::WeightedNote> WrittenNoteOf(const std::string& name);

}  // namespace KartGame::Stats
