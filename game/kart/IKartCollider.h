#pragma once
// An object that decides what happens to a kart's velocity when the kart's
// sweep runs into it (a wall bounces it, another kart pushes it away).
#include <glm/vec3.hpp>

#include "engine/physics/PhysicsWorld.h"

namespace KartGame::KartSystems {

class IKartInfo;

class IKartCollider {
public:
    virtual ~IKartCollider() = default;
    // The colliding kart's new velocity. Must not change the colliding kart;
    // the caller stores the result.
    virtual glm::vec3 ModifyVelocity(const IKartInfo& collidingKart, engine::RaycastHit collisionHit) const = 0;
};

}  // namespace KartGame::KartSystems
