// The command line of a race without a person and of the trace.
#include <gtest/gtest.h>

#include "app/CommandLine.h"

using app::ParseCommandLine;

namespace {

// Feeds argument lists to ParseCommandLine and checks what comes back: the race options of a good
// line, the error text of a bad one, and the flags named in the usage text. The parser returns
// either options or an error, so each case asserts ok() or its opposite before it reads one or the
// other. The cases share no state, and each parse starts from its own list.
TEST(RaceOptionsTest, AHeadlessSingerRaceWithEveryChoice) {
    auto o = ParseCommandLine({"--headless", "--singer", "--level", "6", "--clef", "bass", "--transpose", "11",
                               "--laps", "2", "--tuning", "442", "--notes", "C,f#,Bb", "--max-seconds", "90.5",
                               "--seed", "3", "--trace", "run.csv", "--singer-cents", "-20", "--singer-semitones",
                               "6", "--singer-level", "0.1", "--singer-reaction", "0.8", "--singer-rest", "10,2.5"});
    ASSERT_TRUE(o.ok()) << o.error();
    // A reference into `o`, so `o` has to stay alive and unassigned for as long as `r` is read.
    const app::RaceOptions& r = o->race;
    EXPECT_TRUE(r.singer);
    EXPECT_TRUE(r.IsRace());
    EXPECT_EQ(r.choices.level, 6);
    // The clef is given as a word here and as the number 0 in the microphone case below; both
    // forms end as a number, with bass as 1.
    EXPECT_EQ(r.choices.clef, 1);
    EXPECT_EQ(r.choices.transposition, 11);
    EXPECT_EQ(r.choices.laps, 2);
    EXPECT_EQ(r.choices.tuning, 442);
    // Asserted, not just expected, because the comparison below dereferences the optional.
    ASSERT_TRUE(r.choices.notes.has_value());
    // One flag for each semitone above C: C sets index 0, f# index 6 and Bb index 10. The
    // lower-case letter, the sharp and the flat are part of the check.
    const std::array<bool, 12> notes{true, false, false, false, false, false, true, false, false, false, true, false};
    EXPECT_EQ(*r.choices.notes, notes);
    EXPECT_DOUBLE_EQ(r.maxSeconds, 90.5);
    EXPECT_EQ(r.trace, "run.csv");
    EXPECT_FLOAT_EQ(r.singing.pitchErrorCents, -20);
    EXPECT_EQ(r.singing.semitoneError, 6);
    EXPECT_FLOAT_EQ(r.singing.amplitude, 0.1f);
    EXPECT_FLOAT_EQ(r.singing.reactionSeconds, 0.8f);
    // The pair splits at the comma: 10 is the interval and 2.5 the length of the rest. The table
    // of bad values has 3,5, where the rest would be longer than its interval, and that is
    // refused.
    EXPECT_FLOAT_EQ(r.singing.restEverySeconds, 10);
    EXPECT_FLOAT_EQ(r.singing.restSeconds, 2.5f);
    EXPECT_FALSE(r.singing.audible);
    EXPECT_TRUE(r.singing.slowNotes.empty());

    // A repeated --singer-slow adds an entry instead of replacing the one before, and the entries
    // keep the order of the command line.
    auto slow = ParseCommandLine({"--headless", "--singer", "--singer-slow", "E,1.5", "--singer-slow", "F#,0.25"});
    ASSERT_TRUE(slow.ok()) << slow.error();
    // The size must be certain before the indexing below, so a wrong count ends the test here.
    ASSERT_EQ(slow->race.singing.slowNotes.size(), 2u);
    EXPECT_EQ(slow->race.singing.slowNotes[0].written, "E");
    EXPECT_FLOAT_EQ(slow->race.singing.slowNotes[0].extraSeconds, 1.5f);
    EXPECT_EQ(slow->race.singing.slowNotes[1].written, "F#");

    auto mic = ParseCommandLine({"--headless", "--mic-file", "take.wav", "--clef", "0"});
    ASSERT_TRUE(mic.ok()) << mic.error();
    EXPECT_EQ(mic->race.micFile, "take.wav");
    EXPECT_EQ(mic->race.choices.clef, 0);
    EXPECT_TRUE(mic->race.IsRace());

    // A MIDI take is a race, played on the MIDI keyboard's input.
    auto midi = ParseCommandLine({"--headless", "--midi-file", "take.mid", "--exact-octave"});
    ASSERT_TRUE(midi.ok()) << midi.error();
    EXPECT_EQ(midi->race.midiFile, "take.mid");
    // No --note-input was given: the MIDI file alone selects input 1.
    EXPECT_EQ(midi->race.choices.noteInput, 1);
    EXPECT_EQ(midi->race.choices.exactOctave, true);
    EXPECT_TRUE(midi->race.IsRace());
    // Choosing an input is not enough for a race: without a singer, a microphone file or a MIDI
    // file, IsRace() stays false even when headless.
    auto keys = ParseCommandLine({"--headless", "--note-input", "keyboard"});
    ASSERT_TRUE(keys.ok()) << keys.error();
    EXPECT_EQ(keys->race.choices.noteInput, 2);
    EXPECT_FALSE(keys->race.IsRace());

    // The trace alone makes no race; any run may write one.
    auto traced = ParseCommandLine({"--trace", "t.csv"});
    ASSERT_TRUE(traced.ok()) << traced.error();
    EXPECT_FALSE(traced->race.IsRace());
    // The demo runs without --headless; the two together are one of the clashes refused below.
    auto demo = ParseCommandLine({"--demo", "--level", "5"});
    ASSERT_TRUE(demo.ok()) << demo.error();
    EXPECT_TRUE(demo->race.demo);
}

TEST(RaceOptionsTest, BadValuesAndClashesSayWhatIsWrong) {
    // Each row has one fault, and `mentions` is the option or the value that the error must name,
    // so that a player can find it. Some rows sit on a limit: --transpose 12 is refused where 11
    // passed above, and --laps is refused at both 0 and 6. Others leave out a value, give an empty
    // one, or join options that exclude each other.
    const struct {
        std::vector<std::string> args;
        std::string mentions;
    } cases[] = {
        {{"--headless", "--singer", "--level", "8"}, "--level"},
        {{"--headless", "--singer", "--level", "-1"}, "-1"},
        {{"--headless", "--singer", "--clef", "alto"}, "alto"},
        {{"--headless", "--singer", "--transpose", "12"}, "--transpose"},
        {{"--headless", "--singer", "--laps", "0"}, "--laps"},
        {{"--headless", "--singer", "--laps", "6"}, "--laps"},
        {{"--headless", "--singer", "--tuning", "4400"}, "--tuning"},
        {{"--headless", "--singer", "--notes", "H"}, "H"},
        {{"--headless", "--singer", "--notes", ""}, "--notes"},
        {{"--headless", "--singer", "--max-seconds", "soon"}, "soon"},
        {{"--headless", "--singer", "--max-seconds", "0"}, "--max-seconds"},
        {{"--headless", "--singer", "--singer-level", "2"}, "--singer-level"},
        {{"--headless", "--singer", "--singer-rest", "3,5"}, "3,5"},
        {{"--headless", "--singer", "--singer-rest", "10"}, "--singer-rest"},
        {{"--headless", "--singer", "--singer-slow", "H,1"}, "H,1"},
        {{"--headless", "--singer", "--singer-slow", "E"}, "--singer-slow"},
        {{"--headless", "--singer", "--singer-slow", "Ex,1"}, "Ex,1"},
        {{"--headless", "--singer", "--singer-slow", "E,61"}, "E,61"},
        {{"--headless", "--singer", "--singer-slow", ",1"}, "--singer-slow"},
        {{"--headless", "--singer", "--level"}, "--level"},
        {{"--headless", "--trace", ""}, "--trace"},
        {{"--headless", "--singer", "--mic-file", "a.wav"}, "--mic-file"},
        {{"--singer"}, "--headless"},
        {{"--headless", "--demo"}, "--demo"},
        {{"--headless", "--note-input", "voice"}, "voice"},
        {{"--headless", "--midi-file", "a.mid", "--singer"}, "--singer"},
        {{"--headless", "--midi-file", "a.mid", "--mic-file", "a.wav"}, "--mic-file"},
        {{"--midi-file", "a.mid"}, "--headless"},
    };
    for (const auto& c : cases) {
        auto o = ParseCommandLine(c.args);
        // error() is read next, which makes sense only after a failed parse. A row that is wrongly
        // accepted stops the loop here, and its last argument is printed to identify it.
        ASSERT_FALSE(o.ok()) << c.args.back();
        EXPECT_NE(o.error().find(c.mentions), std::string::npos) << o.error();
    }
}

TEST(RaceOptionsTest, HelpNamesTheRaceOptions) {
    const std::string help = app::UsageText();
    // Expected, not asserted, so one run reports every flag that the help text lacks.
    for (const char* flag : {"--singer", "--mic-file", "--demo", "--trace", "--level", "--clef", "--transpose",
                             "--laps", "--tuning", "--max-seconds", "--notes", "--midi-file", "--note-input",
                             "--exact-octave"})
        EXPECT_NE(help.find(flag), std::string::npos) << flag;
}

}  // namespace
