// What a note's statistics cost the game thread: handing one finished row to
// the writer's queue (what happens at a note's first right sound), beside what
// the same row costs written straight to the file in a transaction of its own
// (what a write on the game thread would cost), and the worker's throughput.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "game/stats/NoteStatsStore.h"
#include "game/stats/NoteStatsWriter.h"

namespace {

using namespace KartGame::Stats;

std::filesystem::path Fresh(const char* name) {
    auto dir = std::filesystem::temp_directory_path() / ("notekart_bench_stats_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto file = dir / name;
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix);
    return file;
}

NoteShowing Row(int i) {
    NoteShowing n;
    n.written = "E4";
    n.sounding = 64;
    n.clef = "treble";
    n.level = 2;
    n.input = "classic";
    n.shownUnix = 1.8e9 + i;
    n.foundAfter = 0.5 + (i % 7) * 0.1;
    return n;
}

// The game thread's side: one push. The worker writes behind it.
void BM_RecordOnGameThread(benchmark::State& state) {
    NoteStatsWriter writer(Fresh("queued.sqlite"));
    const auto race = writer.BeginRace({"Meadow", 3, 2, "treble", 1.8e9});
    int i = 0;
    for (auto _ : state) writer.Record(race, Row(i++));
    writer.Flush();  // after the timed loop: the worker's part is not the game thread's
}
BENCHMARK(BM_RecordOnGameThread);

// What the game thread would wait for if it wrote each row itself.
void BM_WriteOneRowDirectly(benchmark::State& state) {
    auto store = NoteStatsStore::Open(Fresh("direct.sqlite"));
    if (!store) {
        state.SkipWithError(store.error().c_str());
        return;
    }
    auto race = (*store)->AddRace({"Meadow", 3, 2, "treble", 1.8e9});
    if (!race) {
        state.SkipWithError(race.error().c_str());
        return;
    }
    int i = 0;
    for (auto _ : state) {
        const NoteShowing row = Row(i++);
        if (!(*store)->AddNotes(*race, std::span(&row, 1))) state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_WriteOneRowDirectly);

// A whole race's rows through the worker, until they are on the disk.
void BM_WorkerWritesARace(benchmark::State& state) {
    NoteStatsWriter writer(Fresh("worker.sqlite"));
    for (auto _ : state) {
        const auto race = writer.BeginRace({"Meadow", 3, 2, "treble", 1.8e9});
        for (int i = 0; i < 40; ++i) writer.Record(race, Row(i));
        writer.Flush();
    }
    state.SetItemsProcessed(state.iterations() * 40);
}
BENCHMARK(BM_WorkerWritesARace)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
