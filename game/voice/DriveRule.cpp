#include "game/voice/DriveRule.h"

namespace KartGame::KartSystems {

namespace {
constexpr float kForwardAcceleration = 1.0f;
constexpr float kReverseAcceleration = -1.0f;
// A steering note drives at half input and turns at three quarters of full
// input (IInput's ranges are -1 .. 1).
constexpr float kTurnAcceleration = 0.5f;
constexpr float kTurnSteering = 0.75f;
}  // namespace

DriveValues DriveFor(const NoteMatch& match, bool steeringLevel, bool reverseHeld) {
    DriveValues d;
    if (match.forward) d.acceleration = kForwardAcceleration;
    else d.acceleration = reverseHeld ? kReverseAcceleration : 0.0f;
    if (!steeringLevel) return d;
    d.steers = true;
    if (match.left) {
        d.acceleration = kTurnAcceleration;
        d.steering = -kTurnSteering;
    } else if (match.right) {
        d.acceleration = kTurnAcceleration;
        d.steering = kTurnSteering;
    }
    return d;
}

}  // namespace KartGame::KartSystems
