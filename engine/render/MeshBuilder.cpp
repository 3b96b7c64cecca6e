/*
 * Turns a mesh description into vertices and indices on the CPU. Box, cylinder, sphere and plane
 * are built at size 1 around the origin, while ribbons and free triangles come out at their own
 * size. BuildMesh picks the route and scales the unit shapes itself; a renderer can instead take
 * BuildUnitMesh once and scale by matrix. Faces that meet at a sharp edge have their own vertices,
 * since a vertex holds one normal.
 */
#include "engine/render/MeshBuilder.h"

#include <algorithm>
#include <cmath>

namespace engine::render {
namespace {

constexpr float kPi = 3.14159265358979f;

// Triangles wind counter-clockwise seen from the side their normal faces
// (cross(b - a, c - a) along the normal), so a renderer can cull back faces.
void Quad(CpuMesh& m, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 n) {
    auto base = static_cast<std::uint32_t>(m.vertices.size());
    for (glm::vec3 p : {a, b, c, d}) m.vertices.push_back({p, n});
    // The corners may be listed round either way: when their turn disagrees with n, both triangles
    // are reversed.
    const bool flip = glm::dot(glm::cross(b - a, c - a), n) < 0;
    static constexpr std::uint32_t kKeep[6] = {0, 1, 2, 0, 2, 3}, kFlip[6] = {0, 2, 1, 0, 3, 2};
    for (std::uint32_t i : flip ? kFlip : kKeep) m.indices.push_back(base + i);
}

CpuMesh Box() {
    CpuMesh m;
    const float h = 0.5f;
    for (int axis = 0; axis < 3; ++axis) {
        for (float s : {-1.0f, 1.0f}) {
            glm::vec3 n(0), u(0), v(0);
            n[axis] = s;
            u[(axis + 1) % 3] = h;
            v[(axis + 2) % 3] = h;
            // For axis 0 and s = 1 the centre is (0.5, 0, 0), with u along y and v along z: a unit
            // square at x = 0.5.
            glm::vec3 c = n * h;
            Quad(m, c - u - v, c + u - v, c + u + v, c - u + v, n);
        }
    }
    return m;
}

CpuMesh Plane() {
    CpuMesh m;
    Quad(m, {-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}, {0, 1, 0});
    return m;
}

CpuMesh Cylinder(int segments) {
    const auto n = static_cast<std::uint32_t>(segments);
    CpuMesh m;
    const float r = 0.5f, h = 0.5f;
    // Runs one step past the last segment, so the first column is repeated at the seam: 24
    // segments give 25 columns and 50 vertices.
    for (int i = 0; i <= segments; ++i) {
        float a = 2 * kPi * static_cast<float>(i) / segments;
        glm::vec3 n{std::cos(a), 0, std::sin(a)};
        m.vertices.push_back({n * r + glm::vec3(0, -h, 0), n});
        m.vertices.push_back({n * r + glm::vec3(0, h, 0), n});
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint32_t a = 2 * i;
        for (std::uint32_t k : {a, a + 1, a + 3, a, a + 3, a + 2}) m.indices.push_back(k);
    }
    for (float s : {-1.0f, 1.0f}) {
        // The caps need rim vertices of their own, because the side's normals point outwards and
        // these point up or down.
        auto centre = static_cast<std::uint32_t>(m.vertices.size());
        m.vertices.push_back({{0, s * h, 0}, {0, s, 0}});
        for (int i = 0; i <= segments; ++i) {
            float a = 2 * kPi * static_cast<float>(i) / segments;
            m.vertices.push_back({{r * std::cos(a), s * h, r * std::sin(a)}, {0, s, 0}});
        }
        // Seen from above, angles run clockwise: the top fan is wound the other way round.
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t p = centre + 1 + i, q = centre + 2 + i;
            for (std::uint32_t k : {centre, s > 0 ? q : p, s > 0 ? p : q}) m.indices.push_back(k);
        }
    }
    return m;
}

CpuMesh Sphere(int segments) {
    // 24 segments give 16 rings and 12 give 8; the least is 2, or nothing would lie between the
    // poles.
    const int rings = std::max(2, segments * 2 / 3);
    const auto n = static_cast<std::uint32_t>(segments);
    CpuMesh m;
    const float r = 0.5f;
    for (int ring = 0; ring <= rings; ++ring) {
        float polar = kPi * static_cast<float>(ring) / rings;
        for (int i = 0; i <= segments; ++i) {
            float a = 2 * kPi * static_cast<float>(i) / segments;
            glm::vec3 n{std::sin(polar) * std::cos(a), std::cos(polar), std::sin(polar) * std::sin(a)};
            m.vertices.push_back({n * r, n});
        }
    }
    // Each ring also repeats its first vertex, hence n + 1 to a row; b lies straight below a.
    const std::uint32_t row = n + 1;
    for (std::uint32_t ring = 0; ring < static_cast<std::uint32_t>(rings); ++ring)
        for (std::uint32_t i = 0; i < n; ++i) {
            std::uint32_t a = ring * row + i, b = a + row;
            for (std::uint32_t k : {a, b + 1, b, a, a + 1, b + 1}) m.indices.push_back(k);
        }
    return m;
}

}  // namespace

CpuMesh BuildUnitMesh(MeshDesc::Kind kind, int segments) {
    // Fewer than 3 segments enclose no volume, and 0 would be a divisor in the angles.
    segments = std::max(segments, 3);
    switch (kind) {
        case MeshDesc::Kind::Box: return Box();
        case MeshDesc::Kind::Cylinder: return Cylinder(segments);
        case MeshDesc::Kind::Sphere: return Sphere(segments);
        case MeshDesc::Kind::Plane: return Plane();
        case MeshDesc::Kind::Ribbon:
        case MeshDesc::Kind::Triangles: break;
    }
    return {};
}

CpuMesh BuildRibbon(const std::vector<glm::vec3>& input, float width, float height) {
    CpuMesh m;
    // Drop repeated points (the closing point may repeat the first): they have no direction.
    std::vector<glm::vec3> path;
    for (glm::vec3 p : input) {
        // Only x and z count, so a point straight above the last one is dropped too; the limit
        // 1e-10 is a squared distance, 0.00001 units.
        glm::vec2 d{p.x - (path.empty() ? 0 : path.back().x), p.z - (path.empty() ? 0 : path.back().z)};
        if (path.empty() || glm::dot(d, d) > 1e-10f) path.push_back(p);
    }
    while (path.size() > 1) {
        glm::vec2 d{path.back().x - path.front().x, path.back().z - path.front().z};
        if (glm::dot(d, d) > 1e-10f) break;
        path.pop_back();
    }
    const std::size_t n = path.size();
    if (n < 2 || (width <= 0 && height <= 0)) return m;

    // Side offset at each corner: along the bisector of the two edges, stretched
    // so that the band keeps its width across the corner (capped at 4x for
    // hairpins, where an exact mitre would shoot far out).
    auto edgeRight = [&](std::size_t i) {
        // The modulo closes the loop. The filtering above guarantees a flat length above zero,
        // which normalize needs.
        glm::vec3 d = path[(i + 1) % n] - path[i];
        glm::vec3 t = glm::normalize(glm::vec3(d.x, 0, d.z));
        return glm::vec3(t.z, 0, -t.x);  // cross(up, t) in a frame with +Y up
    };
    std::vector<glm::vec3> offset(n);
    for (std::size_t i = 0; i < n; ++i) {
        glm::vec3 prev = edgeRight((i + n - 1) % n), next = edgeRight(i);
        glm::vec3 bis = prev + next;
        // An exact reversal cancels to zero; a path of two points does this at both ends. The next
        // edge's side is used instead.
        if (glm::dot(bis, bis) < 1e-8f) bis = next;
        bis = glm::normalize(bis);
        // c is the cosine of half the turn: at a right angle it is 0.707, so the offset is 1.414
        // long and each edge stays half a width away.
        float c = std::max(glm::dot(bis, next), 0.25f);
        offset[i] = bis / c;
    }
    const float half = width * 0.5f;
    const glm::vec3 up{0, 1, 0};
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t j = (i + 1) % n;
        glm::vec3 li = path[i] - offset[i] * half, ri = path[i] + offset[i] * half;
        glm::vec3 lj = path[j] - offset[j] * half, rj = path[j] + offset[j] * half;
        glm::vec3 h = up * height;
        if (width > 0) Quad(m, li + h, lj + h, rj + h, ri + h, up);
        if (height > 0) {
            glm::vec3 side = edgeRight(i);
            Quad(m, ri, rj, rj + h, ri + h, side);  // outer face of the right side
            Quad(m, li, li + h, lj + h, lj, -side);  // outer face of the left side
            if (width <= 0) {
                // One wall: both faces at the same place, each lit from its own side.
                Quad(m, li, lj, lj + h, li + h, side);
                Quad(m, ri, ri + h, rj + h, rj, -side);
            }
        }
    }
    return m;
}

CpuMesh BuildTriangles(const TriangleMesh& in) {
    CpuMesh m;
    const std::size_t n = in.vertices.size();
    // Whole triples only: 7 indices give two triangles and the last index is ignored.
    for (std::size_t t = 0; t + 2 < in.indices.size(); t += 3) {
        const std::uint32_t i0 = in.indices[t], i1 = in.indices[t + 1], i2 = in.indices[t + 2];
        if (i0 >= n || i1 >= n || i2 >= n) continue;
        const glm::vec3 a = in.vertices[i0], b = in.vertices[i1], c = in.vertices[i2];
        const glm::vec3 cross = glm::cross(b - a, c - a);
        const float len = glm::length(cross);
        // Written as a negation so that a NaN length is dropped as well.
        if (!(len > 1e-12f)) continue;
        const glm::vec3 normal = cross / len;
        auto base = static_cast<std::uint32_t>(m.vertices.size());
        // Corners are copied rather than shared, so that each triangle keeps its flat normal.
        for (glm::vec3 p : {a, b, c}) m.vertices.push_back({p, normal});
        for (std::uint32_t k = 0; k < 3; ++k) m.indices.push_back(base + k);
    }
    return m;
}

CpuMesh BuildMesh(const MeshDesc& desc) {
    if (desc.kind == MeshDesc::Kind::Ribbon) return BuildRibbon(desc.path, desc.width, desc.height);
    if (desc.kind == MeshDesc::Kind::Triangles) return desc.triangles ? BuildTriangles(*desc.triangles) : CpuMesh{};
    CpuMesh m = BuildUnitMesh(desc.kind);
    glm::vec3 s = desc.size;
    // The plane lies at y = 0, so a y size would move no vertex; 1 keeps it out of the normal's
    // scale.
    if (desc.kind == MeshDesc::Kind::Plane) s.y = 1;
    for (auto& v : m.vertices) {
        v.position *= s;
        // Normals take the inverse scale, or a flattened sphere would shade like a round one.
        glm::vec3 n = v.normal / glm::max(glm::abs(s), glm::vec3(1e-6f)) * glm::sign(s + glm::vec3(1e-12f));
        // Size (2, 1, 1) takes a normal (0.6, 0.8, 0) to (0.3, 0.8, 0), which is no longer of
        // length 1.
        v.normal = glm::normalize(n);
    }
    return m;
}

}  // namespace engine::render
