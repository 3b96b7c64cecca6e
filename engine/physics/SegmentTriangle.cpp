/*
 * Finds the closest pair of points between a segment and a triangle by trying the places where the
 * minimum can lie. A segment crossing the face gives distance 0 and ends the search at once.
 * Otherwise both end points are projected onto the triangle, the segment is compared with the
 * three edges, and Consider keeps the best pair so far. A triangle with almost no area has no
 * usable normal, so only its edges are tried.
 */
#include "engine/physics/SegmentTriangle.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <glm/geometric.hpp>

namespace engine::physics_detail {

namespace {

constexpr float kEpsilon = 1e-12f;

// The point of triangle abc nearest to p (by the Voronoi regions of its
// vertices, edges and face).
glm::vec3 ClosestPointOnTriangle(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
    // Example with a=(0,0,0), b=(4,0,0), c=(0,4,0) and p=(2,-1,0): d1=8, d3=-8 and vc=-64, so the
    // edge ab answers with a + ab * 8/16 = (2,0,0).
    glm::vec3 ab = b - a, ac = c - a, ap = p - a;
    float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) return a;
    glm::vec3 bp = p - b;
    float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return b;
    float vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    glm::vec3 cp = p - c;
    float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return c;
    float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    float denom = va + vb + vc;
    // Written as a negated test so that a NaN also takes this exit.
    if (!(std::abs(denom) > kEpsilon)) return a;  // degenerate: the edges decide
    float v = vb / denom, w = vc / denom;
    return a + ab * v + ac * w;
}

// Closest points of segments p1-q1 and p2-q2.
void ClosestSegmentSegment(const glm::vec3& p1, const glm::vec3& q1, const glm::vec3& p2, const glm::vec3& q2,
                           glm::vec3& c1, glm::vec3& c2) {
    glm::vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    float s = 0, t = 0;
    if (a <= kEpsilon && e <= kEpsilon) {
        s = t = 0;
    } else if (a <= kEpsilon) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        float c = glm::dot(d1, r);
        if (e <= kEpsilon) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            float b = glm::dot(d1, d2);
            float denom = a * e - b * b;
            // Parallel segments have many closest pairs; s = 0 picks one, and t follows from it.
            s = denom > kEpsilon ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            // When t leaves the second segment it is pinned to that end, and s must be solved
            // again for the pinned point.
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    c1 = p1 + d1 * s;
    c2 = p2 + d2 * t;
}

void Consider(SegmentTriangleResult& best, const glm::vec3& onSegment, const glm::vec3& onTriangle) {
    glm::vec3 d = onSegment - onTriangle;
    float d2 = glm::dot(d, d);
    // Strictly less, so the first of equally near pairs stays.
    if (d2 < best.distanceSquared) best = {d2, onSegment, onTriangle};
}

}  // namespace

SegmentTriangleResult ClosestSegmentTriangle(const glm::vec3& p, const glm::vec3& q, const glm::vec3& a,
                                             const glm::vec3& b, const glm::vec3& c) {
    SegmentTriangleResult best;
    best.distanceSquared = std::numeric_limits<float>::infinity();
    // The segment through the face.
    glm::vec3 n = glm::cross(b - a, c - a);
    float n2 = glm::dot(n, n);
    if (n2 > kEpsilon) {
        float dp = glm::dot(p - a, n), dq = glm::dot(q - a, n);
        // The ends lie on opposite sides of the plane, or one touches it. With dp=3 and dq=-1 the
        // crossing is 3/4 of the way from p to q.
        if ((dp <= 0 && dq >= 0) || (dp >= 0 && dq <= 0)) {
            float span = dp - dq;
            glm::vec3 x = std::abs(span) > kEpsilon ? p + (q - p) * (dp / span) : p;
            glm::vec3 onFace = ClosestPointOnTriangle(x, a, b, c);
            glm::vec3 off = onFace - x;
            // A crossing outside the triangle falls through to the tests below.
            if (glm::dot(off, off) <= 1e-12f * std::max(1.0f, n2)) return {0.0f, x, onFace};
        }
        Consider(best, p, ClosestPointOnTriangle(p, a, b, c));
        Consider(best, q, ClosestPointOnTriangle(q, a, b, c));
    }
    // The segment against each edge.
    const glm::vec3* corners[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) {
        glm::vec3 onSegment, onEdge;
        ClosestSegmentSegment(p, q, *corners[i], *corners[(i + 1) % 3], onSegment, onEdge);
        Consider(best, onSegment, onEdge);
    }
    return best;
}

}  // namespace engine::physics_detail
