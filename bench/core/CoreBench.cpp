// The cost of the engine's frame loop itself, before any game code: ten
// minutes of game time at 60 frames per second (36,000 Engine::Step calls) of
// a scene of 1,000 components on 100 objects.
//
//   Idle             components that override nothing
//   Timers           each also holds a repeating timer (period 0.2 s), all in
//                    step (same first delay, as the game's voice timers are)
//   TimersStaggered  the same timers, first delays spread over one period
//   Routines         each also runs a routine that waits for the next frame
//
// "frame" is the mean wall time per Engine::Step, in seconds (u = microseconds,
// m = milliseconds); "worst_frame" the longest single Step seen, which is what
// a player notices as a stutter (one frame at 60 Hz has 16.7 ms). Scene
// building is outside the timing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>

#include "engine/core/Core.h"

namespace {

using namespace engine;

constexpr int kObjects = 100;
constexpr int kComponentsPerObject = 10;
constexpr int kComponents = kObjects * kComponentsPerObject;
constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr int kFrames = 36000;  // 10 minutes of game time
constexpr float kTimerPeriod = 0.2f;

enum class Kind { Idle, Timers, TimersStaggered, Routines };

class Idle : public Component {};

class Ticking : public Component {
public:
    float firstDelay = kTimerPeriod;
    std::int64_t ticks = 0;

protected:
    void Start() override {
        InvokeRepeating("Tick", [this] { ++ticks; }, firstDelay, kTimerPeriod);
    }
};

class Looping : public Component {
public:
    std::int64_t frames = 0;

protected:
    void Start() override { StartRoutine(Loop()); }

private:
    Routine Loop() {
        for (;;) {
            co_await NextFrame{};
            ++frames;
        }
    }
};

void Build(Scene& scene, Kind kind) {
    for (int o = 0; o < kObjects; ++o) {
        GameObject& object = scene.CreateObject("object " + std::to_string(o));
        for (int c = 0; c < kComponentsPerObject; ++c) {
            int index = o * kComponentsPerObject + c;
            switch (kind) {
                case Kind::Idle: object.AddComponent<Idle>(); break;
                case Kind::Timers: object.AddComponent<Ticking>(); break;
                case Kind::TimersStaggered: {
                    // 12 frames make one period: spread the timers over them.
                    auto& t = object.AddComponent<Ticking>();
                    t.firstDelay = kTimerPeriod + static_cast<float>(index % 12) / 60.0f;
                    break;
                }
                case Kind::Routines: object.AddComponent<Looping>(); break;
            }
        }
    }
}

// What the components did, summed: proves the work really happened.
std::int64_t WorkDone(Scene& scene) {
    std::int64_t total = 0;
    for (auto& object : scene.objects())
        for (auto& c : object->components()) {
            if (auto* t = dynamic_cast<Ticking*>(c.get())) total += t->ticks;
            if (auto* l = dynamic_cast<Looping*>(c.get())) total += l->frames;
        }
    return total;
}

void BM_TenMinutes(benchmark::State& state, Kind kind) {
    std::int64_t work = 0;
    double worst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<Engine>();
        engine->RegisterScene("Bench", [kind](Scene& s) { Build(s, kind); });
        if (!engine->LoadSceneNow("Bench")) {
            state.SkipWithError("scene did not load");
            break;
        }
        state.ResumeTiming();

        for (int f = 0; f < kFrames; ++f) {
            auto begin = std::chrono::steady_clock::now();
            engine->Step(kFrameSeconds);
            worst = std::max(worst, std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
        }

        state.PauseTiming();
        work = WorkDone(*engine->activeScene());
        engine.reset();
        state.ResumeTiming();
    }
    // Each timer fires every 0.2 s of the 600 s (about 3,000 times); each routine once a frame.
    std::int64_t least = kind == Kind::Routines ? std::int64_t{kComponents} * (kFrames - 1)
                         : kind == Kind::Idle  ? 0
                                               : std::int64_t{kComponents} * 2990;
    if (work < least) state.SkipWithError(("too little work done: " + std::to_string(work)).c_str());
    state.counters["frame"] =
        benchmark::Counter(kFrames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["worst_frame"] = worst;
    state.counters["components"] = kComponents;
}

BENCHMARK_CAPTURE(BM_TenMinutes, Idle, Kind::Idle)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TenMinutes, Timers, Kind::Timers)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TenMinutes, TimersStaggered, Kind::TimersStaggered)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TenMinutes, Routines, Kind::Routines)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
