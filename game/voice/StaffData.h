#pragma once
// Where the drills write notes on the staff, as data.
//
// A staff code is a float of one of two kinds:
//   - below 10: a natural, its notehead at that world height;
//   - 100 or more: an accidental written on the natural whose height is
//     code / 100 -- a sharp on the natural below it (treble C# = 214, on C at
//     2.14), a flat on the natural above it (treble Db = 232, on D at 2.32).
// Height 10 is outside the staff's view: a sign moved there is hidden.
//
// The chromatic lists give one code per written note index (0 = C .. 11 = B);
// black keys are sharps in the sharp list and flats in the flat list.
#include <array>
#include <optional>
#include <span>

#include "game/GameRules.h"
#include "game/voice/NoteCatalogue.h"

namespace KartGame::KartSystems {

enum class Staff { Treble, Bass };
// The clef dropdown's value: 1 is the bass staff, anything else the treble staff.
Staff StaffFromClef(int clefValue);

// Level 4 writes the treble D a hair lower (2.31) than every other drill
// (2.32); the two are kept apart so that each drill's codes stay its own.
enum class TrebleD { Standard, Level4 };

struct ChromaticLists {
    std::array<float, kNoteCount> sharp;
    std::array<float, kNoteCount> flat;
};
const ChromaticLists& ChromaticListsFor(Staff staff, TrebleD trebleD = TrebleD::Standard);

bool IsAccidental(float code);
// The height the notehead goes to for this code (the code itself, or code / 100).
float NoteHeight(float code);
// The first position of the code in the list, by exact float equality.
std::optional<int> FindCode(std::span<const float> list, float code);

// Levels 0-3 draw from a pool of their own and look the drawn code up in the
// sharp or the flat chromatic list of the staff.
enum class LookupKind { Sharp, Flat };
struct LevelStaffData {
    std::span<const float> trebleCodes;  // in draw order
    std::span<const float> bassCodes;
    LookupKind lookup;
    LogNames logNames;
    std::span<const float> Pool(Staff staff) const { return staff == Staff::Bass ? bassCodes : trebleCodes; }
    std::span<const float> LookupList(Staff staff) const;
};
// Level 0..3; asserts on anything else.
const LevelStaffData& LevelData(int level);

}  // namespace KartGame::KartSystems
