#pragma once
// Exact closest points between a segment and a triangle: how the collision
// world tests capsules and spheres (a segment of length 0) against mesh
// triangles, instead of running Bullet's GJK on every triangle under the
// shape. Private to engine/physics.
#include <glm/vec3.hpp>

namespace engine::physics_detail {

struct SegmentTriangleResult {
    float distanceSquared = 0;
    glm::vec3 onSegment{0.0f};
    glm::vec3 onTriangle{0.0f};
};

// Segment p-q (p == q is a point), triangle a-b-c (a degenerate triangle is
// treated as its edges).
SegmentTriangleResult ClosestSegmentTriangle(const glm::vec3& p, const glm::vec3& q, const glm::vec3& a,
                                             const glm::vec3& b, const glm::vec3& c);

}  // namespace engine::physics_detail
