#include "app/WindowedRun.h"

#include "app/PlatformSetup.h"
#include "app/RaceInstruments.h"
#include "app/ServicesSetup.h"

#include <chrono>
#include <cstdio>

#include "engine/core/Core.h"
#include "engine/input/Input.h"
#include "engine/input/SdlInputBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/UiRenderer.h"
#include "engine/render/Window.h"
#include "engine/render/WindowScreen.h"
#include "game/scenes/SampleScene.h"

namespace app {

std::optional<int> RunWindowed(const Options& options) {
    engine::render::WindowSettings settings;
    // A screenshot wants its frames at once, not at the monitor's pace.
    settings.vsync = !options.screenshot;
    auto opened = engine::render::Window::Open(settings);
    if (!opened) {
        if (options.screenshot) {
            // Running headless would write no picture: say so and fail, rather than exit 0 without the file.
            std::fprintf(stderr, "notekart: cannot take a screenshot: %s\n", opened.error().c_str());
            return 1;
        }
        std::fprintf(stderr, "notekart: %s; running headless instead\n", opened.error().c_str());
        return std::nullopt;
    }
    std::unique_ptr<engine::render::Window> window = std::move(opened.value());

    int status = 0;
    {
        engine::Engine engine;
        if (options.seed) engine.random().UseSeed(*options.seed);
        // Order matters: the renderer reads the window's events at the start of
        // the frame, then Input reports them; the UI paints over the 3D picture.
        auto& renderer = engine.AddSystem<engine::render::Renderer>(*window);
        auto backend = std::make_unique<engine::SdlInputBackend>();
        engine::SdlInputBackend* keys = backend.get();
        engine.AddSystem<engine::Input>(std::move(backend));
        engine.AddSystem<engine::render::UiRenderer>(*window);
        InstallAudio(engine, /*headless=*/options.screenshot.has_value());
        // --demo sings into the microphone, --trace records every step.
        auto instruments = InstallRaceInstruments(engine, options);
        if (!instruments) {
            std::fprintf(stderr, "notekart: %s\n", instruments.error().c_str());
            return 1;
        }
        // After the UI's listener, so that typing into a field does not drive the kart.
        const int listener = window->AddListener([keys](const SDL_Event& e) { return keys->HandleEvent(e); });

        game::RegisterScenes(engine);
        auto platform = InstallPlatform(engine, options);
        if (platform) InstallServices(engine, options, /*windowed=*/true);
        if (GameSetsTheScreen(options)) engine.AddSystem<engine::render::WindowScreen>(*window);
        if (!platform) {
            std::fprintf(stderr, "notekart: %s\n", platform.error().c_str());
            status = 1;
        } else if (auto loaded = engine.LoadSceneNow(game::kSampleScene); !loaded) {
            std::fprintf(stderr, "notekart: %s\n", loaded.error().c_str());
            status = 1;
        } else if (options.screenshot) {
            const int frames = options.frames > 0 ? options.frames : 5;
            for (int i = 0; i < frames && !engine.quitRequested(); ++i) {
                // Simulated frames: the same command gives the same picture.
                engine.Step(options.frameSeconds);
                if (i + 1 < frames) window->Present();
            }
            auto written = engine::render::WritePng(*options.screenshot, renderer.ReadPixels());
            if (!written) {
                std::fprintf(stderr, "notekart: %s\n", written.error().c_str());
                status = 1;
            } else {
                const glm::ivec2 size = window->drawableSize();
                std::printf("notekart: wrote %s (%dx%d)\n", options.screenshot->c_str(), size.x, size.y);
            }
        } else {
            using Clock = std::chrono::steady_clock;
            auto last = Clock::now();
            for (int i = 0; options.frames < 0 || i < options.frames; ++i) {
                if (window->closeRequested() || engine.quitRequested()) break;
                const auto now = Clock::now();
                engine.Step(std::chrono::duration<double>(now - last).count());
                last = now;
                window->Present();
            }
        }
        window->RemoveListener(listener);
        engine.UnloadScene();
        if (auto traced = instruments->Finish(); !traced) {
            std::fprintf(stderr, "notekart: %s\n", traced.error().c_str());
            status = 1;
        }
    }
    return status;
}

}  // namespace app
