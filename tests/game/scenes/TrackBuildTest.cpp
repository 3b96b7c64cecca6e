// The game's track built into a real collision world: the road is under
// every checkpoint, waypoint and the start; walls stand where the road ends.
#include <gtest/gtest.h>

#include <array>

#include "engine/graphics/MeshRenderer.h"
#include "engine/physics/Physics.h"
#include "game/kart/KartSpeedPad.h"
#include "game/scenes/TrackBuilder.h"
#include "tests/support/SceneFixture.h"

namespace {

using namespace engine;

// Builds the default track once per test and probes it with physics rays, so the checks cover the
// colliders karts meet and not just the numbers in the track file. SetUp runs in a fixed order:
// load the data, derive the centre line from it, build both into the scene, then fetch the physics
// world and step once before any test casts a ray. The tests compare the built track with the data
// it came from, so both stay in the fixture. Road checks cast downwards through Below, while the
// wall test casts sideways from the centre line.
class TrackBuildTest : public testing_support::SceneFixture {
protected:
    game::TrackData data;
    game::BuiltTrack track;
    PhysicsWorld* world = nullptr;

    void SetUp() override {
        auto loaded = game::LoadTrackFile(game::DefaultTrackPath());
        ASSERT_TRUE(loaded.ok()) << loaded.error();
        data = *loaded;
        auto line = game::BuildCentreLine(data);
        ASSERT_TRUE(line.ok());
        Load([&](Scene& s) { track = game::BuildTrack(s, data, *line); });
        world = &scene().GetOrCreateSystem<PhysicsWorld>();
        Step();
    }

    // The first solid thing straight below p.
    std::optional<RaycastHit> Below(glm::vec3 p) const {
        // The ray starts 5 above p and is 20 long, so it finds ground down to 15 below p. Triggers
        // are ignored, otherwise a checkpoint or speed pad box could be hit before the road.
        RaycastHit hit;
        if (!world->Raycast({p + glm::vec3(0, 5, 0), {0, -1, 0}}, hit, 20, LayerMask::Everything(),
                            QueryTriggerInteraction::Ignore))
            return std::nullopt;
        return hit;
    }
    GameObject* RoadObject() const { return track.road; }
};

TEST_F(TrackBuildTest, TheRoadLiesUnderTheStartEveryCheckpointAndEveryWaypoint) {
    ASSERT_GE(track.checkpoints.size(), 3u);
    EXPECT_EQ(track.name, "Meadow");
    // A failed ASSERT inside this lambda leaves only the lambda, so one bad point is reported and
    // the loops go on to the next.
    auto onRoad = [&](glm::vec3 p, const std::string& what) {
        auto hit = Below(p);
        ASSERT_TRUE(hit) << what;
        EXPECT_EQ(&hit->collider->gameObject(), RoadObject()) << what;
        EXPECT_NEAR(hit->point.y, p.y, 0.05f) << what;
    };
    onRoad(track.startPosition, "start");
    for (std::size_t i = 0; i < track.checkpoints.size(); ++i) {
        const auto& cp = track.checkpoints[i];
        onRoad(cp.resetPosition, "checkpoint " + std::to_string(i));
        auto* box = cp.trigger->GetComponent<BoxCollider>();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isTrigger);
        EXPECT_GE(box->size.x, data.roadWidth + 2 * data.vergeWidth) << "it spans road and kerbs";
        // The reset pose faces the way the road runs.
        const glm::vec3 forward = cp.resetRotation * glm::vec3(0, 0, 1);
        // For unit vectors, a dot product above 0.99 allows about 8 degrees between them. Built
        // checkpoints must keep the order of the data's checkpoints, as one index serves both.
        EXPECT_GT(glm::dot(forward, track.centreLine.TangentAt(data.checkpoints[i].distance)), 0.99f);
        EXPECT_NEAR(glm::length(cp.resetRotation), 1, 1e-4f);
    }
    EXPECT_NEAR(glm::length(track.checkpoints[0].resetPosition - data.centre[0].position), 0, 1e-3f)
        << "entry 0 is the start/finish line";
    ASSERT_GE(track.waypoints.size(), 40u);
    for (std::size_t i = 0; i < track.waypoints.size(); ++i)
        onRoad(track.waypoints[i]->transform().position(), "waypoint " + std::to_string(i));
}

TEST_F(TrackBuildTest, WaypointsRunAheadOfTheStartCloserThanTheirReachAllowsToMiss) {
    const glm::vec3 start = track.startPosition, forward = track.startRotation * glm::vec3(0, 0, 1);
    const glm::vec3 first = track.waypoints.front()->transform().position();
    EXPECT_GT(glm::dot(first - start, forward), 0) << "waypoint 0 lies ahead of the kart";
    EXPECT_LT(glm::length(first - start), 2 * game::kWaypointSpacing);
    for (std::size_t i = 0; i < track.waypoints.size(); ++i) {
        const glm::vec3 a = track.waypoints[i]->transform().position();
        // The modulo pairs the last waypoint with the first, so the gap that closes the lap is
        // held to the same limits.
        const glm::vec3 b = track.waypoints[(i + 1) % track.waypoints.size()]->transform().position();
        EXPECT_GT(glm::length(b - a), track.waypointMinDist) << "one reach never covers two waypoints, at " << i;
        EXPECT_LT(glm::length(b - a), game::kWaypointSpacing + 1) << i;
    }
}

TEST_F(TrackBuildTest, WallsStandAtTheEdgeOfTheKerbsOnBothSidesAllTheWayRound) {
    ASSERT_EQ(track.walls.size(), 2u);
    const float edge = data.roadWidth * 0.5f + data.vergeWidth;
    const auto& line = track.centreLine;
    int checked = 0;
    // The count is of stations, not rays: more than 60 of them at 7.3 apart needs a centre line
    // longer than about 438.
    for (float d = 0; d < line.length(); d += 7.3f, ++checked) {
        // Raised half a unit so that the sideways ray starts above the road surface instead of on
        // it.
        const glm::vec3 c = line.PointAt(d) + glm::vec3(0, 0.5f, 0);
        for (float side : {-1.0f, 1.0f}) {
            RaycastHit hit;
            ASSERT_TRUE(world->Raycast({c, line.RightAt(d) * side}, hit, 30, LayerMask::Everything(),
                                       QueryTriggerInteraction::Ignore))
                << "at " << d;
            EXPECT_NE(&hit.collider->gameObject(), RoadObject());
            EXPECT_TRUE(&hit.collider->gameObject() == track.walls[0] || &hit.collider->gameObject() == track.walls[1])
                << "at " << d << " hit " << hit.collider->gameObject().name();
            // On a corner the inner wall's chord comes a little closer than the arc.
            EXPECT_NEAR(hit.distance, edge, 0.1f) << "at " << d << " side " << side;
        }
    }
    EXPECT_GT(checked, 60);
}

TEST_F(TrackBuildTest, RoadFacesUpRampIncludedAndPadsBoost) {
    auto* collider = track.road->GetComponent<MeshCollider>();
    ASSERT_NE(collider, nullptr);
    const auto& v = collider->vertices();
    const auto& idx = collider->indices();
    ASSERT_GT(idx.size(), 900u);
    float highest = 0;
    for (std::size_t t = 0; t + 2 < idx.size(); t += 3) {
        // The cross product follows the winding order, so a triangle wound the other way gives a
        // negative y and fails. Above 0.95 the face tilts less than about 18 degrees, which leaves
        // room for the ramp.
        const glm::vec3 n = glm::normalize(glm::cross(v[idx[t + 1]] - v[idx[t]], v[idx[t + 2]] - v[idx[t]]));
        EXPECT_GT(n.y, 0.95f) << "triangle " << t / 3;
        highest = std::max(highest, v[idx[t]].y);
    }
    EXPECT_NEAR(highest, 1.6f, 0.01f) << "the ramp's crest";
    ASSERT_EQ(track.speedPads.size(), data.speedPads.size());
    for (KartSpeedPad* pad : track.speedPads) {
        EXPECT_GT(pad->boostStats.modifiers.topSpeed, 1);
        EXPECT_GT(pad->duration, 0);
        auto* box = pad->gameObject().GetComponent<BoxCollider>();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isTrigger);
        // The pad's own box is a trigger, so the ray passes through it and must land on the road
        // beneath.
        auto hit = Below(pad->transform().position());
        ASSERT_TRUE(hit);
        EXPECT_EQ(&hit->collider->gameObject(), RoadObject());
    }
    // What is drawn is what is driven on.
    auto* drawn = track.road->GetComponent<MeshRenderer>();
    ASSERT_NE(drawn, nullptr);
    ASSERT_TRUE(drawn->mesh.triangles);
    EXPECT_EQ(drawn->mesh.triangles->vertices, v);
}

}  // namespace
