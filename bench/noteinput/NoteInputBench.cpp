// From a key of the computer keyboard's piano going down to the kart
// accelerating, in the game's own scene: the race started as a player starts
// it (note input "keyboard", the custom level with C only), the kart at rest,
// the A key (C4) pressed at the start of a frame, then frames of 1/240 s
// until the kart's speed has grown.
// Run: build/bench/bench_noteinput
//
// Counters: fixed_steps (fixed steps of 0.02 s from the press to the first
// one whose speed grew: 1 means the very next step drives; the voice's 0.2 s
// pitch check alone would make it up to 10), ms_game (the same in game time).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/CommandLine.h"
#include "app/HeadlessRace.h"
#include "engine/core/Core.h"
#include "engine/input/Input.h"
#include "game/play/RaceStatus.h"

namespace {

struct Game {
    std::filesystem::path data = std::filesystem::temp_directory_path() / "notekart_bench_noteinput";
    std::unique_ptr<app::HeadlessRace> race;
    std::FILE* out = std::tmpfile();

    Game() {
        std::filesystem::remove_all(data);
        auto options = app::ParseCommandLine({"--headless", "--note-input", "keyboard", "--level", "6", "--notes", "C",
                                              "--data-dir", data.string()});
        if (!options) return;
        options->frameSeconds = 1.0 / 240;
        auto created = app::HeadlessRace::Create(*options, out);
        if (!created) return;
        race = std::move(created.value());
        race->ChooseAndStart();
        // The countdown, until the kart has control.
        for (int i = 0; i < 240 * 20 && !race->status().running; ++i) race->Frame();
    }
    ~Game() {
        race.reset();
        std::fclose(out);
        std::filesystem::remove_all(data);
    }
    engine::ScriptedInput& keys() {
        return static_cast<engine::ScriptedInput&>(race->engine().GetSystem<engine::Input>().backend());
    }
    float speed() const { return race->parts().kart->LocalSpeed(); }
};

void BM_KeyToAcceleration(benchmark::State& state) {
    Game game;
    if (!game.race || !game.race->status().running) {
        state.SkipWithError("the race did not start");
        return;
    }
    const engine::Time& time = game.race->engine().time();
    double steps = 0, seconds = 0, worst = 0;
    long presses = 0;
    for (auto _ : state) {
        state.PauseTiming();
        game.keys().ReleaseKey(engine::Key::A);
        // At rest again (no note: the kart coasts to a stop).
        for (int i = 0; i < 240 * 30 && std::abs(game.speed()) > 1e-3f; ++i) game.race->Frame();
        // A press at a different moment within the fixed step each time.
        for (long i = 0; i < presses % 4; ++i) game.race->Frame();
        const float before = game.speed();
        const double pressedAt = time.timeAsDouble();
        const double stepAt = time.fixedTimeAsDouble();
        state.ResumeTiming();
        game.keys().PressKey(engine::Key::A);
        int frames = 0;
        while (game.speed() <= before && frames < 240 * 2) {
            game.race->Frame();
            ++frames;
        }
        state.PauseTiming();
        const double s = std::round((time.fixedTimeAsDouble() - stepAt) / time.fixedDeltaTime());
        steps += s;
        worst = std::max(worst, s);
        seconds += time.timeAsDouble() - pressedAt;
        ++presses;
        state.ResumeTiming();
    }
    state.counters["fixed_steps"] = steps / static_cast<double>(presses);
    state.counters["fixed_steps_worst"] = worst;
    state.counters["ms_game"] = 1000 * seconds / static_cast<double>(presses);
}
BENCHMARK(BM_KeyToAcceleration)->Iterations(20)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
