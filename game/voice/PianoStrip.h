#pragma once
// What the player sees of the played notes during the race: with the
// computer keyboard chosen, a strip of piano keys, each with its letter and
// the note it plays at the current octave, the one sounding lit; with a MIDI
// keyboard chosen, one line naming the keyboard in use or saying there is
// none. Both stay hidden while the microphone is chosen.
#include <array>

#include "engine/core/Component.h"
#include "engine/graphics/Color.h"
#include "game/voice/PianoKeys.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace KartGame::KartSystems {

class KeyboardInput;

class PianoStrip : public engine::Component {
public:
    const KeyboardInput* voice = nullptr;
    // The group of the key labels, shown while the computer keyboard is chosen.
    engine::GameObject* strip = nullptr;
    std::array<engine::Text*, kPianoKeys.size()> keys{};  // in kPianoKeys's order
    // The MIDI keyboard's line.
    engine::Text* midiStatus = nullptr;
    // The microphone's level meter, shown while the microphone is the input.
    engine::Text* levelMeter = nullptr;

    static constexpr engine::Color kLit{1.0f, 0.85f, 0.1f, 1};
    static constexpr engine::Color kWhiteKey{1, 1, 1, 1};
    static constexpr engine::Color kBlackKey{0.6f, 0.6f, 0.65f, 1};

    // "A\nC4": the key's letter over the note it plays.
    static std::string KeyText(std::size_t key, const PianoKeys& piano);

protected:
    void Update() override;
};

}  // namespace KartGame::KartSystems
