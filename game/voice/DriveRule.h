#pragma once
// The one rule from a heard note to the kart's drive: whatever hears the note
// (the classic or the precise pitch check, and any later note input) says
// which accepted sets it matched, and this decides acceleration and steering.
namespace KartGame::KartSystems {

// Which sets of the note on screen the heard note matched at one check.
struct NoteMatch {
    bool forward = false;
    bool left = false;   // counted on the steering level only
    bool right = false;  // counted on the steering level only
};

struct DriveValues {
    float acceleration = 0;  // -1 .. 1
    float steering = 0;      // -1 (left) .. 1 (right)
    // False off the steering level: the notes do not steer there, and the
    // steering keeps its last value (±0.75 after a change of level mid-note).
    bool steers = false;
};

// Full speed for the forward note, reverse while the down arrow is held and
// nothing matched. On the steering level a steering note wins over the
// forward note: half speed, a three-quarter turn to its side; no steering note,
// straight on.
DriveValues DriveFor(const NoteMatch& match, bool steeringLevel, bool reverseHeld);

}  // namespace KartGame::KartSystems
