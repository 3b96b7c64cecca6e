#include "game/kart/WallCollider.h"

#include <cmath>

#include "engine/math/Math.h"
#include "game/kart/IKartInfo.h"

namespace KartGame::KartSystems {

namespace m = engine::math;

glm::vec3 WallCollider::ModifyVelocity(const IKartInfo& collidingKart, engine::RaycastHit collisionHit) const {
    glm::vec3 v = collidingKart.Velocity();
    if (std::abs(glm::dot(collisionHit.normal, m::kUp)) > 0.2f) return v;
    if (collidingKart.IsGrounded()) v = m::ProjectOnPlane(v, collidingKart.CurrentGroundInfo().normal);
    // Only a velocity into the wall is turned back; one that already leaves
    // it would be sent back in.
    if (glm::dot(v, collisionHit.normal) >= 0) return v;
    return v - m::Project(v, collisionHit.normal) * (1 + bounciness);
}

}  // namespace KartGame::KartSystems
