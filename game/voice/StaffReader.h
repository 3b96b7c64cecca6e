#pragma once
// Reads the staff as a player reads it: which staff is in view, where the
// notehead stands on it, which accidental sign stands beside it, and the
// transposition the player chose. From those alone it works out the note that
// must sound -- never from a drill's draw or the accepted sets, so that a
// singer built on it proves that the staff shows what the game accepts.
//
// Staff objects are shown by world height; anything at the hiding height (10)
// or above is out of view.
#include <optional>
#include <string>

#include "engine/core/Transform.h"
#include "engine/ui/Controls.h"
#include "game/voice/StaffData.h"

namespace KartGame::KartSystems {

// A pitch as MIDI counts it: 60 is C4 (middle C), 69 is A4 (440 Hz at standard pitch).
using MidiPitch = int;

enum class Accidental { None, Sharp, Flat };

// A note as it is written: a letter on a line or space, its sign, its octave
// (scientific pitch notation: C4 is middle C, B3 lies just below it).
struct WrittenNote {
    char letter = 'C';  // 'A' .. 'G'
    Accidental accidental = Accidental::None;
    int octave = 4;

    MidiPitch Pitch() const;
    // "C4", "F#4", "Bb2".
    std::string Name() const;
    bool operator==(const WrittenNote&) const = default;
};

// The objects a reader looks at. Links may be missing; a missing staff is one
// that is not in view, a missing transposition dropdown is concert pitch.
struct StaffObjects {
    const engine::Transform* notehead = nullptr;
    const engine::Transform* sharpsign = nullptr;
    const engine::Transform* flatsign = nullptr;
    const engine::Transform* trebleclef = nullptr;           // ordinary treble staff
    const engine::Transform* bassclef = nullptr;             // ordinary bass staff
    const engine::Transform* directiontrebleclef = nullptr;  // steering staves: go F, left G, right Eb
    const engine::Transform* directionbassclef = nullptr;
    const engine::Dropdown* dropdown = nullptr;  // transposition, semitones the sound lies above the writing
};

struct StaffReading {
    enum class Kind {
        Nothing,   // no staff in view, no note on it, or a note a reader cannot place
        Note,      // an ordinary staff with a note on it
        Steering,  // a steering staff: go, left and right
    };
    Kind kind = Kind::Nothing;
    Staff staff = Staff::Treble;
    // Note: the note shown. Steering: the "go" note.
    WrittenNote written;
    int transposition = 0;  // semitones
    // What must sound: the written pitch raised by the transposition. On a
    // steering staff also the left (two semitones up) and right (two down) notes.
    MidiPitch forward = 0;
    MidiPitch left = 0;
    MidiPitch right = 0;

    bool operator==(const StaffReading&) const = default;
};

StaffReading ReadStaff(const StaffObjects& staff);

// Note number 1 (C) .. 12 (B) of a pitch, the numbering of the catalogue.
int NoteNumberOf(MidiPitch pitch);
// Sharp spelling with octave: "A#4".
std::string PitchName(MidiPitch pitch);
// Equal temperament from the reference pitch of A4, Hz.
double FrequencyOf(MidiPitch pitch, double referenceA4 = 440.0);

}  // namespace KartGame::KartSystems
