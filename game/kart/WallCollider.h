#pragma once
// A wall: a kart whose sweep runs into it keeps its speed along the wall and
// leaves with `bounciness` times the speed with which it went in. The same
// object carries the wall's collider. Floors, ramps and ceilings (contacts
// whose normal has a vertical part above 0.2) are not walls.
#include "engine/core/Component.h"
#include "game/kart/IKartCollider.h"

namespace KartGame::KartSystems {

class WallCollider : public engine::Component, public IKartCollider {
public:
    // Part of the speed into the wall that comes back out (0 = stops dead,
    // 1 = mirror). At least 0.1 is recommended: below it a kart grinding
    // along a wall keeps touching it.
    float bounciness = 0.1f;

    glm::vec3 ModifyVelocity(const IKartInfo& collidingKart, engine::RaycastHit collisionHit) const override;
};

}  // namespace KartGame::KartSystems
