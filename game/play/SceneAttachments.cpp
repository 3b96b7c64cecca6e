#include "game/play/SceneAttachments.h"

#include "engine/audio/AudioSystem.h"
#include "engine/midi/MidiInput.h"
#include "engine/ui/Controls.h"
#include "game/play/RaceStatus.h"
#include "game/scenes/ResultsScreen.h"
#include "game/voice/KeyboardInput.h"
#include "game/voice/StaffSinger.h"

namespace game {

namespace {

// Makes the choices and closes the menu in the scene's first frame, once
// every component has started (the settings page has restored the stored
// values by then, so these choices win over them).
class Autostart : public engine::Component {
public:
    RaceParts parts;
    RaceChoices choices;

protected:
    void Update() override {
        if (m_Done) return;
        m_Done = true;
        ApplyChoices(parts, choices);
        CloseMenu(parts);
    }

private:
    bool m_Done = false;
};

}  // namespace

void SceneAttachments::OnSceneLoaded(engine::Scene& scene) {
    const RaceParts parts = FindRaceParts(scene);
    if (m_Engine.FindSystem<KartGame::KartSystems::SingerSetup>()) {
        auto& singer = scene.CreateObject("Singer").AddComponent<KartGame::KartSystems::StaffSinger>();
        singer.staff = parts.staff;
        singer.tuning = parts.tuning;
        singer.kart = parts.kartTransform;
        singer.voice = parts.voice;
        m_Singer = &singer;
    }
    if (m_Trace) {
        auto& recorder = scene.CreateObject("Trace").AddComponent<TraceRecorder>();
        recorder.file = m_Trace;
        if (auto* audio = m_Engine.FindSystem<engine::AudioSystem>()) recorder.microphone = &audio->microphone();
        if (auto* midi = m_Engine.FindSystem<engine::MidiInput>(); midi && dynamic_cast<engine::MidiFilePort*>(midi->port()))
            recorder.midiTake = midi;
        recorder.voice = parts.voice;
        recorder.input = parts.voice;
        recorder.staff = parts.staff;
        recorder.kart = parts.kart;
        recorder.racer = parts.racer;
        const engine::Scene* s = &scene;
        recorder.checkpoint = [s, parts] { return ReadRaceStatus(*s, parts).nextCheckpoint; };
        m_Recorder = &recorder;
    }
    if (m_Autostart) {
        auto& start = scene.CreateObject("Autostart").AddComponent<Autostart>();
        start.parts = parts;
        start.choices = *m_Autostart;
        // So that a player watching knows who is singing, and how to take over.
        auto& caption = scene.CreateObject("Demo caption");
        auto& captionCanvas = caption.AddComponent<engine::Canvas>();
        captionCanvas.sortOrder = 90;
        // The results at the finish take the whole screen: the caption gives way to them.
        for (const auto& object : scene.objects())
            if (auto* results = object->GetComponent<ResultsScreen>()) results->raceCanvases.push_back(&captionCanvas);
        auto& text = caption.AddComponent<engine::Text>();
        text.text = "Demo: the singer reads the note on the staff and sings it. Esc pauses.";
        // Over the sky, clear of the staff (top left), the times (top right) and the road's white lines.
        // (The staff's picture ends at 0.312 of the width; the text starts at 0.33.)
        text.layout.anchor = {0.33f, 0.0f};
        text.layout.position = {280.0f, 110.0f};
        text.layout.size = {560.0f, 32.0f};  // starts at the anchor
        text.color = engine::Color{1.0f, 1.0f, 1.0f, 1.0f};
    }
}

}  // namespace game
