#pragma once
// The note drills: on each tick, when the level dropdown holds the drill's
// level, draw a note, write it on the staff (notehead and accidental signs by
// world height) and select the accepted set of the note that must sound.
//
// The drills are methods of the voice component; their work lives here, over
// a DrillTarget that names what a drill reads and writes, so that the same
// code serves the component and tests that build only a staff and controls.
#include <array>

#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/ui/Controls.h"
#include "game/GameRules.h"
#include "game/voice/NoteCatalogue.h"
#include "game/voice/StaffData.h"

namespace KartGame::KartSystems {

// Everything one drill tick reads and writes. Links may be missing in a
// broken scene: a missing level dropdown selects no level (no drill runs); any
// other link that the drill of the selected level needs ends its tick with a
// warning before anything is changed.
struct DrillTarget {
    // Read afresh at every tick.
    const engine::Dropdown* levelselector = nullptr;
    const engine::Dropdown* clefdropdown = nullptr;
    const engine::Dropdown* dropdown = nullptr;  // transposition J, semitones
    // C, CSHARP, D, ... B, in written note index order; custom drill only.
    std::array<const engine::Toggle*, kNoteCount> noteToggles{};
    int tuningnumber = 0;  // reference pitch - 440, Hz

    // Written.
    AcceptedSet* forwardvalues = nullptr;
    AcceptedSet* leftvalues = nullptr;
    AcceptedSet* rightvalues = nullptr;
    int* minimumvalue = nullptr;
    int* maximumvalue = nullptr;
    int* intunevalue = nullptr;
    engine::Transform* notehead = nullptr;
    engine::Transform* sharpsign = nullptr;
    engine::Transform* flatsign = nullptr;
    // The sounding note (1..12) of each set, 0 while a set names none; optional.
    int* forwardnote = nullptr;
    int* leftnote = nullptr;
    int* rightnote = nullptr;

    // Where each tick gets its fresh generator(s).
    engine::RandomSources* random = nullptr;
};

// Levels 0-3 (ChangeNote1, ChangeNote11, ChangeNote2, ChangeNote22).
void RunPoolDrill(int level, const DrillTarget& target);
// Level 4 (ChangeNote3).
void RunChromaticDrill(const DrillTarget& target);
// Level 5 (AutoPilotOff).
void RunSteeringDrill(const DrillTarget& target);
// Level 6 (ChangeNoteCustom).
void RunCustomDrill(const DrillTarget& target);

}  // namespace KartGame::KartSystems
