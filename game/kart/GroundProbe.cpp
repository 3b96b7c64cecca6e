// The ground probe: four rays down from a diamond of points on the kart, the
// nearest hit of each, and from them three flags and a ground normal.
#include <algorithm>
#include <limits>

#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "game/kart/KartMovement.h"

namespace KartGame::KartSystems {

namespace m = engine::math;

namespace {
constexpr float kNoHit = std::numeric_limits<float>::infinity();
}

bool KartMovement::GetNearestFromRaycast(const engine::Ray& ray, float rayDistance, engine::LayerMask layerMask,
                                         engine::QueryTriggerInteraction query, engine::RaycastHit& hit) {
    int count = world().RaycastAll(ray, m_RaycastHitBuffer, rayDistance, layerMask, query);
    hit = engine::RaycastHit{};
    hit.distance = kNoHit;
    bool hitCapsule = false;
    for (int i = 0; i < count; ++i) {
        const engine::RaycastHit& h = m_RaycastHitBuffer[i];
        if (h.collider == m_Capsule) {
            hitCapsule = true;
            continue;
        }
        if (h.distance < hit.distance) hit = h;  // of equally near hits the first wins
    }
    return count - (hitCapsule ? 1 : 0) > 0;
}

GroundInfo KartMovement::CheckForGround(float deltaTime, const glm::quat& rotationStream, const glm::vec3& offset) {
    const glm::vec3 shift = offset + m_Velocity * deltaTime;
    const glm::vec3 direction = rotationStream * glm::vec3(0, -1, 0);
    const float radius = m_Capsule->worldRadius();
    const float touching = radius + world().defaultContactOffset();
    const float grounded = touching + k_GroundToCapsuleOffsetDistance;
    // The upward speed is compared with a distance as it stands: a kart
    // rising fast looks further down.
    const float probeLength = std::max(radius + grounded, m_Velocity.y);

    // Front, right, left, rear.
    engine::Transform* origins[4] = {frontGroundRaycast, rightGroundRaycast, leftGroundRaycast, rearGroundRaycast};
    bool hitFlags[4];
    engine::RaycastHit hits[4];
    int count = 0;
    for (int i = 0; i < 4; ++i) {
        engine::Ray ray{origins[i]->position() + shift, direction};
        hitFlags[i] = GetNearestFromRaycast(ray, probeLength, groundLayers, engine::QueryTriggerInteraction::Ignore,
                                            hits[i]);
        if (!hitFlags[i]) {
            hits[i] = engine::RaycastHit{};
            hits[i].distance = kNoHit;
        }
        count += hitFlags[i] ? 1 : 0;
    }

    GroundInfo info;
    for (const engine::RaycastHit& h : hits) {
        info.isCapsuleTouching = info.isCapsuleTouching || h.distance <= touching;
        info.isGrounded = info.isGrounded || h.distance <= grounded;
    }
    info.isCloseToGround = count > 0;

    const glm::vec3 &F = hits[0].point, &R = hits[1].point, &L = hits[2].point, &B = hits[3].point;
    // Each cross product points up from the ground for the diamond's layout;
    // its length is twice the area of its triangle of hit points.
    auto frontMissed = [&] { return glm::cross(B - R, L - R); };
    auto rightMissed = [&] { return glm::cross(B - F, L - F); };
    auto leftMissed = [&] { return glm::cross(R - F, B - F); };
    auto rearMissed = [&] { return glm::cross(L - R, F - R); };
    switch (count) {
        case 0: info.normal = m::kUp; break;
        case 1:
            for (int i = 0; i < 4; ++i)
                if (hitFlags[i]) info.normal = hits[i].normal;
            break;
        case 2: info.normal = (hits[0].normal + hits[1].normal + hits[2].normal + hits[3].normal) * 0.5f; break;
        case 3:
            if (!hitFlags[0]) info.normal = frontMissed();
            else if (!hitFlags[1]) info.normal = rightMissed();
            else if (!hitFlags[2]) info.normal = leftMissed();
            else info.normal = rearMissed();
            break;
        default: info.normal = (frontMissed() + rightMissed() + leftMissed() + rearMissed()) * 0.25f; break;
    }

    // A kart whose velocity leaves the ground steeply (just after a hop) is
    // not grounded, though its capsule may still touch. The normal is used
    // as it is: with 3 or 4 hits its length scales the test.
    if (info.isGrounded && glm::dot(info.normal, m::Normalize(m_Velocity)) > k_VelocityNormalAirborneDot)
        info.isGrounded = false;
    return info;
}

}  // namespace KartGame::KartSystems
