#pragma once
// What a player chooses in the menu before a race, made by a run without a
// person: each control is set through its own setter, so it raises the event
// a click raises (the settings page stores it, the voice component hears it).
// Nothing set keeps what the scene restored from the stored settings.
#include <array>
#include <optional>

#include "game/play/RaceParts.h"

namespace game {

struct RaceChoices {
    std::optional<int> level;          // 0 .. 6
    std::optional<int> clef;           // 0 treble, 1 bass
    std::optional<int> transposition;  // 0 .. 11 semitones
    std::optional<int> laps;           // 1 .. KartSystems::kMaxLaps
    std::optional<int> tuning;         // reference pitch of A, Hz
    std::optional<std::array<bool, 12>> notes;  // the custom level's toggles, C .. B
    std::optional<int> noteInput;      // KartSystems::NoteInputMode
    std::optional<bool> exactOctave;
};

void ApplyChoices(const RaceParts& parts, const RaceChoices& choices);

// Closes the menu the way a player's click on its toggle does (the first close
// starts the countdown); nothing when the scene has no menu or it is closed.
void CloseMenu(const RaceParts& parts);

}  // namespace game
