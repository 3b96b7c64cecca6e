#pragma once
// A real window under Xvfb (or the desktop) with the renderer, SDL input and
// the UI pass installed in the order the game uses, and helpers to inject
// SDL events and read pixels back. Without any display the tests skip; with
// a display that cannot give a GL 3.3 window they fail.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Core.h"
#include "engine/render/Renderer.h"
#include "engine/render/UiRenderer.h"
#include "engine/render/Window.h"

// Input.h and engine/ui/Controls.h both declare an engine::Button, so this
// header names the input types only; WindowFixture.cpp installs them.
namespace engine {
class SdlInputBackend;
}

namespace testing_support {

// Adds Input with an SDL backend to `engine`.
engine::SdlInputBackend* InstallSdlInput(engine::Engine& engine);
// Feeds the backend the window's events; added after the UI's listener, as the game does.
int ConnectSdlInput(engine::render::Window& window, engine::SdlInputBackend& backend);
// The engine's Input, for tests that cannot include Input.h next to Controls.h.
bool ButtonHeld(const engine::Engine& engine, const char* name);
bool ButtonWentDown(const engine::Engine& engine, const char* name);

class WindowFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;

    std::unique_ptr<engine::render::Window> window;
    std::unique_ptr<engine::Engine> engine;
    engine::render::Renderer* renderer = nullptr;
    engine::render::UiRenderer* ui = nullptr;
    engine::SdlInputBackend* sdlInput = nullptr;
    int listener = 0;

    // Marks the mouse events a test injects, so that those of the real pointer can be told apart.
    static constexpr Uint32 kInjectedMouse = 77;

    void SetUp() override {
        if (!engine::render::Window::DisplayAvailable()) GTEST_SKIP() << "no display; run under xvfb-run";
        // ctest runs many of these windows side by side on one X server: each
        // steals the focus and the pointer from the others. A test sees only
        // the events it injects (window events it injects carry no window id),
        // and controllers keep talking to an unfocused window.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        SDL_SetEventFilter(
            [](void*, SDL_Event* e) -> int {
                switch (e->type) {
                    case SDL_WINDOWEVENT:
                        if (e->window.windowID == 0) return 1;
                        switch (e->window.event) {
                            case SDL_WINDOWEVENT_FOCUS_GAINED:
                            case SDL_WINDOWEVENT_FOCUS_LOST:
                            case SDL_WINDOWEVENT_ENTER:
                            case SDL_WINDOWEVENT_LEAVE:
                            case SDL_WINDOWEVENT_TAKE_FOCUS: return 0;
                            default: return 1;
                        }
                    case SDL_MOUSEMOTION: return e->motion.which == kInjectedMouse;
                    case SDL_MOUSEBUTTONDOWN:
                    case SDL_MOUSEBUTTONUP: return e->button.which == kInjectedMouse;
                    case SDL_MOUSEWHEEL: return e->wheel.which == kInjectedMouse;
                    default: return 1;
                }
            },
            nullptr);
        engine::render::WindowSettings s;
        s.width = kWidth;
        s.height = kHeight;
        s.vsync = false;
        auto opened = engine::render::Window::Open(s);
        ASSERT_TRUE(opened.ok()) << opened.error();
        window = std::move(opened.value());
        engine = std::make_unique<engine::Engine>();
        renderer = &engine->AddSystem<engine::render::Renderer>(*window);
        sdlInput = InstallSdlInput(*engine);
        ui = &engine->AddSystem<engine::render::UiRenderer>(*window);
        listener = ConnectSdlInput(*window, *sdlInput);
        // Whatever the window system sent on opening (focus, exposure) is read now.
        SDL_PumpEvents();
    }
    void TearDown() override {
        SDL_SetEventFilter(nullptr, nullptr);
        if (engine) engine->UnloadScene();
        if (window) window->RemoveListener(listener);
        engine.reset();
        window.reset();
    }

    engine::Scene& Load(std::function<void(engine::Scene&)> build) {
        engine->RegisterScene("Test", std::move(build));
        auto loaded = engine->LoadSceneNow("Test");
        EXPECT_TRUE(loaded.ok());
        return *engine->activeScene();
    }
    // One frame drawn and shown, as the game does it, except the last one:
    // that is kept unshown so that Pixels() reads exactly it.
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            if (i > 0 || shownBefore) window->Present();
            engine->Step(1.0 / 60.0);
            shownBefore = true;
        }
    }
    engine::render::Image Pixels() { return renderer->ReadPixels(); }

    // ---- injected SDL events, read at the next frame ----
    static void Push(SDL_Event e) { SDL_PushEvent(&e); }
    void MouseMove(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = SDL_GetWindowID(window->handle());
        e.motion.which = kInjectedMouse;
        e.motion.x = x;
        e.motion.y = y;
        Push(e);
    }
    void MouseButton(int x, int y, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = SDL_GetWindowID(window->handle());
        e.button.which = kInjectedMouse;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
        Push(e);
    }
    // Moves there, presses and releases, over the frames a real click takes.
    void Click(int x, int y) {
        MouseMove(x, y);
        Step();
        MouseButton(x, y, true);
        Step();
        MouseButton(x, y, false);
        Step();
    }
    static void Key(SDL_Scancode sc, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = sc;
        e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
        Push(e);
    }
    static void Typed(const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
        Push(e);
    }
    static void PadButton(SDL_JoystickID pad, SDL_GameControllerButton b, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        e.cbutton.which = pad;
        e.cbutton.button = static_cast<Uint8>(b);
        e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
        Push(e);
    }
    static void PadAxis(SDL_JoystickID pad, SDL_GameControllerAxis axis, Sint16 value) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.which = pad;
        e.caxis.axis = static_cast<Uint8>(axis);
        e.caxis.value = value;
        Push(e);
    }
    static void PadRemoved(SDL_JoystickID pad) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERDEVICEREMOVED;
        e.cdevice.which = pad;
        Push(e);
    }

private:
    bool shownBefore = false;
};

}  // namespace testing_support
