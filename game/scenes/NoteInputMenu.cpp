/*
 * Puts the controls for choosing a source of notes on menu pages the caller supplies, and hands
 * them to the voice component. AddNoteInputChoice returns the NoteInputControls that
 * AddMicrophoneSettings then completes and LinkNoteInputControls reads, so linking has to come
 * last. The struct passes only pointers between these steps; the controls themselves are
 * components on objects made under the given page.
 */
#include "game/scenes/NoteInputMenu.h"

#include <array>

#include "game/ui/AddedPreferenceKeys.h"
#include "game/ui/SaveDropdownValue.h"
#include "game/voice/KeyboardInput.h"
#include "game/voice/LevelMeter.h"
#include "game/voice/MicrophoneChoice.h"
#include "game/voice/NoteInput.h"

namespace game {

const std::array<const char*, 3> kNoteInputOptions = {"Microphone", "MIDI keyboard", "Computer keyboard"};
const std::array<const char*, 2> kOctaveOptions = {"Any octave", "Exact octave"};

namespace {

// Fills in the options before SaveDropdownValue is attached, so that a kept index has a list to
// refer to when it is restored.
template <std::size_t N>
engine::Dropdown& Choice(engine::Scene& scene, engine::GameObject& page, const char* name, engine::UiLayout layout,
                         const char* label, const std::array<const char*, N>& options, const IntPreference& key) {
    engine::GameObject& object = scene.CreateObject(name, &page);
    auto& d = object.AddComponent<engine::Dropdown>();
    d.layout = layout;
    d.label = label;
    for (const char* o : options) d.options.emplace_back(o);
    // On the page shown at load, as the listening choice: restored before the first frame.
    object.AddComponent<SaveDropdownValue>(key);
    return d;
}

}  // namespace

NoteInputControls AddNoteInputChoice(engine::Scene& scene, engine::GameObject& page, engine::UiLayout noteInputAt,
                                     engine::UiLayout octaveAt) {
    // The index of an option serves as the NoteInputMode, so a mode added without a text stops the
    // build here. Only the count is checked: the order of the texts has to be kept by hand.
    static_assert(kNoteInputOptions.size() == KartGame::KartSystems::kNoteInputModeCount);
    NoteInputControls out;
    out.noteinputselector = &Choice(scene, page, "noteinputselector", noteInputAt, "Notes from", kNoteInputOptions,
                                    AddedPreferenceKeys::noteInput);
    out.octaveselector =
        &Choice(scene, page, "octaveselector", octaveAt, "Octave", kOctaveOptions, AddedPreferenceKeys::exactOctave);
    return out;
}

void AddMicrophoneSettings(engine::Scene& scene, engine::GameObject& page, engine::UiLayout microphoneAt,
                           engine::UiLayout meterAt, NoteInputControls& controls) {
    engine::GameObject& object = scene.CreateObject("microphoneselector", &page);
    auto& d = object.AddComponent<engine::Dropdown>();
    d.layout = microphoneAt;
    d.label = "Microphone";
    // No options are set here, unlike in Choice, because the names of capture devices differ from
    // one machine to the next.
    object.AddComponent<KartGame::KartSystems::MicrophoneChoice>();
    controls.microphoneselector = &d;
    auto& text = scene.CreateObject("Level Meter", &page).AddComponent<engine::Text>();
    text.layout = meterAt;
    text.fontSize = 18;
    text.text = KartGame::KartSystems::LevelMeterText(-160);
    controls.levelMeter = &text.gameObject().AddComponent<KartGame::KartSystems::LevelMeter>();
    controls.levelMeter->text = &text;
}

void LinkNoteInputControls(const NoteInputControls& controls, KartGame::KartSystems::KeyboardInput& voice) {
    // The meter is null unless AddMicrophoneSettings has run. The dropdown pointers below are
    // passed on unchecked, null included.
    if (controls.levelMeter) controls.levelMeter->voice = &voice;
    voice.noteinputselector = controls.noteinputselector;
    voice.octaveselector = controls.octaveselector;
}

}  // namespace game
