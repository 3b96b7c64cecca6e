#pragma once
// The weak-notes level (kWeakNotesLevel): the next note is drawn from the
// notes the player has met on the chosen staff, each as often as its weight
// says, so that the slow and the missed ones come back. The weights come from
// the note statistics (game/stats/WeakNotes.h); this drill only draws.
#include <optional>
#include <span>

#include "engine/core/Random.h"
#include "game/voice/NoteDrills.h"

namespace KartGame::KartSystems {

// What the level is called in the level list.
inline constexpr const char* kWeakNotesLevelName = "7: weak notes, the ones you find slowest come back";

// A note the drill may write, by written note index (0 C .. 11 B) and
// spelling (a black key as a flat or a sharp), and its weight as a whole
// number of tickets: a note with twice the tickets is drawn twice as often.
struct WeightedNote {
    int written = 0;
    bool flat = false;
    int tickets = 1;
    bool operator==(const WeightedNote&) const = default;
};

// Draws one ticket (one generator, one draw) from the pool; an empty pool is
// the seven white notes, one ticket each. Like the other drills it returns
// nothing off its level or with a staff link missing.
std::optional<DrillChange> RunWeakNoteDrill(const DrillInputs& in, std::span<const WeightedNote> pool,
                                            engine::RandomSources& random);

}  // namespace KartGame::KartSystems
