/*
 * Turns the command line's race options into a RaceOptions and refuses combinations that
 * contradict each other. One table holds a row per option, with its help text, its accepted range
 * or form, and a small function that stores the value; parsing and the help text both read that
 * table, so they cannot drift apart. ParseRaceOption handles one option at a time and looks at its
 * value alone. CheckRaceOptions compares options with each other, so it belongs after the last one
 * has been parsed.
 */
#include "app/RaceOptions.h"

#include <sstream>

#include "app/OptionTable.h"
#include "engine/core/ParseNumber.h"
#include "app/TuningRange.h"
#include "game/GameRules.h"
#include "game/voice/NoteInput.h"

namespace app {

namespace {

// "C,F#,Bb": note names with sharps or flats, any case of the letter.
bool ParseNotes(const std::string& v, std::array<bool, 12>& notes) {
    // Semitones above C, indexed from A, because the letters start at A while the notes array
    // starts at C.
    static constexpr int kLetter[] = {9, 11, 0, 2, 4, 5, 7};  // A .. G
    notes.fill(false);
    std::stringstream in(v);
    std::string name;
    int count = 0;
    while (std::getline(in, name, ',')) {
        // Clearing bit 0x20 turns a lower-case letter into its capital. An empty name, as in
        // "C,,D", becomes 0, fails the letter test and refuses the whole list.
        const char letter = static_cast<char>(name.empty() ? 0 : (name[0] & ~0x20));
        int note = -1;
        if (letter >= 'A' && letter <= 'G' && name.size() <= 2) {
            note = kLetter[letter - 'A'];
            // A flat adds 11 rather than subtracting 1, so the number stays positive until the
            // remainder is taken: Cb is 0 + 11 = 11, the same as B, and Ab is 9 + 11 = 20, which
            // becomes 8. B# is 12 and becomes 0. Any other second character gives -1.
            if (name.size() == 2) note = name[1] == '#' ? note + 1 : name[1] == 'b' ? note + 11 : -1;
        }
        // Names before the bad one are already marked in the array, so a caller must not use it
        // after false.
        if (note < 0) return false;
        notes[static_cast<std::size_t>(note % 12)] = true;
        ++count;
    }
    // An empty value is refused, as it would switch every note off. A note named twice counts
    // twice here but marks the same entry.
    return count > 0;
}

// EVERY,FOR: silent for FOR seconds at the end of every EVERY seconds.
bool ParseRest(const std::string& v, KartGame::KartSystems::SingerSettings& s) {
    const auto comma = v.find(',');
    if (comma == std::string::npos) return false;
    const std::optional<double> every = engine::ParseInRange(v.substr(0, comma), 0.2, 3600.0);
    // The first number is the upper limit of the second: "10,3" passes, "3,10" does not. The
    // second is parsed only when the first is good, since its limit reads *every.
    const std::optional<double> rest = every ? engine::ParseInRange(v.substr(comma + 1), 0.0, *every) : std::nullopt;
    if (!rest) return false;
    // Stored once both numbers are good, so a refused value leaves the settings as they were.
    s.restEverySeconds = static_cast<float>(*every);
    s.restSeconds = static_cast<float>(*rest);
    return true;
}

// "E,1.5": a written note (letter, then # or b) and the extra seconds it takes.
bool ParseSlowNote(const std::string& v, KartGame::KartSystems::SingerSettings& s) {
    const auto comma = v.find(',');
    // The comma's position is the length of the note name, which must be 1 or 2: it is 1 in
    // "E,1.5" and 2 in "Bb,2".
    if (comma == std::string::npos || comma == 0 || comma > 2) return false;
    const std::string note = v.substr(0, comma);
    // Capitals only, unlike ParseNotes: "e,1.5" is refused.
    if (note[0] < 'A' || note[0] > 'G') return false;
    if (note.size() == 2 && note[1] != '#' && note[1] != 'b') return false;
    const std::optional<double> extra = engine::ParseInRange(v.substr(comma + 1), 0.0, 60.0);
    if (!extra) return false;
    // Appends, so each use of the option adds one more slow note to those already given.
    s.slowNotes.push_back({note, static_cast<float>(*extra)});
    return true;
}

// Builds the rows. A row's function receives the value and writes it into the RaceOptions; in the
// Takes rows it also checks the value and returns false to refuse it. Headings introduce the rows
// below them, so a new option belongs under the heading that fits it.
OptionTable<RaceOptions> MakeTable() {
    using KartGame::KartSystems::SingerSettings;
    return {
        Switch<RaceOptions>("--singer",
                            "with --headless: race without a person: a synthesized singer reads the staff\n"
                            "and sings; prints every note shown, every lap time, the race time and the best times",
                            [](RaceOptions& r) { r.singer = true; }),
        Name<RaceOptions>("--mic-file", "F.wav", "with --headless: the same, listening to a recording (in game time)",
                          "a file name", [](const std::string& v, RaceOptions& r) { r.micFile = v; }),
        Name<RaceOptions>("--midi-file", "F.mid",
                          "with --headless: the same, playing a Standard MIDI File (format 0 or 1) into\n"
                          "the MIDI input in game time; the note input is then the MIDI keyboard",
                          "a file name", [](const std::string& v, RaceOptions& r) {
                              r.midiFile = v;
                              // A take is heard through the MIDI input, so the file selects that
                              // input as well. This is the same field that --note-input sets.
                              r.choices.noteInput = static_cast<int>(KartGame::KartSystems::NoteInputMode::MidiKeyboard);
                          }),
        Switch<RaceOptions>("--demo", "the singer plays in the window, audible, for a player to watch",
                            [](RaceOptions& r) { r.demo = true; }),
        Name<RaceOptions>("--trace", "FILE.csv",
                          "any run: one line per fixed step (time_s,mic_s,note_shown,heard_hz,\n"
                          "accelerate,steering,speed,lap,checkpoint)",
                          "a file name", [](const std::string& v, RaceOptions& r) { r.trace = v; }),
        Heading<RaceOptions>("the race's choices, as the player would make them in the menu:"),
        Name<RaceOptions>("--track", "NAME", "the track: its name or its file's base name (meadow), any case",
                          "a track name", [](const std::string& v, RaceOptions& r) { r.track = v; }),
        Number<RaceOptions, int>("--level", "L", "level", {0, KartGame::KartSystems::kWeakNotesLevel, ""}, "3",
                                 [](int n, RaceOptions& r) { r.choices.level = n; }),
        Takes<RaceOptions>("--clef", "C", "0 treble, 1 bass (or the words)", "treble, bass, 0 or 1", "bass",
                           [](const std::string& v, RaceOptions& r) {
                               // The words are matched in lower case; anything else must parse as
                               // 0 or 1.
                               const std::optional<int> n = v == "treble" ? std::optional<int>(0)
                                                            : v == "bass" ? std::optional<int>(1)
                                                                          : engine::ParseInRange(v, 0, 1);
                               if (n) r.choices.clef = *n;
                               return n.has_value();
                           }),
        Number<RaceOptions, int>("--transpose", "J", "transposition", {0, 11, "semitones"}, "2",
                                 [](int n, RaceOptions& r) { r.choices.transposition = n; }),
        Number<RaceOptions, int>("--laps", "N", "laps", {1, KartGame::KartSystems::kMaxLaps, ""}, "2",
                                 [](int n, RaceOptions& r) { r.choices.laps = n; }),
        TuningOption<RaceOptions>("reference pitch of A",
                                  [](int hz, RaceOptions& r) { r.choices.tuning = hz; }),
        Takes<RaceOptions>("--notes", "C,F#,Bb", "the custom level's notes, every other note off",
                           "note names such as C,F#,Bb", "C,F#,Bb",
                           [](const std::string& v, RaceOptions& r) {
                               // Parsed into a local array, because ParseNotes may leave it half
                               // filled on failure; the choices change only on success.
                               std::array<bool, 12> notes{};
                               if (!ParseNotes(v, notes)) return false;
                               r.choices.notes = notes;
                               return true;
                           }),
        Takes<RaceOptions>("--note-input", "I", "where the notes come from: microphone, midi or keyboard",
                           "microphone, midi or keyboard", "keyboard", [](const std::string& v, RaceOptions& r) {
                               const auto mode = KartGame::KartSystems::ParseNoteInputMode(v);
                               if (mode) r.choices.noteInput = static_cast<int>(*mode);
                               return mode.has_value();
                           }),
        Switch<RaceOptions>("--exact-octave", "a played note must be in the written octave",
                            [](RaceOptions& r) { r.choices.exactOctave = true; }),
        Number<RaceOptions, double>("--max-seconds", "S",
                                    "give up after S s of game time (default 900), exit 1 with the reason",
                                    {1, 86400, "s"}, "120", [](double x, RaceOptions& r) { r.maxSeconds = x; }),
        Heading<RaceOptions>("how the singer sings:"),
        Number<RaceOptions, double>("--singer-cents", "C", "every note this far off its pitch, + sharp",
                                    {-600, 600, "cents"}, "-20",
                                    [](double x, RaceOptions& r) { r.singing.pitchErrorCents = static_cast<float>(x); }),
        Number<RaceOptions, int>("--singer-semitones", "K", "every note this far from the note read", {-11, 11, ""},
                                 "6", [](int k, RaceOptions& r) { r.singing.semitoneError = k; }),
        Number<RaceOptions, double>("--singer-level", "A", "peak of the voice, of full scale", {0, 1, ""}, "0.5",
                                    [](double x, RaceOptions& r) { r.singing.amplitude = static_cast<float>(x); }),
        Number<RaceOptions, double>("--singer-reaction", "S", "from a new note to its first sound", {0, 60, "s"}, "1",
                                    [](double x, RaceOptions& r) { r.singing.reactionSeconds = static_cast<float>(x); }),
        Takes<RaceOptions>("--singer-rest", "EVERY,FOR", "silent for FOR s at the end of every EVERY s",
                           "EVERY,FOR in seconds with FOR at most EVERY, such as 10,3", "10,3",
                           [](const std::string& v, RaceOptions& r) { return ParseRest(v, r.singing); }),
        Takes<RaceOptions>("--singer-slow", "NOTE,S", "S s longer to find the written NOTE (any octave; repeatable)",
                           "a note letter A-G with an optional # or b, a comma and 0 to 60 seconds, such as E,1.5",
                           "E,1.5", [](const std::string& v, RaceOptions& r) { return ParseSlowNote(v, r.singing); }),
    };
}

}  // namespace

// Built on the first call and kept for the whole run, so the returned reference stays valid.
const OptionTable<RaceOptions>& RaceOptionTable() {
    static const OptionTable<RaceOptions> table = MakeTable();
    return table;
}

std::optional<engine::Status> ParseRaceOption(const std::vector<std::string>& args, std::size_t& i, RaceOptions& r) {
    return ParseOption(RaceOptionTable(), args, i, r);
}

// Returns the first conflict found, and the order of the tests matters: later messages rely on
// what earlier tests have ruled out. --trace is not looked at, since any run may write one.
engine::Status CheckRaceOptions(const RaceOptions& r, bool headless) {
    if (r.singer && r.micFile) return engine::Error{"--singer and --mic-file both choose the microphone: give one"};
    // Names one conflicting option, the singer before the recording before the demo: --midi-file
    // with both --singer and --demo complains about --singer.
    if (r.midiFile && (r.singer || r.micFile || r.demo))
        return engine::Error{std::string("--midi-file plays the race: it takes no ") +
                             (r.singer ? "--singer" : r.micFile ? "--mic-file" : "--demo")};
    if (r.midiFile && !headless) return engine::Error{"--midi-file races without a window: add --headless"};
    if (r.demo && headless) return engine::Error{"--demo plays in the window: it cannot be --headless"};
    if (r.demo && r.micFile) return engine::Error{"--demo sings itself: it takes no --mic-file"};
    // A singer or a recording alone needs --headless. --singer together with --demo passes in a
    // window, as the demo has the singer drive anyway.
    if (!headless && !r.demo && (r.singer || r.micFile))
        return engine::Error{std::string(r.singer ? "--singer" : "--mic-file") +
                             " races without a window: add --headless (or watch the singer with --demo)"};
    return engine::Ok{};
}

std::string RaceUsageText() { return HelpLines(RaceOptionTable(), 2); }

}  // namespace app
