/*
 * Runs the game in a window, in one of two ways: a fixed number of simulated frames ending in a
 * PNG, or a loop driven by the real clock. The window is opened first, then the engine is
 * assembled around it, input is attached and the scene loaded. Once the listener is attached,
 * success and failure alike pass through the same teardown, and status carries the exit code
 * there.
 */
#include "app/WindowedRun.h"

#include <chrono>
#include <cstdio>

#include "app/GameAssembly.h"
#include "engine/core/Core.h"
#include "engine/input/SdlInputBackend.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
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
        // Declared after window, so that each way out of this block destroys the engine while the
        // window handed to AssembleGame still exists.
        engine::Engine engine;
        auto assembled = AssembleGame(engine, options, window.get());
        if (!assembled) {
            std::fprintf(stderr, "notekart: %s\n", assembled.error().c_str());
            return 1;
        }
        RaceInstruments& instruments = assembled->instruments;
        engine::render::Renderer& renderer = *assembled->renderer;
        // After the UI's listener, so that typing into a field does not drive the kart.
        engine::SdlInputBackend* keys = assembled->keys;
        const int listener = window->AddListener([keys](const SDL_Event& e) { return keys->HandleEvent(e); });

        if (auto loaded = engine.LoadSceneNow(game::kSampleScene); !loaded) {
            std::fprintf(stderr, "notekart: %s\n", loaded.error().c_str());
            status = 1;
        } else if (options.screenshot) {
            // A frame count of zero or less falls back to five here, since a picture needs at
            // least one drawn frame and an endless run would never write it.
            const int frames = options.frames > 0 ? options.frames : 5;
            for (int i = 0; i < frames && !engine.quitRequested(); ++i) {
                // Simulated frames: the same command gives the same picture.
                engine.Step(options.frameSeconds);
                // The last frame is not presented: with 5 frames this runs 4 times. A buffer swap
                // leaves the GL back buffer undefined, so the pixels are read before one.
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
            // A negative count plays until the window closes or the game quits; zero plays no
            // frame.
            for (int i = 0; options.frames < 0 || i < options.frames; ++i) {
                if (window->closeRequested() || engine.quitRequested()) break;
                const auto now = Clock::now();
                engine.Step(std::chrono::duration<double>(now - last).count());
                last = now;
                window->Present();
            }
        }
        // Reached after a failed scene load too. The listener holds a raw pointer to the input
        // backend, so it is detached before the engine goes.
        window->RemoveListener(listener);
        engine.UnloadScene();
        if (auto traced = instruments.Finish(); !traced) {
            std::fprintf(stderr, "notekart: %s\n", traced.error().c_str());
            status = 1;
        }
    }
    return status;
}

}  // namespace app
