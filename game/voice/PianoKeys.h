#pragma once
// The computer keyboard as a piano, by the keys' places (SDL scancodes), so an
// AZERTY or QWERTZ keyboard plays the same places as a QWERTY one: the middle
// row plays the white keys, the row above the black keys, as on-screen pianos
// do, A = C .. K = the next C; Z and X move the whole keyboard an octave down
// and up.
//
// Plain state, fed with presses and releases: what sounds is the key held
// that went down last (NoteInput.h says why one note).
#include <array>
#include <optional>
#include <string_view>

#include "engine/input/Input.h"

namespace KartGame::KartSystems {

struct PianoKey {
    engine::Key key;
    int semitone;           // above the keyboard's C
    std::string_view label; // the letter printed on the strip
    bool black;
};

// Left to right as on the strip.
inline constexpr std::array<PianoKey, 13> kPianoKeys = {{
    {engine::Key::A, 0, "A", false},  {engine::Key::W, 1, "W", true},   {engine::Key::S, 2, "S", false},
    {engine::Key::E, 3, "E", true},   {engine::Key::D, 4, "D", false},  {engine::Key::F, 5, "F", false},
    {engine::Key::T, 6, "T", true},   {engine::Key::G, 7, "G", false},  {engine::Key::Y, 8, "Y", true},
    {engine::Key::H, 9, "H", false},  {engine::Key::U, 10, "U", true},  {engine::Key::J, 11, "J", false},
    {engine::Key::K, 12, "K", false},
}};
inline constexpr engine::Key kOctaveDownKey = engine::Key::Z;
inline constexpr engine::Key kOctaveUpKey = engine::Key::X;

class PianoKeys {
public:
    // The A key plays C4 (middle C) at first; Z and X move it from C1 to C7,
    // so K's top C stays a note a staff can show and MIDI can name.
    static constexpr int kFirstOctave = 4;
    static constexpr int kLowestOctave = 1;
    static constexpr int kHighestOctave = 7;

    // Index into kPianoKeys.
    void Press(std::size_t key);
    void Release(std::size_t key);
    // A held key keeps the pitch it went down with.
    void OctaveDown();
    void OctaveUp();
    // Lets go of every key (the keys go to other uses, or the window lost the focus).
    void ReleaseAll();

    // The MIDI pitch that sounds, or none.
    std::optional<int> Sounding() const;
    // The key that sounds (the one lit on the strip), or none.
    std::optional<std::size_t> LitKey() const;
    int octave() const { return m_Octave; }
    // The MIDI pitch key `key` plays at the current octave.
    int PitchOf(std::size_t key) const;

private:
    struct Held {
        bool down = false;
        int pitch = 0;
        unsigned long long order = 0;  // larger went down later
    };
    std::array<Held, kPianoKeys.size()> m_Held{};
    unsigned long long m_Presses = 0;
    int m_Octave = kFirstOctave;
};

}  // namespace KartGame::KartSystems
