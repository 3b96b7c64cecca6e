#pragma once
// The note drills: on each tick, when the level dropdown holds the drill's
// level, draw a note, say where it goes on the staff (notehead and accidental
// signs by world height) and select the accepted set of the note that must
// sound.
//
// A drill reads plain values (DrillInputs) and returns what changed
// (DrillChange); the voice component applies the change to its fields and
// staff objects. So the same code serves the component and tests that check
// the drills' answers without a scene.
#include <array>
#include <optional>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "game/GameRules.h"
#include "game/voice/NoteCatalogue.h"
#include "game/voice/StaffData.h"

namespace KartGame::KartSystems {

// What one drill tick reads, afresh at every tick. A control the scene did
// not link is empty: a missing level dropdown selects no level (no drill
// runs); any other link that the drill of the selected level needs ends its
// tick with a warning before anything is changed.
struct DrillInputs {
    std::optional<int> level;          // levelselector
    std::optional<int> clef;           // clefdropdown
    std::optional<int> transposition;  // dropdown: semitones J
    // The custom drill's toggles C, CSHARP, D, ... B, in written note index order.
    std::array<std::optional<bool>, kNoteCount> notesOn{};
    // Which staff objects the scene linked; the drills move all three.
    bool notehead = false;
    bool sharpsign = false;
    bool flatsign = false;
    int tuningnumber = 0;  // reference pitch - 440, Hz
};

enum class StaffPart { Notehead, Sharpsign, Flatsign };
// Moves a staff object to a world height, keeping x and z (MoveToHeight).
struct StaffMove {
    StaffPart part;
    float height;
    bool operator==(const StaffMove&) const = default;
};

struct TunerValues {
    int minimumvalue = 0;
    int maximumvalue = 0;
    int intunevalue = 0;
    bool operator==(const TunerValues&) const = default;
};

struct SteeringSets {
    AcceptedSet leftvalues;
    AcceptedSet rightvalues;
    int leftnote = 0;  // sounding note 1..12 of each set
    int rightnote = 0;
};

// What a tick that ran changed. Every tick replaces the forward set outright
// (nothing of the previous note survives; a tick that selects no note leaves
// it empty); the rest changes only where said.
struct DrillChange {
    AcceptedSet forwardvalues;
    int forwardnote = 0;                  // sounding note 1..12, 0 when the set names none
    std::optional<TunerValues> tuner;     // empty: the tuner keeps its values
    std::optional<SteeringSets> steering; // the steering level only
    std::vector<StaffMove> moves;         // in the order made
};

// Each returns nothing when the level dropdown does not hold its level or a
// link it needs is missing; `random` gives each tick its fresh generator(s).
// Levels 0-3 (ChangeNote1, ChangeNote11, ChangeNote2, ChangeNote22).
std::optional<DrillChange> RunPoolDrill(int level, const DrillInputs& in, engine::RandomSources& random);
// Level 4 (ChangeNote3).
std::optional<DrillChange> RunChromaticDrill(const DrillInputs& in, engine::RandomSources& random);
// Level 5 (AutoPilotOff).
// It draws nothing: the steering staff always writes F.
std::optional<DrillChange> RunSteeringDrill(const DrillInputs& in);
// Level 6 (ChangeNoteCustom).
std::optional<DrillChange> RunCustomDrill(const DrillInputs& in, engine::RandomSources& random);

// The staff objects a change moves; a part that is null is not moved.
struct StaffTransforms {
    engine::Transform* notehead = nullptr;
    engine::Transform* sharpsign = nullptr;
    engine::Transform* flatsign = nullptr;
};
void ApplyStaffMoves(const std::vector<StaffMove>& moves, const StaffTransforms& staff);

}  // namespace KartGame::KartSystems
