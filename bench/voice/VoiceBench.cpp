// The cost of one pitch analysis, as the game runs it five times a second:
//
//   AnalyzeSound   KeyboardInput::AnalyzeSound at the default sizes (1024
//                  level samples, 1024 bins, so a 2048-point Blackman-Harris
//                  FFT) on the live audio source: copy of the latest samples
//                  under the audio lock, window, FFT, magnitudes, the peak
//                  pick, refinement and folding.
//   AubioYinFft    aubio's "yinfft" pitch detector on the same 2048-sample
//                  blocks (window 2048, hop 2048, 48 kHz), for comparison.
//   PitchDetector  the precise listening's detector (engine::PitchDetector)
//                  on those same blocks: the normalised square difference
//                  through one zero-padded FFT and its inverse, the lag choice
//                  and the refinement.
//
// Both analyse a voice-like C4 (261.63 Hz, amplitude 0.3) from the
// synthesized singer. "allocs_per_call" counts operator new calls inside the
// timed loop (it must be 0 for AnalyzeSound); "hz" is the pitch each reads.
#include <aubio/aubio.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <functional>

#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Core.h"
#include "game/voice/KeyboardInput.h"
#include "game/voice/PartialEvidence.h"

long long AllocationCount();  // AllocationCounter.cpp

namespace {

constexpr int kRate = 48000;
constexpr float kTone = 261.63f;
constexpr float kAmplitude = 0.3f;

// A voice component alone in a scene, listening to the singer holding a
// voice-like C4; `configure` sets the component up before it starts. `voice`
// is nullptr when the scene does not load.
struct VoiceOnASinger {
    engine::Engine engine;
    KartGame::KartSystems::KeyboardInput* voice = nullptr;

    explicit VoiceOnASinger(const std::function<void(KartGame::KartSystems::KeyboardInput&)>& configure = {}) {
        // The bare voice component warns about its missing scene links at every
        // start, and the benchmarks start it many times: only the figures matter here.
        engine::Log::SetStderrEnabled(false);
        auto& audio =
            engine.AddSystem<engine::AudioSystem>(engine, std::make_unique<engine::OfflineAudioDevice>(kRate, 2));
        auto singer = std::make_shared<engine::SynthSinger>(engine::SingerVoice::Voice(), 5);
        singer->Hold(kTone, kAmplitude);
        audio.microphone().UseCaptureSource(singer);
        engine.RegisterScene("Bench", [&](engine::Scene& s) {
            voice = &s.CreateObject("Kart").AddComponent<KartGame::KartSystems::KeyboardInput>();
            if (configure) configure(*voice);
        });
        if (!engine.LoadSceneNow("Bench").ok()) voice = nullptr;
    }
};

void CountAllocations(benchmark::State& state, long long before) {
    const long long allocations = AllocationCount() - before;
    state.counters["allocs_per_call"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}

void BM_AnalyzeSound(benchmark::State& state) {
    VoiceOnASinger bench;
    auto* voice = bench.voice;
    if (!voice) {
        state.SkipWithError("scene");
        return;
    }
    engine::Engine& engine = bench.engine;
    engine.Run(50, 0.02);  // one second of singing
    voice->AnalyzeSound();  // first call at this size: plan and buffers are made here
    const long long before = AllocationCount();
    for (auto _ : state) {
        voice->AnalyzeSound();
        benchmark::DoNotOptimize(voice->ammendedPitchValue);
    }
    CountAllocations(state, before);
    state.counters["hz"] = voice->pitchValue;
}
BENCHMARK(BM_AnalyzeSound)->Unit(benchmark::kMicrosecond);

void BM_AubioYinFft(benchmark::State& state) {
    constexpr int kBlock = 2048;
    constexpr int kBlocks = 16;
    engine::SynthSinger singer(engine::SingerVoice::Voice(), 5);
    singer.Hold(kTone, kAmplitude);
    std::vector<float> sung(static_cast<std::size_t>(kBlock) * kBlocks);
    singer.Generate(sung, kRate);

    aubio_pitch_t* pitch = new_aubio_pitch("yinfft", kBlock, kBlock, kRate);
    aubio_pitch_set_unit(pitch, "Hz");
    // One vector per block, filled up front, so the timed loop is the detector alone.
    std::vector<fvec_t*> blocks;
    for (int b = 0; b < kBlocks; ++b) {
        fvec_t* in = new_fvec(kBlock);
        for (int i = 0; i < kBlock; ++i)
            in->data[i] = sung[static_cast<std::size_t>(b) * kBlock + static_cast<std::size_t>(i)];
        blocks.push_back(in);
    }
    fvec_t* out = new_fvec(1);
    aubio_pitch_do(pitch, blocks[0], out);
    std::size_t block = 0;
    const long long before = AllocationCount();
    for (auto _ : state) {
        aubio_pitch_do(pitch, blocks[block], out);
        block = (block + 1) % blocks.size();
        benchmark::DoNotOptimize(out->data[0]);
    }
    CountAllocations(state, before);
    state.counters["hz"] = out->data[0];
    del_fvec(out);
    for (fvec_t* in : blocks) del_fvec(in);
    del_aubio_pitch(pitch);
}
BENCHMARK(BM_AubioYinFft)->Unit(benchmark::kMicrosecond);

void BM_PitchDetector(benchmark::State& state) {
    constexpr int kBlock = 2048;
    constexpr int kBlocks = 16;
    engine::SynthSinger singer(engine::SingerVoice::Voice(), 5);
    singer.Hold(kTone, kAmplitude);
    std::vector<float> sung(static_cast<std::size_t>(kBlock) * kBlocks);
    singer.Generate(sung, kRate);
    engine::PitchDetector detector;
    auto blockAt = [&](std::size_t b) { return std::span<const float>(sung).subspan(b * kBlock, kBlock); };
    engine::PitchEstimate heard = detector.Detect(blockAt(0), kRate);  // plans the transforms
    std::size_t block = 0;
    const long long before = AllocationCount();
    for (auto _ : state) {
        heard = detector.Detect(blockAt(block), kRate);
        block = (block + 1) % kBlocks;
        benchmark::DoNotOptimize(heard);
    }
    CountAllocations(state, before);
    state.counters["hz"] = heard.hz;
}
BENCHMARK(BM_PitchDetector)->Unit(benchmark::kMicrosecond);

// What the held note's narrowband evidence adds to a check that hears
// nothing of it (the only checks that ask for it): one windowed spectrum of
// the 2048-sample block and three partials against their neighbours. The
// block is a faint A4 in white noise, so every call does the whole work.
void BM_PartialEvidence(benchmark::State& state) {
    constexpr int kBlock = 2048;
    std::vector<float> block(kBlock);
    std::uint64_t noise = 88172645463325252ull;
    for (std::size_t i = 0; i < block.size(); ++i) {
        noise ^= noise << 13;
        noise ^= noise >> 7;
        noise ^= noise << 17;
        const float white = static_cast<float>(noise >> 40) / static_cast<float>(1 << 23) - 1.0f;
        block[i] = 0.002f * std::sin(2.0f * 3.14159265f * 440.0f * static_cast<float>(i) / kRate) + 0.01f * white;
    }
    KartGame::KartSystems::PartialEvidence evidence;
    evidence.Prepare(kBlock);
    float prominence = 0;
    const long long before = AllocationCount();
    for (auto _ : state) {
        prominence = evidence.ProminenceDb(block, 440.0f, kRate);
        benchmark::DoNotOptimize(prominence);
    }
    CountAllocations(state, before);
    state.counters["prominence_db"] = prominence;
}
BENCHMARK(BM_PartialEvidence)->Unit(benchmark::kMicrosecond);

// Precise listening's check as the game runs it at every frame: the latest
// 2 x binSize samples copied under the audio lock, the detector, the faded-end
// test and HeldPitch (PreciseCheck), then the drive; a steady note, so the
// evidence is not asked for (BM_PartialEvidence is what it adds when it is).
// "core_share_pct" is the share of one core that 100 checks a second would
// take (the most the game makes: one per frame, at most every 10 ms).
void BM_ResponsiveCheck(benchmark::State& state) {
    VoiceOnASinger bench([](KartGame::KartSystems::KeyboardInput& v) {
        v.listening = KartGame::KartSystems::ListeningMode::Precise;
        v.forwardnote = 1;
    });
    auto* voice = bench.voice;
    if (!voice) {
        state.SkipWithError("scene");
        return;
    }
    engine::Engine& engine = bench.engine;
    engine.Run(200, 1.0 / 60.0);  // past the first delay: the checks run
    const long long before = AllocationCount();
    for (auto _ : state) {
        voice->CheckClosely();
        benchmark::DoNotOptimize(voice->heardPitchValue);
    }
    CountAllocations(state, before);
    state.counters["hz"] = voice->heardPitchValue;
    state.counters["accel"] = voice->Acceleration();
    state.counters["core_share_pct"] = benchmark::Counter(
        static_cast<double>(state.iterations()) / 1e4, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ResponsiveCheck)->Unit(benchmark::kMicrosecond);

// One second of a voice-like singer at 48 kHz, as the headless race's
// microphone asks for it: fundamental, five harmonics, vibrato and breath.
void BM_SingerSecond(benchmark::State& state) {
    engine::SynthSinger singer(engine::SingerVoice::Voice(), 5);
    singer.Hold(kTone, kAmplitude);
    std::vector<float> second(kRate);
    for (auto _ : state) {
        singer.Generate(second, kRate);
        benchmark::DoNotOptimize(second.data());
    }
    state.counters["ns_per_sample"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kRate, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SingerSecond)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
