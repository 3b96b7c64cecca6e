#pragma once
// The menu's choice of where the notes come from (microphone, MIDI keyboard,
// computer keyboard) and whether a played note must be in the written
// octave; each dropdown keeps its choice under its own key.
#include "engine/core/Scene.h"
#include "engine/ui/Controls.h"

namespace KartGame::KartSystems {
class KeyboardInput;
class LevelMeter;
}

namespace game {

struct NoteInputControls {
    engine::Dropdown* noteinputselector = nullptr;  // index = NoteInputMode
    engine::Dropdown* octaveselector = nullptr;     // 0 any octave, 1 the exact octave
    // On the settings page: the capture device by name, and the level meter.
    engine::Dropdown* microphoneselector = nullptr;
    KartGame::KartSystems::LevelMeter* levelMeter = nullptr;
};

// Option texts, in index order.
extern const std::array<const char*, 3> kNoteInputOptions;
extern const std::array<const char*, 2> kOctaveOptions;

// Both dropdowns on `page`, where the page's layout puts them.
NoteInputControls AddNoteInputChoice(engine::Scene& scene, engine::GameObject& page, engine::UiLayout noteInputAt,
                                     engine::UiLayout octaveAt);
// The microphone's dropdown and the level meter, on the settings page.
void AddMicrophoneSettings(engine::Scene& scene, engine::GameObject& page, engine::UiLayout microphoneAt,
                           engine::UiLayout meterAt, NoteInputControls& controls);
void LinkNoteInputControls(const NoteInputControls& controls, KartGame::KartSystems::KeyboardInput& voice);

}  // namespace game
