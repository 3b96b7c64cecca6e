#pragma once
// The game's own scene, headless: the engine systems a player's run has
// (preferences and records in a temp folder, scripted buttons, the offline
// sound card with a synthesized singer or no microphone at all), and
// "SampleScene" as the game registers it.
#include <memory>

#include "engine/audio/Audio.h"
#include "engine/input/Input.h"
#include "engine/platform/Folders.h"
#include "engine/platform/PreferenceStore.h"
#include "game/scenes/SampleScene.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TempFolder.h"

namespace testing_support {

class GameFixture : public SceneFixture {
protected:
    TempFolder temp;
    engine::ScriptedInput* keys = nullptr;
    std::shared_ptr<engine::SynthSinger> singer = std::make_shared<engine::SynthSinger>();

    // withMicrophone false: the offline sound card and nothing to record from.
    void InstallSystems(bool withMicrophone = true) {
        engine.AddSystem<engine::PersistentDataFolder>(temp / "data");
        engine.AddSystem<engine::PreferenceStore>(temp / "preferences.json");
        auto backend = std::make_unique<engine::ScriptedInput>();
        keys = backend.get();
        engine.AddSystem<engine::Input>(std::move(backend));
        auto& audio = engine.AddSystem<engine::AudioSystem>(engine, std::make_unique<engine::OfflineAudioDevice>(48000, 2));
        if (withMicrophone)
            audio.microphone().UseCaptureSource(singer);
        else
            audio.microphone().UseNothing();
        game::RegisterScenes(engine);
    }
    // Loads the scene (Awake, OnEnable); its first frame is the next Step.
    const game::SampleSceneObjects& LoadGame() {
        EXPECT_TRUE(engine.LoadSceneNow(game::kSampleScene).ok());
        const game::SampleSceneObjects* objects = game::SampleSceneOf(engine);
        EXPECT_NE(objects, nullptr);
        return *objects;
    }
    const game::SampleSceneObjects& game() const { return *game::SampleSceneOf(engine); }
    // Frames of 1/60 s of real time (the game time follows the time scale).
    void Frames(int n) { Step(n, 1.0 / 60); }
    void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }
    // The "Menu" button, down and up within one frame.
    void TapMenu() {
        keys->Tap(engine::InputButton::Menu);
        Frames(1);
    }
};

}  // namespace testing_support
