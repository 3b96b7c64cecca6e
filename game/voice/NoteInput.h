#pragma once
// Notes that are played rather than sung: a MIDI keyboard, or the computer
// keyboard as a piano. A held note counts as a heard note and goes through the
// voice's own rule (DriveRule.h): the drill's accepted notes, with its
// transposition, and the steering level's go / left / right.
//
// Which note counts while several sound: the one pressed last (a held chord
// does not play every note of the staff at once, as it would for a player
// who leans on the whole keyboard). A note the sustain pedal holds still sounds.
#include <optional>
#include <string_view>

#include "game/voice/DriveRule.h"

namespace KartGame::KartSystems {

// The dropdown index is the enum's value; the microphone is the default.
enum class NoteInputMode { Microphone = 0, MidiKeyboard = 1, ComputerKeyboard = 2 };
inline constexpr int kNoteInputModeCount = 3;

// "microphone", "midi", "keyboard": the texts of the command line.
std::string_view NoteInputModeName(NoteInputMode mode);
std::optional<NoteInputMode> ParseNoteInputMode(std::string_view text);
// The words of the menu's options: "Microphone", "MIDI keyboard", "Computer keyboard".
std::string_view NoteInputModeLabel(NoteInputMode mode);
// A stored or chosen index; anything outside the three is the microphone.
NoteInputMode NoteInputModeOfIndex(int index);

// Whether a played note must be in the written octave. The voice is heard in
// any octave (it is folded into one), so that is the default; a pianist who
// wants to read ledger lines right asks for the exact one.
enum class OctaveRule { AnyOctave = 0, ExactOctave = 1 };
inline OctaveRule OctaveRuleOf(bool exact) { return exact ? OctaveRule::ExactOctave : OctaveRule::AnyOctave; }

// What the staff asks for at this moment. Note numbers 1 (C) .. 12 (B) of the
// sounding notes the drills chose, 0 for none; and, when the staff can be read,
// the sounding pitches with their octave (MIDI numbers: 60 is C4), which the
// exact octave compares with.
struct HeldNoteTargets {
    int forwardnote = 0;
    int leftnote = 0;
    int rightnote = 0;
    std::optional<int> forwardPitch;
    std::optional<int> leftPitch;
    std::optional<int> rightPitch;
};

// The sets a held note (a MIDI number, or none) matches. With the exact
// octave and no pitch read from the staff, the note names decide, as in any
// octave: a staff nobody can read asks for no octave.
NoteMatch MatchHeldNote(std::optional<int> held, const HeldNoteTargets& targets, OctaveRule rule);

}  // namespace KartGame::KartSystems
