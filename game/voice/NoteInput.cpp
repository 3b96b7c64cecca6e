/*
 * Turns input modes into text and back, and decides which of the staff's forward, left and right
 * targets a held MIDI note meets. The name, label and parse functions share one table, whose rows
 * must stay in enum order because two of them index it by the mode's value. Each target is tested
 * on its own, so one held note can meet several.
 */
#include "game/voice/NoteInput.h"

#include <array>

namespace KartGame::KartSystems {

namespace {

struct ModeNames {
    NoteInputMode mode;
    std::string_view name;
    std::string_view label;
};
constexpr std::array<ModeNames, kNoteInputModeCount> kModes = {{
    {NoteInputMode::Microphone, "microphone", "Microphone"},
    {NoteInputMode::MidiKeyboard, "midi", "MIDI keyboard"},
    {NoteInputMode::ComputerKeyboard, "keyboard", "Computer keyboard"},
}};

// Note number 1 (C) .. 12 (B) of a MIDI pitch; never negative pitches here.
int NoteNumber(int pitch) { return ((pitch % 12) + 12) % 12 + 1; }

bool Matches(int held, int note, const std::optional<int>& pitch, OctaveRule rule) {
    // Held 72 against a pitch of 60 fails here, but by name both are note 1 and match. A target
    // note of 0 never matches by name.
    if (rule == OctaveRule::ExactOctave && pitch) return held == *pitch;
    return note >= 1 && note <= 12 && NoteNumber(held) == note;
}

}  // namespace

std::string_view NoteInputModeName(NoteInputMode mode) { return kModes[static_cast<std::size_t>(mode)].name; }
std::string_view NoteInputModeLabel(NoteInputMode mode) { return kModes[static_cast<std::size_t>(mode)].label; }

std::optional<NoteInputMode> ParseNoteInputMode(std::string_view text) {
    for (const ModeNames& m : kModes)
        if (m.name == text) return m.mode;
    return std::nullopt;
}

NoteInputMode NoteInputModeOfIndex(int index) {
    return index >= 0 && index < kNoteInputModeCount ? static_cast<NoteInputMode>(index) : NoteInputMode::Microphone;
}

NoteMatch MatchHeldNote(std::optional<int> held, const HeldNoteTargets& t, OctaveRule rule) {
    if (!held) return {};
    return {Matches(*held, t.forwardnote, t.forwardPitch, rule), Matches(*held, t.leftnote, t.leftPitch, rule),
            Matches(*held, t.rightnote, t.rightPitch, rule)};
}

}  // namespace KartGame::KartSystems
