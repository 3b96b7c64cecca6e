/*
 * Computes a kart's effective stats by passing each number through a list of modifiers.
 */
#include "game/kart/KartStats.h"

#include "game/kart/KartModifiers.h"

namespace KartGame::KartSystems {

void KartStats::GetModifiedStats(std::span<IKartModifier* const> modifiers, KartStats startingStats,
                                 KartStats& modifiedStats) {
    // The starting stats arrive by value, so the caller may pass the same object as start and
    // result.
    modifiedStats = startingStats;
    for (IKartModifier* m : modifiers) {
        if (!m) continue;
        KartStats& s = modifiedStats;
        // Each call sees the previous modifier's result, so one that multiplies by 1.5 and is
        // listed twice takes 10 to 15, then to 22.5.
        s.acceleration = m->ModifyAcceleration(s.acceleration);
        s.braking = m->ModifyBraking(s.braking);
        s.coastingDrag = m->ModifyCoastingDrag(s.coastingDrag);
        s.gravity = m->ModifyGravity(s.gravity);
        s.grip = m->ModifyGrip(s.grip);
        s.hopHeight = m->ModifyHopHeight(s.hopHeight);
        s.reverseAcceleration = m->ModifyReverseAcceleration(s.reverseAcceleration);
        s.reverseSpeed = m->ModifyReverseSpeed(s.reverseSpeed);
        s.topSpeed = m->ModifyTopSpeed(s.topSpeed);
        s.turnSpeed = m->ModifyTurnSpeed(s.turnSpeed);
        s.weight = m->ModifyWeight(s.weight);
    }
}

}  // namespace KartGame::KartSystems
