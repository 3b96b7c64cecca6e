#pragma once
// The eleven numbers that describe how a kart handles. Distances in world
// units, times in seconds, angles in degrees.
#include <span>

namespace KartGame::KartSystems {

class IKartModifier;

struct KartStats {
    float acceleration = 0;         // units/s^2 towards topSpeed, times the acceleration input
    float braking = 0;              // units/s^2 towards 0 while asking backwards and still moving forwards
    float coastingDrag = 0;         // units/s^2 towards 0 while the input is in the dead zone
    float gravity = 0;              // units/s^2 downwards while the capsule does not touch the ground
    float grip = 0;                 // units/s^2 by which sideways speed goes to 0 while grounded
    float hopHeight = 0;            // units/s added along the kart's up when it hops
    float reverseAcceleration = 0;  // units/s^2 towards reverseSpeed
    float reverseSpeed = 0;         // largest backward speed, units/s, positive
    float topSpeed = 0;             // largest forward speed, units/s
    float turnSpeed = 0;            // yaw rate at full steering, degrees/s
    float weight = 0;               // compared between two karts when they bump

    KartStats() = default;
    // All eleven fields set to defaultValue.
    explicit KartStats(float defaultValue)
        : acceleration(defaultValue),
          braking(defaultValue),
          coastingDrag(defaultValue),
          gravity(defaultValue),
          grip(defaultValue),
          hopHeight(defaultValue),
          reverseAcceleration(defaultValue),
          reverseSpeed(defaultValue),
          topSpeed(defaultValue),
          turnSpeed(defaultValue),
          weight(defaultValue) {}

    bool operator==(const KartStats&) const = default;

    // Folds the modifiers over startingStats in list order, index 0 first, each
    // stat on its own: [x2, +1] on 3 gives 7, [+1, x2] gives 8. Null entries
    // are skipped. Runs every fixed step, so it allocates nothing.
    static void GetModifiedStats(std::span<IKartModifier* const> modifiers, KartStats startingStats,
                                 KartStats& modifiedStats);
};

}  // namespace KartGame::KartSystems
