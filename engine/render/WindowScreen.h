#pragma once
// The screen of a windowed run: the game's resolution request becomes the
// desktop's own full-screen mode (no mode switch, the monitor keeps its
// resolution) with the requested picture's shape framed in it.
#include "engine/platform/Screen.h"
#include "engine/render/Window.h"

namespace engine::render {

class WindowScreen : public Screen {
public:
    explicit WindowScreen(Window& window) : m_Window(window) {}

protected:
    void Apply(int width, int height, bool fullscreen) override {
        m_Window.SetFullscreen(fullscreen);
        m_Window.SetPictureSize({width, height});
    }

private:
    Window& m_Window;
};

}  // namespace engine::render
