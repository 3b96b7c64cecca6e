// The fixed step of every kart on the 20,000-triangle loop track with walls,
// for 1, 8 and 64 karts driving laps under a scripted input.
// Run: build/bench/bench_kart
//
// One iteration is one frame of 0.02 s: one fixed step of every kart and the
// physics step that moves them. Counters: us_per_kart_step (median frame
// time / karts), p99_us (99th percentile of the same), allocs_per_step
// (heap allocations per frame, all karts together).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <memory>
#include <vector>

#include "engine/core/Core.h"
#include "engine/math/Math.h"
#include "game/kart/KartBuilder.h"
#include "tests/support/ScriptedKartInput.h"
#include "tests/support/TestTrack.h"

long long AllocationCount();  // AllocationCounter.cpp

using namespace engine;
using namespace KartGame::KartSystems;
using testing_support::LoopTrack;
using testing_support::LoopTrackDriver;
using testing_support::ScriptedKartInput;
namespace m = engine::math;

namespace {

struct Race {
    Engine engine;
    LoopTrack track;
    std::vector<KartMovement*> karts;

    long long eventsHeard = 0;
    explicit Race(int count) {
        engine.RegisterScene("Bench", [this, count](Scene& s) {
            track.Build(s);
            for (int i = 0; i < count; ++i) {
                float a = 2 * glm::pi<float>() * i / count;
                float lane = -3.0f + 6.0f * static_cast<float>(i % 3) / 2.0f;
                KartSettings settings;
                glm::vec3 up(0, 1, 0);
                auto built = BuildKart(s, track.PointOnRoad(a, lane) + up * (settings.RestHeight() + 0.05f),
                                       track.Heading(a), settings);
                auto& input = built.object->AddComponent<ScriptedKartInput>();
                auto& driver = built.object->AddComponent<LoopTrackDriver>();
                driver.track = &track;
                driver.input = &input;
                driver.lane = lane;
                built.movement->input = &input;
                built.movement->EnableControl();
                // Listeners as the presentation attaches them: raising an
                // event every step must not allocate either.
                auto& m = *built.movement;
                for (auto* event : {&m.OnBecomeAirborne, &m.OnBecomeGrounded, &m.OnHop, &m.OnDriftStarted,
                                    &m.OnDriftStopped, &m.OnKartCollision})
                    event->AddListener([this] { ++eventsHeard; });
                karts.push_back(built.movement);
            }
        });
        (void)engine.LoadSceneNow("Bench");
        engine.Run(150, 0.02);  // up to speed, lists and buffers warm
    }
};

void BM_KartStep(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Race race(count);
    std::vector<double> frameMicros;
    frameMicros.reserve(1 << 20);
    long long allocations = 0, frames = 0;
    for (auto _ : state) {
        long long before = AllocationCount();
        auto start = std::chrono::steady_clock::now();
        race.engine.Run(1, 0.02);
        auto end = std::chrono::steady_clock::now();
        allocations += AllocationCount() - before;
        ++frames;
        if (frameMicros.size() < frameMicros.capacity())
            frameMicros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    std::sort(frameMicros.begin(), frameMicros.end());
    auto at = [&](double q) { return frameMicros[static_cast<std::size_t>(q * (frameMicros.size() - 1))]; };
    state.counters["us_per_kart_step"] = at(0.5) / count;
    state.counters["p99_us"] = at(0.99) / count;
    state.counters["allocs_per_step"] = static_cast<double>(allocations) / static_cast<double>(frames);
    // How far the field got, so that a kart stuck on a wall shows.
    double speed = 0;
    for (KartMovement* k : race.karts) speed += k->LocalSpeed();
    state.counters["mean_speed"] = speed / count;
}
BENCHMARK(BM_KartStep)->Arg(1)->Arg(8)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
