// Frame time of the windowed game: 200 meshes, a road, the staff camera, world
// text and the open pause menu at 1280x720. Under Xvfb this is Mesa's software
// renderer, the slowest GL the game meets.
//   xvfb-run -a -s "-screen 0 1280x720x24" build/bench/bench_render
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <numeric>
#include <vector>

#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "engine/core/Core.h"
#include "engine/input/Input.h"
#include "engine/platform/Folders.h"
#include "engine/platform/PreferenceStore.h"
#include "game/GameRules.h"
#include "game/kart/KartMovement.h"
#include "game/track/Racer.h"
#include "game/track/TrackManager.h"
#include "tests/support/ScriptedKartInput.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/ParticleBurst.h"
#include "engine/graphics/WorldText.h"
#include "engine/render/Renderer.h"
#include "engine/render/UiRenderer.h"
#include "engine/render/Window.h"
#include "engine/ui/Controls.h"
#include "game/ghost/GhostFile.h"
#include "game/scenes/SampleScene.h"

namespace {

void BuildScene(engine::Scene& s, bool menu) {
    auto& camObject = s.CreateObject("Main Camera");
    camObject.transform().SetPosition({0, 12, -30});
    camObject.transform().SetRotation(glm::angleAxis(glm::radians(20.0f), glm::vec3(1, 0, 0)));
    camObject.AddComponent<engine::Camera>();

    auto& staffCam = s.CreateObject("Staff Camera");
    staffCam.transform().SetPosition({500, 2, -10});
    auto& staff = staffCam.AddComponent<engine::Camera>();
    staff.projection = engine::Camera::Projection::Orthographic;
    staff.orthographicSize = 3;
    staff.viewport = {0.7f, 0.7f, 0.3f, 0.3f};
    staff.depth = 1;
    staff.backgroundColor = engine::Color::White();

    std::vector<glm::vec3> loop;
    for (int i = 0; i < 64; ++i) {
        float a = 6.2831853f * static_cast<float>(i) / 64;
        loop.push_back({40 * std::cos(a), 0, 25 * std::sin(a)});
    }
    auto& road = s.CreateObject("Road").AddComponent<engine::MeshRenderer>();
    road.mesh = engine::MeshDesc::Ribbon(loop, 8, 0);
    road.material.SetColor("_Color", {0.3f, 0.3f, 0.32f, 1});
    std::vector<glm::vec3> outside;
    for (glm::vec3 p : loop) outside.push_back(p * 1.12f);
    auto& wall = s.CreateObject("Wall").AddComponent<engine::MeshRenderer>();
    wall.mesh = engine::MeshDesc::Ribbon(outside, 0, 1);
    wall.material.SetColor("_Color", {0.8f, 0.2f, 0.2f, 1});

    // 200 meshes in all, the two ribbons included.
    for (int i = 0; i < 198; ++i) {
        auto& o = s.CreateObject("Prop");
        o.transform().SetPosition({static_cast<float>(i % 20) * 4 - 38, 0.5f, static_cast<float>(i / 20) * 5 - 20});
        auto& r = o.AddComponent<engine::MeshRenderer>();
        switch (i % 3) {
            case 0: r.mesh = engine::MeshDesc::Box({1, 1, 1}); break;
            case 1: r.mesh = engine::MeshDesc::Cylinder(1, 1); break;
            default: r.mesh = engine::MeshDesc::Sphere(1); break;
        }
        r.material.SetColor("_Color", {static_cast<float>(i % 7) / 7, 0.6f, static_cast<float>(i % 5) / 5, 1});
    }
    auto& clef = s.CreateObject("trebleclef");
    clef.transform().SetPosition({499, 2, 0});
    auto& glyph = clef.AddComponent<engine::WorldText>();
    glyph.text = engine::glyphs::kTrebleClef;
    glyph.size = 3;
    auto& sparks = s.CreateObject("Sparks").AddComponent<engine::ParticleBurst>();
    sparks.transform().SetPosition({0, 3, 0});
    sparks.count = 64;
    sparks.gravity = 0;
    sparks.speed = 0.5f;
    sparks.lifetime = 1e9f;  // keep them on screen for the whole run
    sparks.Play();

    if (!menu) return;
    // The pause menu, open.
    auto& canvas = s.CreateObject("Menu");
    canvas.AddComponent<engine::Canvas>();
    auto add = [&]<class T>(const char* name, glm::vec2 pos) -> T& {
        auto& c = s.CreateObject(name, &canvas).AddComponent<T>();
        c.layout = {{0.5f, 0.5f}, pos, {220, 34}};
        c.label = name;
        return c;
    };
    auto& title = add.operator()<engine::Text>("title", {0, -200});
    title.text = "<size=32>notekart</size> <color=#ffcc00>paused</color>";
    title.richText = true;
    add.operator()<engine::Button>("Resume", {0, -140});
    add.operator()<engine::Button>("Restart", {0, -100});
    add.operator()<engine::Button>("Quit", {0, -60});
    add.operator()<engine::Toggle>("Tuner", {0, -20});
    add.operator()<engine::Dropdown>("Clef", {0, 20}).options = {"Treble", "Bass"};
    add.operator()<engine::Dropdown>("Level", {0, 60}).options = {"1", "1+", "2", "2+", "3", "Steer", "Custom"};
    add.operator()<engine::InputField>("Pitch", {0, 100}).SetTextWithoutNotify("440");
    add.operator()<engine::InputField>("Name", {0, 140}).SetTextWithoutNotify("player");
}

// Measures whole frames of the scene `name` that `registerScenes` registers.
void MeasureFrames(benchmark::State& state, const std::function<void(engine::Engine&)>& registerScenes,
                   const char* name, bool menu, const std::function<void(engine::Scene&)>& prepare = {},
                   int width = 1280, int height = 720) {
    engine::render::WindowSettings settings;
    settings.vsync = false;
    settings.width = width;
    settings.height = height;
    auto window = engine::render::Window::Open(settings);
    if (!window) {
        state.SkipWithError(window.error().c_str());
        return;
    }
    std::vector<double> frameMs;
    {
        engine::Engine eng;
        eng.AddSystem<engine::render::Renderer>(**window);
        eng.AddSystem<engine::render::UiRenderer>(**window).SetOverlayVisible(menu);
        registerScenes(eng);
        if (!eng.LoadSceneNow(name)) {
            state.SkipWithError("scene did not load");
            return;
        }
        if (prepare) prepare(*eng.activeScene());
        for (int i = 0; i < 10; ++i) {  // warm-up: shader compile, font atlas, first uploads
            eng.Step(1.0 / 60);
            (*window)->Present();
        }
        frameMs.reserve(static_cast<std::size_t>(state.max_iterations));
        for (auto _ : state) {
            const auto t0 = std::chrono::steady_clock::now();
            eng.Step(1.0 / 60);
            (*window)->Present();
            const auto t1 = std::chrono::steady_clock::now();
            frameMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        }
        // NOTEKART_BENCH_PNG=file.png saves the last frame, to see what was measured.
        if (const char* png = std::getenv("NOTEKART_BENCH_PNG")) {
            eng.Step(1.0 / 60);
            if (auto written = engine::render::WritePng(png, eng.GetSystem<engine::render::Renderer>().ReadPixels());
                !written)
                std::fprintf(stderr, "%s\n", written.error().c_str());
        }
        eng.UnloadScene();
    }
    std::vector<double> sorted = frameMs;
    std::sort(sorted.begin(), sorted.end());
    const double mean = std::accumulate(sorted.begin(), sorted.end(), 0.0) / static_cast<double>(sorted.size());
    const double p95 = sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(0.95 * static_cast<double>(sorted.size())))];
    state.counters["mean_ms"] = mean;
    state.counters["p95_ms"] = p95;
    state.counters["fps"] = 1000.0 / mean;
}
void BM_Frame(benchmark::State& state) {
    const bool menu = state.range(0) != 0;
    MeasureFrames(
        state, [menu](engine::Engine& e) { e.RegisterScene("Bench", [menu](engine::Scene& s) { BuildScene(s, menu); }); },
        "Bench", menu);
}
// Argument 1: with the open menu and the frame-time overlay (the figure that
// counts); 0: the 3D picture alone, to see what the UI costs.
BENCHMARK(BM_Frame)->Arg(1)->Arg(0)->Iterations(300)->Unit(benchmark::kMillisecond);

// The game's own scene as the player sees it: the engine systems of a run
// (preferences and records in a temp folder, scripted buttons, no sound card),
// the track from its file, the chase camera behind the real kart at full
// throttle, the staff with middle C and its ledger line, the race's read-outs.
void InstallGame(engine::Engine& e) {
    static const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("notekart_bench_render_" + std::to_string(::getpid()));
    e.AddSystem<engine::PersistentDataFolder>(folder);
    e.AddSystem<engine::PreferenceStore>();
    e.AddSystem<engine::Input>(std::make_unique<engine::ScriptedInput>());
    game::RegisterScenes(e);
}

// Starts the race in its first frame, once the track manager has registered
// the kart (its Start takes the kart's control): the countdown skipped.
class StartRaceAtOnce : public engine::Component {
public:
    KartGame::Track::TrackManager* manager = nullptr;

protected:
    void Update() override {
        if (manager) manager->StartRace();
        manager = nullptr;
    }
};

// Call before the scene's first frame: full throttle (the kart takes its
// input at start), the menu closed, the race under way from the first frame.
void StartRacing(engine::Scene& s, bool menuOpen) {
    const game::SampleSceneObjects& g = *game::SampleSceneOf(s);
    auto& throttle = g.kart.object().AddComponent<testing_support::ScriptedKartInput>();
    throttle.acceleration = 1;
    g.kart.built.movement->input = &throttle;
    g.menu.metaGame->ToggleMainMenu(false);
    g.kart.object().AddComponent<StartRaceAtOnce>().manager = g.race.trackManager;
    if (menuOpen) g.menu.metaGame->ToggleMainMenu(true);
    const glm::vec3 p = g.staff.notehead->transform().position();
    g.staff.notehead->transform().SetPosition({p.x, 2.14f, p.z});  // middle C, with its ledger line
}

// First argument 0: the race; 1: the same with the pause menu open over it.
// Second: the window's height, 720 (1280 x 720) or 1080 (1920 x 1080; run
// under an Xvfb screen that large: xvfb-run -s "-screen 0 1920x1080x24").
void BM_SampleScene(benchmark::State& state) {
    const bool menuOpen = state.range(0) != 0;
    const int height = static_cast<int>(state.range(1));
    MeasureFrames(
        state, InstallGame, game::kSampleScene, /*overlay=*/false,
        [menuOpen](engine::Scene& s) { StartRacing(s, menuOpen); }, height * 16 / 9, height);
}
BENCHMARK(BM_SampleScene)
    ->Args({0, 720})
    ->Args({1, 720})
    ->Args({0, 1080})
    ->Args({1, 1080})
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);

// The ghost of a stored best lap in view: driving up the main straight
// ahead of the player's kart, 16 units/s from 10 units past the line. The
// measured frames begin once it is shown; argument 1 draws it, 0 has the
// setting off (the same scene, the same recording, nothing drawn), so the
// difference of the two is what drawing the ghost costs.
void InstallGameWithGhost(engine::Engine& e) {
    InstallGame(e);
    game::GhostLap lap;
    lap.trackName = "Meadow";
    lap.stepSeconds = e.time().fixedDeltaTime();
    lap.lapSeconds = 30;
    for (int i = 0; i < 600; ++i)
        lap.poses.push_back({{0, 0.5f, 10 + 16 * lap.stepSeconds * static_cast<float>(i)}, glm::quat(1, 0, 0, 0)});
    const auto file = game::GhostFilePath(e.GetSystem<engine::PersistentDataFolder>().path(), "Meadow");
    if (auto saved = game::SaveGhost(file, lap); !saved) std::fprintf(stderr, "%s\n", saved.error().c_str());
}

void BM_GhostInView(benchmark::State& state) {
    const bool drawn = state.range(0) != 0;
    MeasureFrames(state, InstallGameWithGhost, game::kSampleScene, /*overlay=*/false, [drawn](engine::Scene& s) {
        StartRacing(s, /*menuOpen=*/false);
        const game::SampleSceneObjects& g = *game::SampleSceneOf(s);
        g.menu.ghostenabled->SetIsOnWithoutNotify(drawn);
        // Up to the line, where the ghost's lap and the player's begin.
        for (int i = 0; i < 600 && g.kart.racer->GetCurrentLap() < 1; ++i) s.engine().Step(1.0 / 60);
        // The ghost shows from the first fixed step after the crossing.
        for (int i = 0; i < 3; ++i) s.engine().Step(1.0 / 60);
        if (drawn != g.ghost.ghost->activeSelf()) std::fprintf(stderr, "the ghost is not as it should be\n");
    });
}
BENCHMARK(BM_GhostInView)->Arg(0)->Arg(1)->Iterations(300)->Unit(benchmark::kMillisecond);

// From nothing (the window already open) to the first drawn frame of the
// menu: the engine, the scene's build (the track file, meshes, colliders),
// its first frame and the buffer swap. The window's own opening is timed
// apart, as `window_ms`.
void BM_StartToMenuFrame(benchmark::State& state) {
    double windowMs = 0, firstFrameMs = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        engine::render::WindowSettings settings;
        settings.vsync = false;
        auto window = engine::render::Window::Open(settings);
        if (!window) {
            state.SkipWithError(window.error().c_str());
            return;
        }
        const auto t1 = std::chrono::steady_clock::now();
        {
            engine::Engine eng;
            eng.AddSystem<engine::render::Renderer>(**window);
            eng.AddSystem<engine::render::UiRenderer>(**window);
            InstallGame(eng);
            if (!eng.LoadSceneNow(game::kSampleScene)) {
                state.SkipWithError("scene did not load");
                return;
            }
            eng.Step(1.0 / 60);
            (*window)->Present();
            const auto t2 = std::chrono::steady_clock::now();
            windowMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
            firstFrameMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
            eng.UnloadScene();
        }
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["window_ms"] = windowMs / n;
    state.counters["first_menu_frame_ms"] = firstFrameMs / n;
}
BENCHMARK(BM_StartToMenuFrame)->Iterations(5)->Unit(benchmark::kMillisecond);

// Resident memory after a whole 3-lap race drawn at 1280 x 720 (simulated
// frames of 1/60 s, as fast as the renderer goes): VmRSS and its peak VmHWM.
long StatusKilobytes(const char* field) {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    const std::size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, n) == 0) kb = std::strtol(line + n + 1, nullptr, 10);
    std::fclose(f);
    return kb;
}
void BM_ThreeLapRaceMemory(benchmark::State& state) {
    engine::render::WindowSettings settings;
    settings.vsync = false;
    auto window = engine::render::Window::Open(settings);
    if (!window) {
        state.SkipWithError(window.error().c_str());
        return;
    }
    for (auto _ : state) {
        engine::Engine eng;
        eng.AddSystem<engine::render::Renderer>(**window);
        eng.AddSystem<engine::render::UiRenderer>(**window);
        InstallGame(eng);
        if (!eng.LoadSceneNow(game::kSampleScene)) {
            state.SkipWithError("scene did not load");
            return;
        }
        StartRacing(*eng.activeScene(), false);
        const game::SampleSceneObjects& g = *game::SampleSceneOf(eng);
        g.menu.lapsdropdown->SetValue(KartGame::KartSystems::OptionOfLaps(3));
        int frames = 0;
        eng.Step(1.0 / 60);
        while (g.race.trackManager->IsRaceRunning() && frames < 60 * 240) {
            eng.Step(1.0 / 60);
            (*window)->Present();
            ++frames;
        }
        state.counters["race_s"] = frames / 60.0;
        state.counters["laps"] = static_cast<double>(g.kart.racer->GetLapTimes().size());
        state.counters["rss_mb"] = static_cast<double>(StatusKilobytes("VmRSS:")) / 1024;
        state.counters["peak_rss_mb"] = static_cast<double>(StatusKilobytes("VmHWM:")) / 1024;
        eng.UnloadScene();
    }
}
BENCHMARK(BM_ThreeLapRaceMemory)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
