/*
 * Turns a track's corner points into a closed, evenly sampled line and sweeps the track's meshes
 * along it. BuildCentreLine checks the corners, replaces them with arcs and hands the dense points
 * to CentreLine, which resamples them and answers questions by distance along the loop.
 * BuildTrackMeshes then places road, kerbs, paint and walls by distance and by offset to the right
 * of that line, and lays a flat ground under it all. Distances wrap round the loop, so a shape may
 * start before 0 or end at the full length.
 */
#include "game/scenes/TrackGeometry.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace game {
namespace {

constexpr float kPi = 3.14159265358979f;
// A corner turning less than this is a bend of the road's height only (a
// ramp's crest) and needs no radius.
constexpr float kStraightDegrees = 5;
// Arcs are drawn with a point every this many degrees before resampling.
constexpr float kArcStepDegrees = 2;

// The result's y is the world's z; the 2D helpers below all work in this ground plane.
glm::vec2 Flat(glm::vec3 v) { return {v.x, v.z}; }
// Positive when b is turned from a in the sense from +X towards +Z. Rotate2 turns the same way for
// a positive angle, so a corner's signed turn can be passed straight to it.
float Cross2(glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; }
glm::vec2 Rotate2(glm::vec2 v, float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

engine::Error Fail(const TrackData& track, int line, const std::string& what) {
    return {track.source + ":" + std::to_string(line) + ": " + what};
}

std::string Units(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(v));
    return buf;
}

using Mesh = engine::TriangleMesh;

// A quad wound so that its face normal points along `facing`.
void AddQuad(Mesh& m, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 facing) {
    // Taken before the vertices are added, as the indices count from it. The corners must go round
    // the quad in order, in either direction; the test against `facing` picks the winding. Quads
    // share no vertices.
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    for (glm::vec3 p : {a, b, c, d}) m.vertices.push_back(p);
    const bool flip = glm::dot(glm::cross(b - a, c - a), facing) < 0;
    static constexpr std::uint32_t kKeep[6] = {0, 1, 2, 0, 2, 3}, kFlip[6] = {0, 2, 1, 0, 3, 2};
    for (std::uint32_t i : flip ? kFlip : kKeep) m.indices.push_back(base + i);
}

// The band between lateral offsets a < b (world units to the right of the
// centre line), `lift` above the road, from sample i to sample i + 1.
void AddBand(Mesh& m, const CentreLine& line, float a, float b, float lift, std::size_t i) {
    // For the last sample d1 is the whole length, which wraps to the first sample, so the final
    // band closes the loop without a special case.
    const float d0 = static_cast<float>(i) * line.spacing(), d1 = d0 + line.spacing();
    const glm::vec3 up{0, lift, 0};
    const glm::vec3 c0 = line.PointAt(d0), c1 = line.PointAt(d1);
    const glm::vec3 r0 = line.RightAt(d0), r1 = line.RightAt(d1);
    AddQuad(m, c0 + r0 * a + up, c1 + r1 * a + up, c1 + r1 * b + up, c0 + r0 * b + up, line.NormalAt(d0));
}

std::shared_ptr<Mesh> NewMesh() { return std::make_shared<Mesh>(); }

}  // namespace

CentreLine::CentreLine(std::vector<glm::vec3> dense) {
    std::vector<float> at(dense.size() + 1, 0);
    for (std::size_t i = 0; i < dense.size(); ++i)
        at[i + 1] = at[i] + glm::length(dense[(i + 1) % dense.size()] - dense[i]);
    const float total = at.back();
    const auto n = static_cast<std::size_t>(std::max(3.0f, std::ceil(total / kSampleSpacing)));
    m_Length = total;
    m_Spacing = total / static_cast<float>(n);
    // s only grows, so the segment search carries on from where it stood instead of starting over
    // for each sample.
    std::size_t seg = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const float s = static_cast<float>(k) * m_Spacing;
        while (seg + 1 < dense.size() && at[seg + 1] <= s) ++seg;
        const float len = at[seg + 1] - at[seg];
        // Two arcs that meet on a segment can leave two dense points in one place; such a piece
        // has no length to divide by.
        const float f = len > 0 ? (s - at[seg]) / len : 0;
        m_Samples.push_back(glm::mix(dense[seg], dense[(seg + 1) % dense.size()], f));
    }
}

float CentreLine::Wrap(float d) const {
    if (m_Length <= 0) return 0;
    // fmod keeps the sign of its input: on a loop of 400, -10 stays -10 and becomes 390 below.
    d = std::fmod(d, m_Length);
    return d < 0 ? d + m_Length : d;
}

glm::vec3 CentreLine::PointAt(float distance) const {
    if (m_Samples.empty()) return glm::vec3(0);
    const float u = Wrap(distance) / m_Spacing;
    // Rounding can bring u up to the sample count itself. The clamp then gives the last sample
    // with f at 1, which is the first sample again, instead of an index past the end.
    const auto i = std::min(static_cast<std::size_t>(u), m_Samples.size() - 1);
    const float f = u - static_cast<float>(i);
    return glm::mix(m_Samples[i], m_Samples[(i + 1) % m_Samples.size()], f);
}

// Taken across one spacing either side of the distance, which spreads a sharp bend over
// neighbouring samples. Points that coincide give +Z rather than a division by zero.
glm::vec3 CentreLine::TangentAt(float distance) const {
    const glm::vec3 d = PointAt(distance + m_Spacing) - PointAt(distance - m_Spacing);
    const float len = glm::length(d);
    return len > 1e-6f ? d / len : glm::vec3(0, 0, 1);
}

glm::vec3 CentreLine::RightAt(float distance) const {
    const glm::vec3 t = TangentAt(distance);
    // The tangent turned a quarter in the ground plane, so heading +Z gives +X. Its y is always 0:
    // the road climbs but never banks.
    const glm::vec3 r{t.z, 0, -t.x};
    const float len = glm::length(r);
    return len > 1e-6f ? r / len : glm::vec3(1, 0, 0);
}

float CentreLine::YawAt(float distance) const {
    const glm::vec3 t = TangentAt(distance);
    // x comes before z so that 0 faces +Z and 90 faces +X, as startYaw does.
    return glm::degrees(std::atan2(t.x, t.z));
}

glm::vec3 CentreLine::NormalAt(float distance) const {
    // Tangent first, then right, gives a normal that points up; the other order would turn it, and
    // the road's winding, downwards.
    return glm::normalize(glm::cross(TangentAt(distance), RightAt(distance)));
}

// Walks over all samples and returns the distance of the nearest one, with no interpolation, so
// the answer moves in steps of one spacing. Height counts as well, which tells apart two stretches
// that cross at different levels.
float CentreLine::ClosestDistance(glm::vec3 p) const {
    std::size_t best = 0;
    float bestD2 = INFINITY;
    for (std::size_t i = 0; i < m_Samples.size(); ++i) {
        const glm::vec3 d = m_Samples[i] - p;
        const float d2 = glm::dot(d, d);
        if (d2 < bestD2) bestD2 = d2, best = i;
    }
    return static_cast<float>(best) * m_Spacing;
}

engine::Result<CentreLine> BuildCentreLine(const TrackData& track) {
    const auto& pts = track.centre;
    const std::size_t n = pts.size();
    if (n < 3) return engine::Error{track.source + ": the centre line needs at least 3 points"};
    // An arc would cut the point off and the line would no longer pass through it. Kept as it is,
    // it becomes the first dense point and so distance 0.
    if (pts[0].cornerRadius > 0)
        return Fail(track, pts[0].line, "the first point is the start/finish line and takes no corner radius");
    // Half the road, the verge and the wall must fit inside an arc, or the inner edge would fold
    // over itself. A road of 10 with a verge of 2 needs 7 plus the wall's thickness.
    const float clearance = track.roadWidth * 0.5f + track.vergeWidth + kWallThickness;

    // Horizontal length of the segment from point i to point i + 1.
    std::vector<float> segment(n);
    // Only horizontal length counts, so a point straight above the one before it is refused too.
    // This has to pass before the corners are looked at, because normalising a zero-length
    // direction gives NaN.
    for (std::size_t i = 0; i < n; ++i) {
        segment[i] = glm::length(Flat(pts[(i + 1) % n].position) - Flat(pts[i].position));
        if (segment[i] < 0.01f)
            return Fail(track, pts[(i + 1) % n].line, "this point repeats the one before it (the line closes by itself)");
    }
    struct Corner {
        float turn = 0;     // radians, signed: positive turns from +X towards +Z
        float tangent = 0;  // horizontal length taken from each of its two segments
    };
    std::vector<Corner> corners(n);
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec2 prev = Flat(pts[(i + n - 1) % n].position), cur = Flat(pts[i].position),
                        next = Flat(pts[(i + 1) % n].position);
        const glm::vec2 d1 = glm::normalize(cur - prev), d2 = glm::normalize(next - cur);
        // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN.
        const float angle = std::acos(std::clamp(glm::dot(d1, d2), -1.0f, 1.0f));
        corners[i].turn = Cross2(d1, d2) >= 0 ? angle : -angle;
        if (glm::degrees(angle) < kStraightDegrees) continue;
        const float r = pts[i].cornerRadius;
        // The tangent length below grows without bound as the turn nears 180 degrees.
        if (glm::degrees(angle) > 170)
            return Fail(track, pts[i].line, "the line turns back on itself here");
        if (r < clearance)
            return Fail(track, pts[i].line,
                        "this corner turns " + Units(glm::degrees(angle)) + " degrees and needs a radius of at least " +
                            Units(clearance) + " (half the road, a verge and a wall)");
        // How far before and after the corner the arc touches its segments. A 90 degree turn with
        // radius 20 takes 20 units of each, a 60 degree one about 11.5.
        corners[i].tangent = r * std::tan(angle * 0.5f);
    }
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        // Both ends of a segment may carry an arc: 20 and 15 units do not fit on one of 30. The
        // small tolerance lets two arcs meet exactly, and the error names the line of the corner
        // that takes more.
        if (corners[i].tangent + corners[j].tangent > segment[i] + 1e-3f)
            return Fail(track, corners[j].tangent >= corners[i].tangent ? pts[j].line : pts[i].line,
                        "the corners on lines " + std::to_string(pts[i].line) + " and " + std::to_string(pts[j].line) +
                            " need " + Units(corners[i].tangent + corners[j].tangent) + " units of the segment between them, which is " +
                            Units(segment[i]) + " long");
    }

    std::vector<glm::vec3> dense;
    // Measured as the line is drawn, so that a file looping round and round
    // is refused before it is resampled into millions of samples.
    double drawn = 0;
    auto tooLong = [&](std::size_t from, int line) -> std::optional<engine::Error> {
        // Starts with the piece that joins the new points to the previous ones; the very first
        // point has nothing before it. Called once for each point of the track, so at most one arc
        // is drawn past the limit.
        for (std::size_t k = std::max<std::size_t>(from, 1); k < dense.size(); ++k) drawn += glm::length(dense[k] - dense[k - 1]);
        if (drawn <= kMaxTrackLength) return std::nullopt;
        return Fail(track, line, "the centre line is longer than " + std::to_string(static_cast<int>(kMaxTrackLength)) +
                                     " units by this point");
    };
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t from = dense.size();
        const glm::vec3 prev = pts[(i + n - 1) % n].position, cur = pts[i].position, next = pts[(i + 1) % n].position;
        const Corner& c = corners[i];
        if (c.tangent <= 0) {
            dense.push_back(cur);
            if (auto e = tooLong(from, pts[i].line)) return *e;
            continue;
        }
        // The fraction comes from horizontal lengths but is applied in 3D, so the arc's ends lie
        // on the sloping segments: 20 units of an 80 unit segment is a quarter of its climb.
        const glm::vec3 in = glm::mix(cur, prev, c.tangent / segment[(i + n - 1) % n]);
        const glm::vec3 out = glm::mix(cur, next, c.tangent / segment[i]);
        const glm::vec2 d1 = glm::normalize(Flat(cur) - Flat(prev));
        // Square to the incoming direction, on the inside of the turn: heading +X with a positive
        // turn, it points to +Z.
        const glm::vec2 toCentre = (c.turn >= 0 ? 1.0f : -1.0f) * glm::vec2(-d1.y, d1.x);
        const glm::vec2 centre = Flat(in) + toCentre * pts[i].cornerRadius;
        const glm::vec2 arm = Flat(in) - centre;
        // A 90 degree turn gets 45 steps, which is 46 points with both ends.
        const int steps = std::max(2, static_cast<int>(std::ceil(glm::degrees(std::abs(c.turn)) / kArcStepDegrees)));
        for (int k = 0; k <= steps; ++k) {
            const float f = static_cast<float>(k) / static_cast<float>(steps);
            const glm::vec2 p = centre + Rotate2(arm, c.turn * f);
            // Height runs evenly from one end of the arc to the other, so the height given for a
            // rounded corner itself need not be reached.
            dense.push_back({p.x, glm::mix(in.y, out.y, f), p.y});
        }
        if (auto e = tooLong(from, pts[i].line)) return *e;
    }
    // The closing piece, from the last point back to the start/finish line.
    drawn += glm::length(dense.front() - dense.back());
    if (drawn > kMaxTrackLength)
        return Fail(track, pts[0].line, "the centre line is longer than " +
                                            std::to_string(static_cast<int>(kMaxTrackLength)) + " units");
    return CentreLine(std::move(dense));
}

TrackMeshes BuildTrackMeshes(const TrackData& track, const CentreLine& line) {
    TrackMeshes out;
    for (auto* m : {&out.road, &out.kerbs, &out.kerbsRed, &out.kerbsWhite, &out.markings, &out.startDark,
                    &out.startLight, &out.leftWall, &out.rightWall, &out.ground})
        *m = NewMesh();
    const float half = track.roadWidth * 0.5f, verge = track.vergeWidth;
    const std::size_t n = line.samples().size();
    constexpr float kPaint = 0.02f;  // markings above the road: clear of its depth at 150 units
    for (std::size_t i = 0; i < n; ++i) {
        AddBand(*out.road, line, -half, half, 0, i);
        if (verge > 0) {
            // Stripes two samples (3 units) long: the pattern that shows speed at the edge of the eye.
            Mesh& stripe = (i / 2) % 2 ? *out.kerbsWhite : *out.kerbsRed;
            for (Mesh* m : {out.kerbs.get(), &stripe}) {
                AddBand(*m, line, -half - verge, -half, 0, i);
                AddBand(*m, line, half, half + verge, 0, i);
            }
        }
        // Centre dashes: two samples painted, two left bare.
        if (i % 4 < 2) AddBand(*out.markings, line, -0.15f, 0.15f, kPaint, i);
        AddBand(*out.markings, line, -half + 0.3f, -half + 0.55f, kPaint, i);
        AddBand(*out.markings, line, half - 0.55f, half - 0.3f, kPaint, i);
    }

    // Start/finish: two rows of eight squares across the road, one either side of distance 0.
    constexpr int kColumns = 8;
    const float square = track.roadWidth / kColumns;
    for (int row = -1; row <= 0; ++row)
        for (int col = 0; col < kColumns; ++col) {
            // Row -1 begins at a negative distance, which wraps to the end of the loop. In C++ (-1
            // + 0) % 2 is -1, which still counts as true, so the colours alternate across the line
            // as well.
            const float d0 = static_cast<float>(row) * square, d1 = d0 + square;
            const float a = -half + static_cast<float>(col) * square, b = a + square;
            // Half as high again as the other paint, so the squares do not share a plane with the
            // centre dash and edge lines they cover.
            const glm::vec3 lift{0, kPaint * 1.5f, 0};
            auto at = [&](float d, float x) { return line.PointAt(d) + line.RightAt(d) * x + lift; };
            Mesh& m = (row + col) % 2 ? *out.startLight : *out.startDark;
            AddQuad(m, at(d0, a), at(d1, a), at(d1, b), at(d0, b), line.NormalAt(0));
        }

    // Walls from below the ground to wallHeight above the road, the inner face towards the road.
    const float bottom = -2 * kGroundDepth;
    for (int side : {-1, 1}) {
        Mesh& wall = side < 0 ? *out.leftWall : *out.rightWall;
        const float inner = static_cast<float>(side) * (half + verge);
        const float outer = static_cast<float>(side) * (half + verge + kWallThickness);
        for (std::size_t i = 0; i < n; ++i) {
            const float d0 = static_cast<float>(i) * line.spacing(), d1 = d0 + line.spacing();
            const glm::vec3 c0 = line.PointAt(d0), c1 = line.PointAt(d1);
            const glm::vec3 r0 = line.RightAt(d0), r1 = line.RightAt(d1);
            // The foot lies at one fixed height while the top follows the road, so a wall under a
            // raised stretch grows taller instead of leaving a gap beneath.
            auto base = [&](glm::vec3 c, glm::vec3 r, float x) { return glm::vec3(c.x + r.x * x, bottom, c.z + r.z * x); };
            auto top = [&](glm::vec3 c, glm::vec3 r, float x) { return c + r * x + glm::vec3(0, track.wallHeight, 0); };
            // On the left side is -1, which makes this +right, towards the road. AddQuad needs it
            // to turn the inner face inwards and, negated, the outer face outwards.
            const glm::vec3 towardsRoad = r0 * static_cast<float>(-side);
            AddQuad(wall, base(c0, r0, inner), base(c1, r1, inner), top(c1, r1, inner), top(c0, r0, inner), towardsRoad);
            AddQuad(wall, base(c0, r0, outer), base(c1, r1, outer), top(c1, r1, outer), top(c0, r0, outer), -towardsRoad);
            AddQuad(wall, top(c0, r0, inner), top(c1, r1, inner), top(c1, r1, outer), top(c0, r0, outer), {0, 1, 0});
        }
    }

    // Ground: a grid of 16 x 16 cells over the track and its scenery with a wide margin.
    glm::vec2 lo{INFINITY}, hi{-INFINITY};
    for (glm::vec3 p : line.samples()) lo = glm::min(lo, Flat(p)), hi = glm::max(hi, Flat(p));
    // Trees and cones have radius 0 and count as points; a hill counts with its whole foot.
    for (const SceneryItem& s : track.scenery)
        lo = glm::min(lo, s.position - s.radius), hi = glm::max(hi, s.position + s.radius);
    lo -= 80.0f;
    hi += 80.0f;
    constexpr int kCells = 16;
    // Cells need not be square: 400 by 200 units grow to 560 by 360 with the margin, giving cells
    // of 35 by 22.5.
    const glm::vec2 cell = (hi - lo) / static_cast<float>(kCells);
    for (int x = 0; x < kCells; ++x)
        for (int z = 0; z < kCells; ++z) {
            const glm::vec2 a = lo + cell * glm::vec2(x, z), b = a + cell;
            const float y = -kGroundDepth;
            AddQuad(*out.ground, {a.x, y, a.y}, {a.x, y, b.y}, {b.x, y, b.y}, {b.x, y, a.y}, {0, 1, 0});
        }
    return out;
}

}  // namespace game
