// Closest points between a segment and a triangle, against answers worked
// out by hand for the triangle (0,0,0), (4,0,0), (0,0,4) in the plane y = 0.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>

#include "engine/physics/SegmentTriangle.h"

using engine::physics_detail::ClosestSegmentTriangle;

namespace {

TEST(SegmentTriangleTest, DistanceAndClosestPointsFromEveryRegion) {
    const glm::vec3 a(0, 0, 0), b(4, 0, 0), c(0, 0, 4);
    struct Case {
        const char* name;
        glm::vec3 p, q;
        float distance;
        glm::vec3 onTriangle;
    };
    const Case cases[] = {
        {"a point above the face", {1, 2, 1}, {1, 2, 1}, 2, {1, 0, 1}},
        {"a segment lying above the face", {0.5f, 1, 1}, {2, 1, 1}, 1, {0.5f, 0, 1}},
        {"a segment through the face", {1, 1, 1}, {1, -1, 1}, 0, {1, 0, 1}},
        {"a segment ending on the face", {1, 3, 1}, {1, 0, 1}, 0, {1, 0, 1}},
        {"beside edge ab, below the plane", {2, -1, -2}, {2, -1, -2}, std::sqrt(5.0f), {2, 0, 0}},
        {"past vertex b", {6, 0, 0}, {6, 0, 0}, 2, {4, 0, 0}},
        {"beyond the hypotenuse", {3, 0, 3}, {3, 0, 3}, std::sqrt(2.0f), {2, 0, 2}},
        {"crossing past the corner a", {-1, 0, -3}, {-3, 0, -1}, 2 * std::sqrt(2.0f), {0, 0, 0}},
        {"skew to edge ac, closest in the middles", {-1, 1, 2}, {-1, -1, 2}, 1, {0, 0, 2}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto r = ClosestSegmentTriangle(k.p, k.q, a, b, c);
        EXPECT_NEAR(std::sqrt(r.distanceSquared), k.distance, 1e-5f);
        EXPECT_NEAR(glm::length(r.onTriangle - k.onTriangle), 0.0f, 1e-5f);
        EXPECT_NEAR(glm::length(r.onSegment - r.onTriangle), k.distance, 1e-5f);
    }
}

TEST(SegmentTriangleTest, ADegenerateTriangleIsItsEdges) {
    // All three corners on the x axis: the nearest point is on the segment 0..4.
    auto r = ClosestSegmentTriangle({2, 3, 0}, {2, 3, 0}, {0, 0, 0}, {4, 0, 0}, {2, 0, 0});
    EXPECT_NEAR(std::sqrt(r.distanceSquared), 3.0f, 1e-5f);
}

}  // namespace
