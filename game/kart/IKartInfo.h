#pragma once
// The state of a kart as others read it (presentation, collisions, the race).
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "game/kart/GroundInfo.h"
#include "game/kart/KartStats.h"

namespace KartGame::KartSystems {

class IKartInfo {
public:
    virtual ~IKartInfo() = default;
    // The body's position at the start of the last normal step (not its live position).
    virtual glm::vec3 Position() const = 0;
    // The body's live rotation.
    virtual glm::quat Rotation() const = 0;
    // This step's stats after the modifiers.
    virtual const KartStats& CurrentStats() const = 0;
    // World units per second, world space.
    virtual glm::vec3 Velocity() const = 0;
    // The displacement given to the body in the last normal step.
    virtual glm::vec3 Movement() const = 0;
    // Forward speed in the driving frame of the live rotation; negative when reversing.
    virtual float LocalSpeed() const = 0;
    virtual bool IsGrounded() const = 0;
    virtual GroundInfo CurrentGroundInfo() const = 0;
};

}  // namespace KartGame::KartSystems
