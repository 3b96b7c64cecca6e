#pragma once
// The SDL2 window with its OpenGL 3.3 core context, and the one place where
// SDL's event queue is read: every event goes to the listeners in the order
// they were added (the UI first, so that typing into a field does not also
// steer the kart). F11 toggles fullscreen here.
#include <SDL2/SDL.h>

#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace engine::render {

struct WindowSettings {
    std::string title = "notekart";
    // Pixels. The window may be resized afterwards; everything follows.
    int width = 1280;
    int height = 720;
    // Off for benchmarks and tests: they want frames as fast as they come.
    bool vsync = true;
    bool resizable = true;
    bool fullscreen = false;
};

// The largest rectangle of `picture`'s aspect that fits in `area`, centred:
// x, y, width, height. A zero picture fills the whole area.
glm::ivec4 FitPicture(glm::ivec2 area, glm::ivec2 picture);

class Window {
public:
    // Returns false from the listener to pass the event on, true to keep it
    // from the listeners after this one.
    using Listener = std::function<bool(const SDL_Event&)>;

    // Fails with one line of text when there is no display, SDL cannot open a
    // window, or the driver has no OpenGL 3.3 core context.
    static Result<std::unique_ptr<Window>> Open(const WindowSettings& settings);
    // True when some display server is announced in the environment.
    static bool DisplayAvailable();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* handle() const { return m_Window; }
    SDL_GLContext glContext() const { return m_Context; }
    // Pixels of the drawing surface (may differ from the window's size on high-DPI screens).
    glm::ivec2 drawableSize() const;
    glm::ivec2 windowSize() const;

    int AddListener(Listener listener);
    void RemoveListener(int id);
    // Reads every pending event: quit and F11 are handled here, the rest go to the listeners.
    void PumpEvents();
    bool closeRequested() const { return m_CloseRequested; }

    // Where full screen cannot be had (SDL refuses, or no window manager
    // gives the window the screen within kFullscreenSettleFrames event
    // pumps), the window stays as it was, says so in one line, and
    // fullscreen() is false again: the game draws to the size it really has.
    void SetFullscreen(bool on);
    bool fullscreen() const { return m_Fullscreen; }
    static constexpr int kFullscreenSettleFrames = 30;
    // A picture of this size (pixels; zero: the whole window) is shown in a
    // frame of its aspect, scaled to fit, with black bars where the window's
    // shape differs. The scene and the UI are laid out in the frame.
    void SetPictureSize(glm::ivec2 size) { m_PictureSize = size; }
    glm::ivec2 pictureSize() const { return m_PictureSize; }
    // The frame in drawable pixels (for GL: y from the bottom) and in window
    // coordinates (for the UI: y from the top).
    glm::ivec4 pictureRect() const { return FitPicture(drawableSize(), m_PictureSize); }
    glm::ivec4 pictureRectInWindow() const { return FitPicture(windowSize(), m_PictureSize); }
    // Shows the frame drawn since the last Present.
    void Present();

private:
    Window() = default;
    SDL_Window* m_Window = nullptr;
    SDL_GLContext m_Context = nullptr;
    bool m_Controllers = false;
    bool m_CloseRequested = false;
    bool m_Fullscreen = false;
    int m_FullscreenCheck = 0;  // pumps left before the full-screen request is checked
    void CheckFullscreenGranted();
    glm::ivec2 m_PictureSize{0, 0};
    struct Entry {
        int id;
        Listener listener;
    };
    std::vector<Entry> m_Listeners;
    int m_NextId = 1;
};

}  // namespace engine::render
