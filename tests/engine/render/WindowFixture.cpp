/*
 * Puts an SDL-backed Input into an engine, feeds it a window's events and answers button queries
 * by name.
 */
#include "tests/engine/render/WindowFixture.h"

#include "engine/input/Input.h"
#include "engine/input/SdlInputBackend.h"

namespace testing_support {

engine::SdlInputBackend* InstallSdlInput(engine::Engine& engine) {
    auto backend = std::make_unique<engine::SdlInputBackend>();
    // Taken before the move below empties `backend`; the caller only borrows it and must not
    // delete it.
    engine::SdlInputBackend* raw = backend.get();
    engine.AddSystem<engine::Input>(std::move(backend));
    return raw;
}

int ConnectSdlInput(engine::render::Window& window, engine::SdlInputBackend& backend) {
    // The listener holds the backend by reference, so it must be removed, by the id returned here,
    // before the engine is destroyed.
    return window.AddListener([&backend](const SDL_Event& e) { return backend.HandleEvent(e); });
}

bool ButtonHeld(const engine::Engine& engine, const char* name) {
    return engine.GetSystem<engine::Input>().GetButton(name);
}
bool ButtonWentDown(const engine::Engine& engine, const char* name) {
    return engine.GetSystem<engine::Input>().GetButtonDown(name);
}

}  // namespace testing_support
