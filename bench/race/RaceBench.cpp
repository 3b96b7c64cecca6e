// A 3-lap headless race with the synthesized singer, as
//   notekart --headless --singer --laps 3 --level L --seed 1
// runs it: the whole game (audio at 48 kHz, analysis, drills, kart, triggers,
// records) in simulated frames of 1/60 s, as fast as the machine allows.
//
//   speedup       game seconds of the race per second of wall time
//   game_s        game time from start to the finish
//   peak_rss_mb   the process's peak resident memory (getrusage), so far
//
// Arguments: the level, and 1 to mix the speakers as a run with sound would
// (a headless run does not: only what the voice analyses is made), for the
// figure beside.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/CommandLine.h"
#include "app/HeadlessRace.h"
#include "engine/audio/AudioSystem.h"

namespace {

double PeakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void BM_HeadlessRace(benchmark::State& state) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "notekart-bench-race";
    std::FILE* sink = std::fopen("/dev/null", "w");
    double game = 0, wall = 0;
    int finished = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(dir);
        auto options = app::ParseCommandLine({"--headless", "--singer", "--laps", "3", "--level",
                                              std::to_string(state.range(0)), "--seed", "1", "--data-dir",
                                              dir.string()});
        if (!options) {
            state.SkipWithError(options.error().c_str());
            break;
        }
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        auto race = app::HeadlessRace::Create(*options, sink);
        if (!race) {
            state.SkipWithError(race.error().c_str());
            break;
        }
        if (state.range(1) == 1) (*race)->engine().GetSystem<engine::AudioSystem>().SetSpeakersHeard(true);
        (*race)->Frame();
        (*race)->ChooseAndStart();
        finished += (*race)->RunToEnd(sink) == 0;
        game += (*race)->engine().time().timeAsDouble();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    std::fclose(sink);
    std::filesystem::remove_all(dir);
    state.counters["speedup"] = wall > 0 ? game / wall : 0;
    state.counters["game_s"] = game / static_cast<double>(state.iterations());
    state.counters["finished"] = finished;
    state.counters["peak_rss_mb"] = PeakRssMb();
}
BENCHMARK(BM_HeadlessRace)->Args({0, 0})->Args({4, 0})->Args({4, 1})->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
