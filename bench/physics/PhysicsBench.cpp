// Cost of each collision query on a track of 20,000 triangles, so that the
// kart's fixed-step budget is known. Run: build/bench/bench_physics
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "engine/core/Core.h"
#include "engine/physics/Physics.h"

using namespace engine;

namespace {

// About 0.94 units of centre line each (2 pi * 150 / 1000). With 8 road quads and 2 wall quads per
// segment, two triangles each, that makes 1000 * 10 * 2 = 20,000 triangles.
constexpr int kSegments = 1000;     // around the loop
constexpr int kRoadQuads = 8;       // across the road
constexpr float kRadius = 150;      // of the loop's centre line
constexpr float kWidth = 12;        // of the road
constexpr float kWallHeight = 1.5f;
constexpr int kKarts = 8;
constexpr int kTriggers = 24;
// The query benchmarks cycle through this many places, so a result is not tied to one spot of the
// mesh.
constexpr int kProbePoints = 64;

// The factor on the angle must stay a whole number, or the height would jump where the loop closes
// at 2 pi.
float RoadHeight(float angle) { return 2.0f * std::sin(3 * angle); }  // gentle hills

// The road and its two walls as one mesh: per segment 8 road quads and one
// quad per wall, 20,000 triangles in all.
void BuildTrack(MeshCollider& mesh) {
    std::vector<glm::vec3> v;
    std::vector<std::uint32_t> idx;
    // 8 quads need 9 road columns, and the two wall tops make 11. A wall's foot is the road's edge
    // vertex, shared and not stored twice.
    const int across = kRoadQuads + 3;  // vertex columns: wall top, road..., wall top
    for (int i = 0; i < kSegments; ++i) {
        float a = 2 * glm::pi<float>() * i / kSegments;
        glm::vec3 out(std::cos(a), 0, std::sin(a));
        float y = RoadHeight(a);
        // Same radius as road column 0, only higher, so the quad between the two stands upright.
        v.push_back(out * (kRadius - kWidth / 2) + glm::vec3(0, y + kWallHeight, 0));
        for (int k = 0; k <= kRoadQuads; ++k)
            v.push_back(out * (kRadius - kWidth / 2 + kWidth * k / kRoadQuads) + glm::vec3(0, y, 0));
        v.push_back(out * (kRadius + kWidth / 2) + glm::vec3(0, y + kWallHeight, 0));
    }
    for (int i = 0; i < kSegments; ++i) {
        // The last segment (999) joins back to ring 0, which closes the loop without a second set
        // of vertices.
        int j = (i + 1) % kSegments;
        for (int k = 0; k < across - 1; ++k) {
            auto a = static_cast<std::uint32_t>(i * across + k), b = static_cast<std::uint32_t>(j * across + k);
            // The winding turns every face to the driving side: by the right-hand rule the road's
            // normals point up and both walls' normals point towards the road. Changing the vertex
            // order or the column order flips them.
            idx.insert(idx.end(), {a, b, b + 1, a, b + 1, a + 1});
        }
    }
    mesh.SetMesh(std::move(v), std::move(idx));
}

// A positive across is outwards from the loop's centre; -6 to 6 lies on the road. The height
// depends on the angle alone, so the road is level from wall to wall and lift is the distance
// above it.
glm::vec3 OnRoad(float angle, float across, float lift) {
    glm::vec3 out(std::cos(angle), 0, std::sin(angle));
    return out * (kRadius + across) + glm::vec3(0, RoadHeight(angle) + lift, 0);
}
// Unit length and horizontal, towards growing angles. It ignores the hills, whose steepest slope
// on the centre line is 6 / 150 = 0.04.
glm::vec3 Tangent(float angle) { return glm::vec3(-std::sin(angle), 0, std::cos(angle)); }

// The scene callback captures this and fills the pointers, so a Track must stay where it was
// built. The pointers refer to components of the engine's scene and last no longer than it does.
struct Track {
    Engine engine;
    PhysicsWorld* world = nullptr;
    CapsuleCollider* kartCapsule = nullptr;
    MeshCollider* road = nullptr;
    std::vector<Rigidbody*> karts;
    std::array<glm::vec3, kProbePoints> points;
    std::array<glm::vec3, kProbePoints> headings;

    Track() {
        engine.RegisterScene("Bench", [this](Scene& s) {
            auto& track = s.CreateObject("track");
            road = &track.AddComponent<MeshCollider>();
            BuildTrack(*road);
            for (int i = 0; i < kKarts; ++i) {
                float a = 2 * glm::pi<float>() * i / kKarts;
                auto& kart = s.CreateObject("kart");
                kart.transform().SetPosition(OnRoad(a, 0, 0.5f));
                auto& capsule = kart.AddComponent<CapsuleCollider>();
                capsule.radius = 0.5f;
                capsule.height = 2;
                capsule.direction = 2;
                karts.push_back(&kart.AddComponent<Rigidbody>());
                if (i == 0) kartCapsule = &capsule;
            }
            for (int i = 0; i < kTriggers; ++i) {
                // The half step keeps gates off the karts' starting places: karts stand every 45
                // degrees, and the nearest gate is 7.5 degrees away, about 20 units.
                float a = 2 * glm::pi<float>() * (i + 0.5f) / kTriggers;
                auto& gate = s.CreateObject("checkpoint");
                gate.transform().SetPosition(OnRoad(a, 0, 1));
                auto& box = gate.AddComponent<BoxCollider>();
                box.size = {kWidth, 2, 0.5f};
                box.isTrigger = true;
            }
        });
        (void)engine.LoadSceneNow("Bench");
        world = &engine.activeScene()->GetOrCreateSystem<PhysicsWorld>();
        for (int i = 0; i < kProbePoints; ++i) {
            // The 0.37 keeps probes off the mesh's vertex rings: probe 0 is at segment 5.78, and
            // each next one is 15.625 segments on, which never gives a whole number.
            float a = 2 * glm::pi<float>() * (i + 0.37f) / kProbePoints;
            // Steps of 7 modulo 10 scatter the probes across the road: -6, 2.4, -1.2 and so on, up
            // to 4.8. Every tenth one is right at the inner wall.
            points[i] = OnRoad(a, -kWidth / 2 + kWidth * ((i * 7) % 10) / 10.0f, 0.5f);
            headings[i] = Tangent(a);
        }
        world->SyncTransforms();
    }
};

// Built on the first call and then shared, as the library may call a benchmark function several
// times to settle its iteration count. Whatever one benchmark moves stays moved for the next.
Track& TheTrack() {
    static Track track;
    return track;
}

const LayerMask kAll = LayerMask::Everything();

void BM_RaycastAll_GroundRay(benchmark::State& state) {
    Track& t = TheTrack();
    std::array<RaycastHit, 8> hits;
    int i = 0;
    for (auto _ : state) {
        // The ray starts 0.5 above the road, so it ends 0.55 below it.
        int n = t.world->RaycastAll({t.points[i++ % kProbePoints], {0, -1, 0}}, hits, 1.05f, kAll,
                                    QueryTriggerInteraction::Ignore);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_RaycastAll_GroundRay);

void BM_Raycast_Nearest(benchmark::State& state) {
    Track& t = TheTrack();
    RaycastHit hit;
    int i = 0;
    for (auto _ : state) {
        bool found = t.world->Raycast({t.points[i++ % kProbePoints], {0, -1, 0}}, hit, 1.5f, kAll,
                                      QueryTriggerInteraction::Collide);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_Raycast_Nearest);

void BM_Raycast_LongAcrossTrack(benchmark::State& state) {
    Track& t = TheTrack();
    std::array<RaycastHit, 8> hits;
    int i = 0;
    for (auto _ : state) {
        int k = i++ % kProbePoints;
        // One unit above the road, below the wall tops at 1.5. Going straight from the centre
        // line, the ray reaches the outer wall's radius after about 43 units, the root of 156² -
        // 150².
        int n = t.world->RaycastAll({t.points[k] + glm::vec3(0, 0.5f, 0), t.headings[k]}, hits, 200, kAll,
                                    QueryTriggerInteraction::Collide);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_Raycast_LongAcrossTrack);

// The kart's collision sweep: radius 0.75 from the kart's centre, which
// overlaps the road at the start, for one step's travel at 20 units/s.
void BM_SphereCast_KartSweep(benchmark::State& state) {
    Track& t = TheTrack();
    std::array<RaycastHit, 8> hits;
    int i = 0;
    for (auto _ : state) {
        int k = i++ % kProbePoints;
        int n = t.world->SphereCastAll({t.points[k], t.headings[k]}, 0.75f, hits, 0.6f, kAll,
                                       QueryTriggerInteraction::Collide);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_SphereCast_KartSweep);

void BM_SphereCast_ClearAir(benchmark::State& state) {
    Track& t = TheTrack();
    std::array<RaycastHit, 8> hits;
    int i = 0;
    for (auto _ : state) {
        int k = i++ % kProbePoints;
        // The centre is 2 above the road here, so the sphere's underside stays 1.25 clear of the
        // surface.
        int n = t.world->SphereCastAll({t.points[k] + glm::vec3(0, 1.5f, 0), t.headings[k]}, 0.75f, hits, 0.6f,
                                       kAll, QueryTriggerInteraction::Collide);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_SphereCast_ClearAir);

// The penetration solver's overlap: the kart capsule resting 0.05 into the road.
void BM_OverlapCapsule_Kart(benchmark::State& state) {
    Track& t = TheTrack();
    std::array<Collider*, 8> found;
    int i = 0;
    for (auto _ : state) {
        int k = i++ % kProbePoints;
        glm::vec3 c = t.points[k] - glm::vec3(0, 0.05f, 0);
        // The two points are the centres of the capsule's round ends: a height of 2 with radius
        // 0.5 leaves 0.5 either way from the middle.
        int n = t.world->OverlapCapsule(c - t.headings[k] * 0.5f, c + t.headings[k] * 0.5f, 0.5f, found, kAll,
                                        QueryTriggerInteraction::Ignore);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_OverlapCapsule_Kart);

void BM_ComputePenetration_CapsuleVsTrack(benchmark::State& state) {
    Track& t = TheTrack();
    int i = 0;
    const glm::quat identity(1, 0, 0, 0);
    for (auto _ : state) {
        int k = i++ % kProbePoints;
        // The yaw that turns local +z, the capsule's long axis, onto the heading: heading (0, 0,
        // 1) gives 0, (1, 0, 0) gives 90 degrees.
        glm::quat heading = glm::angleAxis(std::atan2(t.headings[k].x, t.headings[k].z), glm::vec3(0, 1, 0));
        // Both poses are passed in, so kart 0 lends only its shape and is not moved. The track's
        // pose is the origin because its vertices are already in world coordinates.
        Penetration p = t.world->ComputePenetration(*t.kartCapsule, t.points[k] - glm::vec3(0, 0.05f, 0), heading,
                                                    *t.road, glm::vec3(0), identity);
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_ComputePenetration_CapsuleVsTrack);

// What every query pays first: checking every collider against its object.
void BM_SyncTransforms_Unmoved(benchmark::State& state) {
    Track& t = TheTrack();
    for (auto _ : state) t.world->SyncTransforms();
}
BENCHMARK(BM_SyncTransforms_Unmoved);

// One physics step with every kart moved: moves, bounding boxes, trigger entries.
void BM_FixedStep_EightKartsMoving(benchmark::State& state) {
    Track& t = TheTrack();
    int step = 0;
    for (auto _ : state) {
        for (int i = 0; i < kKarts; ++i) {
            // 0.002 radians is 0.3 units a step, or 15 units/s. Gates are 0.262 radians apart, so
            // a kart comes to a new one about every 131 steps.
            float a = 2 * glm::pi<float>() * i / kKarts + 0.002f * step;
            t.karts[i]->MovePosition(OnRoad(a, 0, 0.5f));
        }
        t.world->FixedStep(0.02f);
        ++step;
    }
}
BENCHMARK(BM_FixedStep_EightKartsMoving);

// A step's trigger cost as a track file's gates grow (each trigger is a
// contact test of its own): the loop with one kart driving round and n gates
// spread along it. The track loader allows 256 checkpoints and 256 pads.
struct GateField {
    Engine engine;
    PhysicsWorld* world = nullptr;
    Rigidbody* kart = nullptr;

    // Built anew for each run, since the gate count differs; the shared track has a fixed set of
    // gates.
    explicit GateField(int gates) {
        engine.RegisterScene("Gates", [this, gates](Scene& s) {
            BuildTrack(s.CreateObject("track").AddComponent<MeshCollider>());
            auto& body = s.CreateObject("kart");
            body.transform().SetPosition(OnRoad(0, 0, 0.5f));
            auto& capsule = body.AddComponent<CapsuleCollider>();
            capsule.radius = 0.5f;
            capsule.height = 2;
            capsule.direction = 2;
            kart = &body.AddComponent<Rigidbody>();
            for (int i = 0; i < gates; ++i) {
                // The spacing shrinks from about 39 units with 24 gates to 0.92 with 1024. That is
                // less than a gate's depth of 1, so neighbours overlap and the kart is in several
                // at once.
                const float a = 2 * glm::pi<float>() * (i + 0.5f) / static_cast<float>(gates);
                auto& gate = s.CreateObject("gate");
                gate.transform().SetPosition(OnRoad(a, 0, 1));
                // Across the road, as a track's gates stand: its local z along the road.
                gate.transform().SetRotation(glm::angleAxis(-a, glm::vec3(0, 1, 0)));
                auto& box = gate.AddComponent<BoxCollider>();
                box.size = {kWidth, 4, 1};
                box.isTrigger = true;
            }
        });
        (void)engine.LoadSceneNow("Gates");
        world = &engine.activeScene()->GetOrCreateSystem<PhysicsWorld>();
    }
};

void BM_FixedStep_OneKartAmongGates(benchmark::State& state) {
    // Built before the timed loop starts, so the mesh and the gates are not part of the result.
    GateField field(static_cast<int>(state.range(0)));
    int step = 0;
    for (auto _ : state) {
        field.kart->MovePosition(OnRoad(0.002f * static_cast<float>(step), 0, 0.5f));
        field.world->FixedStep(0.02f);
        ++step;
    }
}
// 24 matches the shared track, 512 is the loader's two limits together, and 1024 is twice that, to
// show how the cost grows.
BENCHMARK(BM_FixedStep_OneKartAmongGates)->Arg(24)->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
