#include "game/scenes/NoteInputHud.h"

#include "engine/ui/Controls.h"
#include "game/scenes/StaffBuilder.h"
#include "game/voice/LevelMeter.h"
#include "game/voice/PianoStrip.h"

namespace game {

namespace {

namespace ks = KartGame::KartSystems;

// Pixels at 1280 x 720, from the bottom centre: white keys side by side, the
// black keys a row higher between their neighbours, as on a keyboard.
constexpr float kKeyWidth = 46;
constexpr float kWhiteRowY = -44;
constexpr float kBlackRowY = -96;

engine::Text& Label(engine::Scene& scene, engine::GameObject& parent, const char* name, engine::UiLayout layout,
                    float fontSize) {
    auto& text = scene.CreateObject(name, &parent).AddComponent<engine::Text>();
    text.layout = layout;
    text.fontSize = fontSize;
    text.alignment = engine::Text::Alignment::Centre;
    return text;
}

}  // namespace

ks::PianoStrip& BuildNoteInputHud(engine::Scene& scene, engine::GameObject& canvasObject, const ks::KeyboardInput& voice) {
    auto& strip = canvasObject.AddComponent<ks::PianoStrip>();
    strip.voice = &voice;
    strip.strip = &scene.CreateObject("Piano Strip", &canvasObject);
    constexpr int whiteKeys = 8;
    int white = 0;
    for (std::size_t i = 0; i < ks::kPianoKeys.size(); ++i) {
        const bool black = ks::kPianoKeys[i].black;
        // A black key sits on the line between the white key before it and the next.
        const float slot = black ? white - 0.5f : static_cast<float>(white++);
        const float x = (slot - (whiteKeys - 1) * 0.5f) * kKeyWidth;
        engine::UiLayout at;
        at.anchor = {0.5f, 1.0f};
        at.position = {x, black ? kBlackRowY : kWhiteRowY};
        at.size = {kKeyWidth - 4, 48};
        strip.keys[i] = &Label(scene, *strip.strip, "Piano Key", at, 18);
    }
    strip.strip->SetActive(false);
    engine::UiLayout line;
    line.anchor = {0.5f, 1.0f};
    line.position = {0, -140};
    line.size = {700, 30};
    strip.midiStatus = &Label(scene, canvasObject, "MIDI Keyboard", line, 20);
    strip.midiStatus->gameObject().SetActive(false);

    // Small, just under the staff card's left edge, while the microphone is the
    // input: beside the card it would run into the countdown's "GO!".
    engine::UiLayout meterAt;
    meterAt.anchor = {kStaffViewport.x, 1 - kStaffViewport.y};
    meterAt.position = {150, 18};
    meterAt.size = {300, 24};
    auto& meterText = Label(scene, canvasObject, "Level Meter", meterAt, 15);
    meterText.alignment = engine::Text::Alignment::Left;
    auto& meter = meterText.gameObject().AddComponent<ks::LevelMeter>();
    meter.voice = &voice;
    meter.text = &meterText;
    strip.levelMeter = &meterText;
    return strip;
}

}  // namespace game
