#pragma once
// A scene with the voice component wired as the game wires it: offline audio
// with the synthesized singer as the microphone, scripted keys, the level
// dropdown, the two text fields, the tuner renderer and marker, waypoints.
#include <functional>
#include <memory>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/input/Input.h"
#include "engine/ui/Controls.h"
#include "game/voice/KeyboardInput.h"
#include "tests/support/PluggableCapture.h"
#include "tests/support/SceneFixture.h"

namespace voice_test {

inline void InstallScriptedKeys(engine::Engine& engine) {
    engine.AddSystem<engine::Input>(std::make_unique<engine::ScriptedInput>());
}

inline void SetDownArrow(engine::Engine& engine, bool held) {
    auto& keys = static_cast<engine::ScriptedInput&>(engine.GetSystem<engine::Input>().backend());
    if (held)
        keys.PressKey(engine::Key::DownArrow);
    else
        keys.ReleaseKey(engine::Key::DownArrow);
}

struct VoiceOptions {
    bool microphone = true;
    // The singer as a headset: false starts with it unplugged.
    bool plugged = true;
    engine::SingerVoice singerVoice = engine::SingerVoice::Pure();
    std::string tuningText = "440";
    std::string periodText = "4";
    // Run last in the scene builder, for what a test adds to the voice's scene.
    std::function<void(engine::Scene&, KartGame::KartSystems::KeyboardInput&)> extra;
};

class VoiceFixture : public testing_support::SceneFixture {
protected:
    engine::OfflineAudioDevice* device = nullptr;
    engine::AudioSystem* audio = nullptr;
    std::shared_ptr<engine::SynthSinger> singer;
    // The microphone the singer sings into; unplug and plug it with Plug().
    std::shared_ptr<testing_support::PluggableCapture> headset;

    KartGame::KartSystems::KeyboardInput* voice = nullptr;
    engine::InputField* tuningField = nullptr;
    engine::InputField* periodField = nullptr;
    engine::Dropdown* level = nullptr;
    engine::MeshRenderer* tunerRenderer = nullptr;
    engine::GameObject* marker = nullptr;
    engine::Text* status = nullptr;
    std::vector<engine::GameObject*> waypoints;

    // Installs audio and keys, builds the scene and starts it (Start runs in the first frame).
    void Build(const VoiceOptions& options = {}) {
        auto owned = std::make_unique<engine::OfflineAudioDevice>(48000, 2);
        device = owned.get();
        audio = &engine.AddSystem<engine::AudioSystem>(engine, std::move(owned));
        InstallScriptedKeys(engine);
        singer = std::make_shared<engine::SynthSinger>(options.singerVoice, 11);
        headset = std::make_shared<testing_support::PluggableCapture>(singer, options.plugged);
        if (options.microphone) audio->microphone().UseCaptureSource(headset);
        Load([this, options](engine::Scene& s) {
            waypoints.clear();  // a reload builds them afresh
            auto& ui = s.CreateObject("Canvas");
            ui.AddComponent<engine::Canvas>();
            tuningField = &s.CreateObject("tuning", &ui).AddComponent<engine::InputField>();
            tuningField->SetTextWithoutNotify(options.tuningText);
            periodField = &s.CreateObject("newnotefrequency", &ui).AddComponent<engine::InputField>();
            periodField->SetTextWithoutNotify(options.periodText);
            level = &s.CreateObject("levelselector", &ui).AddComponent<engine::Dropdown>();
            level->options = {"1", "1b", "2", "2b", "3", "steer", "custom"};
            status = &s.CreateObject("microphonestatus", &ui).AddComponent<engine::Text>();
            status->gameObject().SetActive(false);

            tunerRenderer = &s.CreateObject("tuner").AddComponent<engine::MeshRenderer>();
            marker = &s.CreateObject("cylinderindicator");
            marker->transform().SetLocalPosition({0.5f, 2.0f, 3.0f});
            for (int i = 0; i < 3; ++i) {
                auto& w = s.CreateObject("waypoint" + std::to_string(i));
                w.transform().SetPosition({i == 1 ? 50.0f : 0.0f, 0.0f, i == 0 ? 50.0f : (i == 1 ? 50.0f : -50.0f)});
                waypoints.push_back(&w);
            }

            auto& kart = s.CreateObject("Kart");
            kart.AddComponent<engine::AudioSource>();
            voice = &kart.AddComponent<KartGame::KartSystems::KeyboardInput>();
            voice->tuning = tuningField;
            voice->newnotefrequency = periodField;
            voice->levelselector = level;
            voice->rend = tunerRenderer;
            voice->cylinderindicator = marker;
            voice->waypoints = waypoints;
            voice->minDist = 5;
            voice->masterMixer = &audio->mixer();
            voice->microphonestatus = status;
            if (options.extra) options.extra(s, *voice);
        });
    }

    // Sings a note and lets the microphone's latest block be all of it.
    void SingAndSettle(float frequency, float amplitude, double seconds = 0.3) {
        singer->Hold(frequency, amplitude);
        StepSeconds(seconds);
    }
};

}  // namespace voice_test
