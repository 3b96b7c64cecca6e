// The record codec and the time read-out's formatting: what a race stop and
// one frame of the read-out cost.
#include <benchmark/benchmark.h>

#include "game/track/TimeFormat.h"
#include "game/track/TrackRecord.h"

namespace {

using KartGame::Track::TrackRecord;

const TrackRecord kRecord{"Oval", 3, 61.25f, "Player"};

void BM_EncodeTrackRecord(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(KartGame::Track::EncodeTrackRecord(kRecord));
}
BENCHMARK(BM_EncodeTrackRecord);

void BM_DecodeTrackRecord(benchmark::State& state) {
    const auto bytes = KartGame::Track::EncodeTrackRecord(kRecord);
    for (auto _ : state) benchmark::DoNotOptimize(KartGame::Track::DecodeTrackRecord(bytes));
}
BENCHMARK(BM_DecodeTrackRecord);

void BM_FormatTime(benchmark::State& state) {
    float t = 61.2f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(KartGame::Track::FormatTime(t, '.'));
        t += 0.01f;
    }
}
BENCHMARK(BM_FormatTime);

}  // namespace

BENCHMARK_MAIN();
