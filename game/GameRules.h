#pragma once
// The game's rules that several parts read: which level steers, how the laps
// dropdown counts, and the world heights the staff is laid out at. One place,
// so that the voice, the drills, the track, the menus and the command line
// cannot drift apart. Header only, over the engine's Transform alone, so any
// game folder and app/ can include it without a new link dependency.
#include <glm/vec3.hpp>

#include "engine/core/Transform.h"

namespace KartGame::KartSystems {

// ---- Levels: the index of the level dropdown ----
// 0-3 draw from a pool each (ChangeNote1, ChangeNote11, ChangeNote2,
// ChangeNote22), then these three.
inline constexpr int kChromaticLevel = 4;  // ChangeNote3
inline constexpr int kSteeringLevel = 5;   // AutoPilotOff: notes steer, nothing auto-steers
inline constexpr int kCustomLevel = 6;     // ChangeNoteCustom
// Ours, after those seven: the notes the player finds slowest come back more often.
inline constexpr int kWeakNotesLevel = 7;  // ChangeNoteWeak
// Seconds between two notes of level 2 (the white notes, ChangeNote2); the
// weak-notes level keeps it, so that its times compare with the level most
// of its notes come from.
inline constexpr float kWhiteNotesPeriod = 3.5f;

// ---- Laps ----
// The laps dropdown offers 1 .. kMaxLaps laps; the command line takes the same range.
inline constexpr int kMaxLaps = 5;
// Option i of the laps dropdown is i + 1 laps: the first option is one lap.
constexpr int LapsOfOption(int option) { return option + 1; }
constexpr int OptionOfLaps(int laps) { return laps - 1; }

// ---- Staff heights (world y) ----
// The staff camera looks along z and sees only a band of heights, so an
// object's height alone decides whether it is on the staff.
inline constexpr float kTrebleStaffShownHeight = 1.16f;
inline constexpr float kBassStaffShownHeight = 1.0f;
inline constexpr float kTunerPanelShownHeight = 1.8f;
// Out of the staff camera's view: where hidden notes, signs and staves wait.
// The drills' codes of accidentals start here too (StaffData.h).
inline constexpr float kHiddenHeight = 10.0f;
// The tuner panel hides at its own height, also out of view.
inline constexpr float kTunerPanelHiddenHeight = 11.0f;

// Sets the vertical coordinate of the object's world position, keeping x and z.
inline void MoveToHeight(engine::Transform& object, float height) {
    const glm::vec3 p = object.position();
    object.SetPosition({p.x, height, p.z});
}

}  // namespace KartGame::KartSystems
