#pragma once
// The shapes a track is made of, computed from its data without a scene:
// the centre line with its rounded corners, and the triangle meshes of the
// road, the kerbs, the markings, the walls and the ground.
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Result.h"
#include "engine/graphics/MeshRenderer.h"
#include "game/scenes/TrackData.h"

namespace game {

// Thickness of a wall across, world units: thick enough that a sphere sweep
// at top speed cannot start on the far side of it.
inline constexpr float kWallThickness = 0.6f;
// Spacing of the centre line's samples, world units (at most; the loop is
// cut into equal pieces).
inline constexpr float kSampleSpacing = 1.5f;
// The ground lies this far below height 0, so that it never shows through the road.
inline constexpr float kGroundDepth = 0.05f;

// The closed centre line, resampled at equal spacing; sample 0 is point 0
// (the start/finish line). Distances run along it in the driving direction.
class CentreLine {
public:
    CentreLine() = default;
    explicit CentreLine(std::vector<glm::vec3> dense);

    float length() const { return m_Length; }
    float spacing() const { return m_Spacing; }
    const std::vector<glm::vec3>& samples() const { return m_Samples; }

    // Any distance, wrapped onto the loop.
    glm::vec3 PointAt(float distance) const;
    // The driving direction there (unit; follows the road's slope).
    glm::vec3 TangentAt(float distance) const;
    // Horizontal unit vector to the driver's right.
    glm::vec3 RightAt(float distance) const;
    // Heading in degrees about +Y (0 faces +Z).
    float YawAt(float distance) const;
    // Unit normal of the road surface there.
    glm::vec3 NormalAt(float distance) const;
    // The distance of the sample nearest to p.
    float ClosestDistance(glm::vec3 p) const;

private:
    std::vector<glm::vec3> m_Samples;
    float m_Length = 0;
    float m_Spacing = 0;
    float Wrap(float distance) const;
};

// Rounds the corners and resamples. Errors name the file and the line of the
// point at fault: a corner that does not fit its two segments, a corner too
// tight for the road, repeated points.
engine::Result<CentreLine> BuildCentreLine(const TrackData& track);

struct TrackMeshes {
    using Mesh = std::shared_ptr<engine::TriangleMesh>;
    Mesh road;         // the driven surface between the kerbs (its collider)
    Mesh kerbs;        // both verges (their collider)
    Mesh kerbsRed;     // the same cut into stripes, to be drawn in two colours
    Mesh kerbsWhite;
    Mesh markings;     // centre dashes and edge lines, a hair above the road
    Mesh startDark;    // the chequered start/finish line
    Mesh startLight;
    Mesh leftWall;     // each wall a closed band of its own
    Mesh rightWall;
    Mesh ground;       // a grid under everything, kGroundDepth below 0
};
TrackMeshes BuildTrackMeshes(const TrackData& track, const CentreLine& line);

}  // namespace game
