// The cost of the engine sound on the audio thread: one filter callback on a
// 512-frame stereo block (about 11 ms of sound at 48 kHz), as a sound card
// asks for it.
//
//   BM_EngineAudioBlock/<speed %>/<clips>   speed as a percentage of top
//       speed (0 idles at 900 rpm, 100 runs at 10000 rpm: a stroke every
//       3 ms); clips 1 plays the generated stroke sounds, 0 the built-in tone.
//
// "ns_per_frame" is the time per sample frame (reported in seconds with an SI
// prefix: 9n is 9 ns); "allocs_per_call" counts operator new calls inside the
// timed loop and must be 0.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Core.h"
#include "game/kart/EngineAudio.h"
#include "game/kart/KartPresentation.h"

long long AllocationCount();  // AllocationCounter.cpp

namespace {

using KartGame::KartSystems::EngineAudio;

class BenchKart : public engine::Component, public KartGame::KartSystems::IKartInfo {
public:
    float speed = 0;
    KartGame::KartSystems::KartStats stats = [] {
        KartGame::KartSystems::KartStats s;
        s.topSpeed = 10;
        return s;
    }();
    glm::vec3 Position() const override { return {}; }
    glm::quat Rotation() const override { return {1, 0, 0, 0}; }
    const KartGame::KartSystems::KartStats& CurrentStats() const override { return stats; }
    glm::vec3 Velocity() const override { return {}; }
    glm::vec3 Movement() const override { return {}; }
    float LocalSpeed() const override { return speed; }
    bool IsGrounded() const override { return true; }
    KartGame::KartSystems::GroundInfo CurrentGroundInfo() const override { return {}; }
};

void LoadClip(EngineAudio::Stroke& stroke, const char* file) {
    auto clip = engine::LoadAudioClip(KartGame::KartSystems::KartPresentationOptions::DefaultStrokeSoundFolder() + "/" + file);
    if (clip) stroke.clip = clip.value();
}

void BM_EngineAudioBlock(benchmark::State& state) {
    const float speedPercent = static_cast<float>(state.range(0));
    const bool clips = state.range(1) != 0;
    engine::Engine engine;
    engine.random().UseSeed(3);
    BenchKart* kart = nullptr;
    EngineAudio* audio = nullptr;
    engine.RegisterScene("Bench", [&](engine::Scene& s) {
        auto& k = s.CreateObject("Kart");
        kart = &k.AddComponent<BenchKart>();
        k.AddComponent<engine::AudioSource>();  // silent without an audio system: the bench calls the filter itself
        audio = &k.AddComponent<EngineAudio>();
        audio->kartInfo.Set(kart);
        if (clips) {
            LoadClip(audio->intake, "engine_intake.wav");
            LoadClip(audio->compression, "engine_compression.wav");
            LoadClip(audio->combustion, "engine_combustion.wav");
            LoadClip(audio->exhaust, "engine_exhaust.wav");
        }
    });
    if (!engine.LoadSceneNow("Bench").ok()) {
        state.SkipWithError("scene");
        return;
    }
    kart->speed = speedPercent / 10.0f;
    engine.Run(2, 0.02);

    std::vector<float> block(512 * 2, 0.0f);
    const long long before = AllocationCount();
    for (auto _ : state) {
        audio->OnAudioFilterRead(block, 2);
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
    }
    const long long allocations = AllocationCount() - before;
    state.counters["allocs_per_call"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
    state.counters["ns_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * 512,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    engine.UnloadScene();
}
BENCHMARK(BM_EngineAudioBlock)->ArgsProduct({{0, 50, 100}, {0, 1}})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
