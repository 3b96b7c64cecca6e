#pragma once
// The generated meshes, on the CPU: what the renderer uploads, and what tests
// can measure without a GPU.
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "engine/graphics/MeshRenderer.h"

namespace engine::render {

struct Vertex {
    glm::vec3 position;
    glm::vec3 normal;
};

struct CpuMesh {
    std::vector<Vertex> vertices;
    // Triangles, counter-clockwise seen from outside: cross(b - a, c - a)
    // points the way the face's normal does.
    std::vector<std::uint32_t> indices;
};

// Box, cylinder, sphere and plane of size 1 (the renderer scales them by
// MeshDesc::size, so one upload serves every object of a kind). `segments`
// around a cylinder or sphere (a sphere has 2/3 as many rings): 24 looks round
// up close; 12 is plenty for something a few dozen pixels across and costs a
// quarter of the triangles.
inline constexpr int kDetailedSegments = 24;
inline constexpr int kCoarseSegments = 12;
CpuMesh BuildUnitMesh(MeshDesc::Kind kind, int segments = kDetailedSegments);
// A ribbon along a closed polyline: a top face `width` wide at `height`
// (height 0: a road), and side faces from 0 to `height` at ±width/2 (width 0:
// a single two-sided wall). Fewer than two distinct points give an empty mesh.
CpuMesh BuildRibbon(const std::vector<glm::vec3>& path, float width, float height);
// Given triangles with a flat normal each; out-of-range indices and
// degenerate triangles are dropped.
CpuMesh BuildTriangles(const TriangleMesh& mesh);
// Any mesh at its full size, as it appears in the object's local space.
CpuMesh BuildMesh(const MeshDesc& desc);

}  // namespace engine::render
