#pragma once
// The options of a race without a person (notekart --headless --singer ...,
// --mic-file, --demo) and of the trace that any run can write.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/OptionTable.h"
#include "engine/core/Result.h"
#include "game/play/RaceChoices.h"
#include "game/voice/StaffSinger.h"

namespace app {

struct RaceOptions {
    bool singer = false;                 // --singer: the synthesized singer reads the staff and sings
    bool demo = false;                   // --demo: the same in the window, audible
    std::optional<std::string> micFile;  // --mic-file: a recording is the microphone (game time)
    std::optional<std::string> midiFile;  // --midi-file: a MIDI take plays into the MIDI input (game time)
    std::optional<std::string> trace;    // --trace: one CSV row per fixed step

    // What the player would choose in the menu before the start (--level,
    // --clef, --transpose, --laps up to kMaxLaps (game/GameRules.h), --tuning, --notes C,F#,Bb
    // with all other toggles off); nothing keeps the stored choice.
    game::RaceChoices choices;
    // --track NAME: the track raced (its name or its file's base name, any
    // case), stored as the menu's choice of track is; nothing keeps the stored one.
    std::optional<std::string> track;

    // A headless race gives up after this much game time, s.
    double maxSeconds = 900;
    // How the singer sings (--singer-cents, --singer-semitones, --singer-level,
    // --singer-reaction, --singer-rest EVERY,FOR).
    KartGame::KartSystems::SingerSettings singing;

    // A headless run that is a race rather than a number of frames.
    bool IsRace() const { return singer || micFile.has_value() || midiFile.has_value(); }
};

// The race's options, one row each: their parsing and their --help lines.
const OptionTable<RaceOptions>& RaceOptionTable();
// Parses the race option at args[i], moving i past its value. Nothing when
// args[i] is not a race option; an error text when its value is bad.
std::optional<engine::Status> ParseRaceOption(const std::vector<std::string>& args, std::size_t& i, RaceOptions& race);
// Options that make no sense together (--singer with --mic-file, ...).
engine::Status CheckRaceOptions(const RaceOptions& race, bool headless);
// The lines of --help for these options.
std::string RaceUsageText();

}  // namespace app
