/*
 * Holds the staff codes as constant tables and answers lookups on them. A clef value picks a
 * staff, the staff picks its chromatic lists, and a level picks its draw pools. Pool codes repeat
 * the literals of the level's lookup list, which is what lets FindCode turn a drawn code back into
 * a note index by exact equality.
 */
#include "game/voice/StaffData.h"

#include <algorithm>

#include "engine/core/Assert.h"

namespace KartGame::KartSystems {

namespace {

// Treble: C to B rising from 2.14 to 3.2.
const ChromaticLists kTreble{
    {2.14f, 214.0f, 2.32f, 232.0f, 2.47f, 2.65f, 265.0f, 2.8f, 280.0f, 3.01f, 301.0f, 3.2f},
    {2.14f, 232.0f, 2.32f, 247.0f, 2.47f, 2.65f, 280.0f, 2.8f, 301.0f, 3.01f, 320.0f, 3.2f},
};
// Differs from kTreble only in D and the signs written on it: D is 2.31, so D# and Db are both
// 231.
const ChromaticLists kTrebleLevel4{
    {2.14f, 214.0f, 2.31f, 231.0f, 2.47f, 2.65f, 265.0f, 2.8f, 280.0f, 3.01f, 301.0f, 3.2f},
    {2.14f, 231.0f, 2.31f, 247.0f, 2.47f, 2.65f, 280.0f, 2.8f, 301.0f, 3.01f, 320.0f, 3.2f},
};
// Bass: A and B sit below C (2.45, 2.59), C to G above them (2.71 .. 3.25).
const ChromaticLists kBass{
    {2.71f, 271.0f, 2.84f, 284.0f, 2.98f, 3.12f, 312.0f, 3.25f, 325.0f, 2.45f, 245.0f, 2.59f},
    {2.71f, 284.0f, 2.84f, 298.0f, 2.98f, 3.12f, 325.0f, 3.25f, 245.0f, 2.45f, 259.0f, 2.59f},
};

constexpr float kLevel0Treble[] = {2.14f, 2.32f, 2.47f, 2.65f, 2.8f};
constexpr float kLevel0Bass[] = {2.71f, 2.84f, 2.98f, 3.12f, 3.25f};
// In draw order: Bb, C, D, Eb, F. Each code must also stand in the flat list, or its lookup finds
// nothing.
constexpr float kLevel1Treble[] = {320.0f, 2.14f, 2.32f, 247.0f, 2.65f};
constexpr float kLevel1Bass[] = {259.0f, 2.71f, 2.84f, 298.0f, 3.12f};
constexpr float kLevel2Treble[] = {2.14f, 2.32f, 2.47f, 2.65f, 2.8f, 3.01f, 3.2f};
constexpr float kLevel2Bass[] = {2.71f, 2.84f, 2.98f, 3.12f, 3.25f, 2.45f, 2.59f};
constexpr float kLevel3Treble[] = {320.0f, 2.14f, 2.32f, 247.0f, 2.65f, 2.8f, 3.01f};
constexpr float kLevel3Bass[] = {259.0f, 2.71f, 2.84f, 298.0f, 3.12f, 3.25f, 2.45f};

// Indexed by level, so the order of the rows matters. The spans point at the arrays above and own
// nothing.
const std::array<LevelStaffData, 4> kLevels{{
    {kLevel0Treble, kLevel0Bass, LookupKind::Sharp, LogNames::Natural},
    {kLevel1Treble, kLevel1Bass, LookupKind::Flat, LogNames::Flat},
    {kLevel2Treble, kLevel2Bass, LookupKind::Sharp, LogNames::Sharp},
    {kLevel3Treble, kLevel3Bass, LookupKind::Flat, LogNames::Flat},
}};

}  // namespace

Staff StaffFromClef(int clefValue) { return clefValue == 1 ? Staff::Bass : Staff::Treble; }

const ChromaticLists& ChromaticListsFor(Staff staff, TrebleD trebleD) {
    if (staff == Staff::Bass) return kBass;
    return trebleD == TrebleD::Level4 ? kTrebleLevel4 : kTreble;
}

// Codes are either below 10 or 100 and above, so any threshold between the two
// kinds sorts them alike.
bool IsAccidental(float code) { return code >= kHiddenHeight; }

float NoteHeight(float code) { return IsAccidental(code) ? code / 100.0f : code; }

std::optional<int> FindCode(std::span<const float> list, float code) {
    // The list decides the note: on the treble staff 232 is index 3 (D#) in the sharp list but
    // index 1 (Db) in the flat one. A height that was computed rather than copied may miss by a
    // rounding error.
    auto it = std::find(list.begin(), list.end(), code);
    if (it == list.end()) return std::nullopt;
    return static_cast<int>(it - list.begin());
}

std::span<const float> LevelStaffData::LookupList(Staff staff) const {
    // Takes the standard treble D, so a pool for these levels must write D as 2.32, not 2.31.
    const ChromaticLists& lists = ChromaticListsFor(staff);
    return lookup == LookupKind::Sharp ? std::span<const float>(lists.sharp) : std::span<const float>(lists.flat);
}

const LevelStaffData& LevelData(int level) {
    NK_ASSERT(level >= 0 && level <= 3, "levels 0..3 have pools; 4 draws from the whole chromatic lists");
    return kLevels[static_cast<std::size_t>(level)];
}

}  // namespace KartGame::KartSystems
