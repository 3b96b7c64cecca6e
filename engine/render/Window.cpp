#include "engine/render/Window.h"

#include <cstdlib>
#include <string>
#include <string_view>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>
#endif

#include "engine/core/Log.h"
#include "engine/render/Gl.h"

namespace engine::render {
namespace {

std::string SdlError(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

// SDL loads X11 and GL at run time and unloads them when its video subsystem
// stops. Under AddressSanitizer the memory those libraries keep for the
// process would then be reported as leaks "from an unknown module", out of
// reach of the suppressions for system libraries. So sanitizer builds keep
// every library loaded until the process ends; other builds unload as usual.
void KeepLibrariesLoadedForLeakReports() {
#if defined(__SANITIZE_ADDRESS__)
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) -> int {
            if (info->dlpi_name && info->dlpi_name[0]) dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
#endif
}

}  // namespace

bool Window::DisplayAvailable() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

Result<std::unique_ptr<Window>> Window::Open(const WindowSettings& settings) {
    if (!DisplayAvailable()) return Error{"no display (neither DISPLAY nor WAYLAND_DISPLAY is set)"};
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return Error{SdlError("SDL could not start")};
    // When the display named cannot be reached SDL falls back to drivers that
    // show nothing ("offscreen" renders on the CPU, busy on every core):
    // for a player that is no window at all.
    if (const char* driver = SDL_GetCurrentVideoDriver();
        !driver || std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy") {
        std::string which = driver ? driver : "none";
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return Error{"no display could be opened (SDL offered only its invisible \"" + which + "\" video driver)"};
    }
    std::unique_ptr<Window> w(new Window());
    // Without controller support the game still plays from the keyboard.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
        w->m_Controllers = true;
    else
        Log::Warning(SdlError("no game controllers"));

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
    w->m_Window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   settings.width, settings.height, flags);
    if (!w->m_Window) return Error{SdlError("SDL could not open a window")};
    w->m_Context = SDL_GL_CreateContext(w->m_Window);
    if (!w->m_Context) return Error{SdlError("no OpenGL 3.3 core context")};
    SDL_GL_MakeCurrent(w->m_Window, w->m_Context);
    // Adaptive vsync where the driver has it, plain vsync otherwise.
    if (settings.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    if (!settings.vsync) SDL_GL_SetSwapInterval(0);
    if (settings.fullscreen) w->SetFullscreen(true);
    return w;
}

Window::~Window() {
    KeepLibrariesLoadedForLeakReports();
    if (m_Context) SDL_GL_DeleteContext(m_Context);
    if (m_Window) SDL_DestroyWindow(m_Window);
    if (m_Controllers) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

glm::ivec4 FitPicture(glm::ivec2 area, glm::ivec2 picture) {
    if (picture.x <= 0 || picture.y <= 0 || area.x <= 0 || area.y <= 0) return {0, 0, area.x, area.y};
    // Compared in 64 bits: a wide area times a tall picture overflows an int long before any screen does.
    const long long wide = static_cast<long long>(area.x) * picture.y, tall = static_cast<long long>(area.y) * picture.x;
    glm::ivec2 size = area;
    if (wide > tall)
        size.x = static_cast<int>((tall + picture.y / 2) / picture.y);
    else
        size.y = static_cast<int>((wide + picture.x / 2) / picture.x);
    return {(area.x - size.x) / 2, (area.y - size.y) / 2, size.x, size.y};
}

glm::ivec2 Window::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m_Window, &w, &h);
    return {w, h};
}

glm::ivec2 Window::windowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(m_Window, &w, &h);
    return {w, h};
}

int Window::AddListener(Listener listener) {
    m_Listeners.push_back({m_NextId, std::move(listener)});
    return m_NextId++;
}

void Window::RemoveListener(int id) {
    std::erase_if(m_Listeners, [id](const Entry& e) { return e.id == id; });
}

void Window::PumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) m_CloseRequested = true;
        if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.scancode == SDL_SCANCODE_F11)
            SetFullscreen(!m_Fullscreen);
        for (auto& entry : m_Listeners)
            if (entry.listener(e)) break;
    }
    if (m_FullscreenCheck > 0 && --m_FullscreenCheck == 0) CheckFullscreenGranted();
}

void Window::SetFullscreen(bool on) {
    // Desktop fullscreen: no mode switch, so alt-tab and screenshots keep working.
    if (SDL_SetWindowFullscreen(m_Window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        if (on) Log::Warning(SdlError("window: full screen is not available, the game stays in a window"));
        return;
    }
    m_Fullscreen = on;
    m_FullscreenCheck = on ? kFullscreenSettleFrames : 0;
}

void Window::CheckFullscreenGranted() {
    if (!m_Fullscreen) return;
    SDL_Rect screen{};
    const int display = SDL_GetWindowDisplayIndex(m_Window);
    if (display < 0 || SDL_GetDisplayBounds(display, &screen) != 0) return;
    const glm::ivec2 size = windowSize();
    if (size.x >= screen.w && size.y >= screen.h) return;
    // Without a window manager SDL takes the request and nothing happens:
    // the window keeps its size, and so must the picture.
    SDL_SetWindowFullscreen(m_Window, 0);
    m_Fullscreen = false;
    Log::Warning("window: full screen was not granted (no window manager took it); the game stays in a " +
                 std::to_string(size.x) + "x" + std::to_string(size.y) + " window, F11 tries again");
}

void Window::Present() { SDL_GL_SwapWindow(m_Window); }

}  // namespace engine::render
