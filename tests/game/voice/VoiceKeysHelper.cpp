/*
 * Puts a scripted input backend into an engine and presses or releases its down arrow.
 * InstallScriptedKeys must come first, because SetDownArrow's cast is unchecked.
 */
#include "engine/core/Engine.h"
#include "engine/input/Input.h"

namespace voice_test {

void InstallScriptedKeys(engine::Engine& engine) {
    engine.AddSystem<engine::Input>(std::make_unique<engine::ScriptedInput>());
}

void SetDownArrow(engine::Engine& engine, bool held) {
    auto& keys = static_cast<engine::ScriptedInput&>(engine.GetSystem<engine::Input>().backend());
    if (held)
        keys.PressKey(engine::Key::DownArrow);
    else
        keys.ReleaseKey(engine::Key::DownArrow);
}

}  // namespace voice_test
