// Standard MIDI Files read from real bytes, well-formed and malformed.
#include <gtest/gtest.h>

#include "engine/midi/StandardMidiFile.h"
#include "tests/support/MidiFileBytes.h"
#include "tests/support/TempFolder.h"

namespace {

using testing_support::Bytes;
using testing_support::MidiFile;
using testing_support::MidiTrackBytes;

// For bytes that must parse. A failure is recorded with the parser's own error text, and an empty
// take comes back, so a caller's size check stops the test before it indexes into the messages.
engine::MidiTake Read(const Bytes& bytes) {
    auto take = engine::ParseStandardMidiFile(bytes, "take.mid");
    EXPECT_TRUE(take.ok()) << (take.ok() ? "" : take.error());
    return take.ok() ? take.value() : engine::MidiTake{};
}

TEST(StandardMidiFile, FormatZeroAtTheDefaultTempoWithRunningStatus) {
    // 480 ticks a quarter at the default 120 bpm: a quarter is 0.5 s.
    MidiTrackBytes track;
    // The deltas add up to ticks 0, 480, 720 and 960; tick 720, for example, is 720 / 480 * 0.5 =
    // 0.75 s. The two Event calls hold data bytes only and so run on the 0x90 of the NoteOn before
    // them.
    track.NoteOn(0, 60).Event(480, {60, 0}).Event(240, {62, 90}).NoteOff(240, 62).End(0);
    const engine::MidiTake take = Read(MidiFile(0, 480, {track}));
    ASSERT_EQ(take.messages.size(), 4u);
    const double times[] = {0.0, 0.5, 0.75, 1.0};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(take.messages[i].seconds, times[i]) << i;
    // Running status resolved: every message carries its status byte.
    EXPECT_EQ(take.messages[1].bytes, (std::array<std::uint8_t, 3>{0x90, 60, 0}));
    EXPECT_EQ(take.messages[2].bytes, (std::array<std::uint8_t, 3>{0x90, 62, 90}));
    EXPECT_DOUBLE_EQ(take.lengthSeconds, 1.0);
}

TEST(StandardMidiFile, FormatOneTempoChangesFromTheFirstTrackApplyToAll) {
    // Tempo track: 120 bpm, then 60 bpm from tick 960 (1 s). Notes in track 2.
    MidiTrackBytes tempo;
    // Tempo values are microseconds a quarter, so a larger number is a slower tempo.
    tempo.Tempo(0, 500000).Tempo(960, 1000000).End(0);
    MidiTrackBytes notes;
    // Deltas count from the previous event of the same track, not from the tempo track's events.
    // Tick 1440 lies one quarter past the change: 1 s + 1 s = 2 s.
    notes.NoteOn(480, 60).NoteOff(480, 60).NoteOn(480, 64).NoteOff(480, 64).End(0);
    const engine::MidiTake take = Read(MidiFile(1, 480, {tempo, notes}));
    ASSERT_EQ(take.messages.size(), 4u);
    // Ticks 480, 960 at 0.5 s a quarter; 1440, 1920 at 1 s a quarter after 1 s.
    const double times[] = {0.5, 1.0, 2.0, 3.0};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(take.messages[i].seconds, times[i]) << i;
    // The tempo track ends at tick 960, which is 1 s, so this length can only come from the longer
    // notes track.
    EXPECT_DOUBLE_EQ(take.lengthSeconds, 3.0);
}

TEST(StandardMidiFile, SameMomentKeepsTrackOrderAndUnknownChunksAreSkipped) {
    MidiTrackBytes a, b;
    // Both events fall on tick 100. The note-off of the first track must stay ahead of the note-on
    // of the second, so ordering by time has to keep ties in track order.
    a.NoteOff(100, 60).End();
    b.NoteOn(100, 62).End();
    Bytes file = MidiFile(1, 96, {a});
    // A chunk is a four-letter id, a big-endian length (here 2) and that many bytes. The reader
    // has to step over exactly those to find the second track.
    const Bytes alien{'X', 'F', 'I', 'H', 0, 0, 0, 2, 1, 2};
    file.insert(file.end(), alien.begin(), alien.end());
    const Bytes second = b.Chunk();
    file.insert(file.end(), second.begin(), second.end());
    file[11] = 2;  // two tracks in the header
    const engine::MidiTake take = Read(file);
    ASSERT_EQ(take.messages.size(), 2u);
    EXPECT_EQ(take.messages[0].bytes[0], 0x80);
    EXPECT_EQ(take.messages[1].bytes[0], 0x90);
}

TEST(StandardMidiFile, MalformedFilesAreOneErrorAndNothingPlayed) {
    MidiTrackBytes good;
    good.NoteOn(0, 60).NoteOff(96, 60).End();
    // The cases below patch this file by offset: format in bytes 8-9, track count in 10-11, time
    // division in 12-13, the track's id in 14-17, its length in 18-21, events from 22. All numbers
    // are big-endian.
    const Bytes file = MidiFile(0, 96, {good});
    // Both helpers take the bytes by value, so each case damages its own copy and the good file
    // stays whole.
    auto cut = [](Bytes b, std::size_t n) {
        b.resize(n);
        return b;
    };
    auto with = [](Bytes b, std::size_t at, std::uint8_t v) {
        b[at] = v;
        return b;
    };
    MidiTrackBytes startsRunning;
    startsRunning.Event(0, {60, 100}).End();
    Bytes fiveByteDelta = MidiFile(0, 96, {MidiTrackBytes{}.End()});
    // The track's first event: a delta of five continuation bytes.
    fiveByteDelta.insert(fiveByteDelta.begin() + 22, {0x81, 0x81, 0x81, 0x81, 0x01});
    // The track's length must grow with the five inserted bytes, or the track would end too early
    // and the case would test something else.
    fiveByteDelta[21] = static_cast<std::uint8_t>(fiveByteDelta[21] + 5);
    MidiTrackBytes statusAsData;
    // 0x80 has its top bit set, so it cannot be the velocity that the note-on still needs.
    statusAsData.Event(0, {0x90, 60, 0x80}).End();
    MidiTrackBytes longMeta;
    // The event announces 0x7F = 127 bytes of text but brings one.
    longMeta.Event(0, {0xFF, 0x01, 0x7F, 'a'});
    MidiTrackBytes badTempo;
    badTempo.Event(0, {0xFF, 0x51, 0x02, 1, 2}).End();
    MidiTrackBytes systemCommon;
    systemCommon.Event(0, {0xF2, 0, 0}).End();

    // The error is only a part of the expected message, looked for anywhere in it.
    struct Case {
        const char* what;
        Bytes bytes;
        const char* error;
    };
    // Setting bytes 18 and 19 to 0xFF makes the track's length at least 0xFFFF0000, far beyond the
    // data. Cutting at 14 leaves a whole header with nothing after it.
    const Case cases[] = {
        {"empty", {}, "not a MIDI file"},
        {"a sound file", {'R', 'I', 'F', 'F', 0, 0, 0, 0}, "not a MIDI file"},
        {"header cut off", cut(file, 12), "header cut off"},
        {"track cut off", cut(file, file.size() - 2), "where"},
        {"no track after the header", cut(file, 14), "missing"},
        {"huge chunk length", with(with(file, 18, 0xFF), 19, 0xFF), "bytes where"},
        {"format 2", with(file, 9, 2), "format 2"},
        {"format 0 with two tracks", with(file, 11, 2), "format 0 with 2 tracks"},
        {"no tracks", with(file, 11, 0), "format 0 with 0 tracks"},
        {"time division zero", with(with(file, 12, 0), 13, 0), "time division of zero"},
        {"running status at the start of a track", MidiFile(0, 96, {startsRunning}), "running status with no status"},
        {"delta time longer than four bytes", fiveByteDelta, "longer than four bytes"},
        {"a status byte inside a message", MidiFile(0, 96, {statusAsData}), "status byte where a data byte"},
        {"a meta event past its track", MidiFile(0, 96, {longMeta}), "meta event longer than its track"},
        {"a tempo of two bytes", MidiFile(0, 96, {badTempo}), "tempo event that is not three bytes"},
        {"a system common message", MidiFile(0, 96, {systemCommon}), "system message"},
    };
    for (const Case& c : cases) {
        auto take = engine::ParseStandardMidiFile(c.bytes, "take.mid");
        ASSERT_FALSE(take.ok()) << c.what;
        EXPECT_NE(take.error().find(c.error), std::string::npos) << c.what << ": " << take.error();
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // message begins with the file's name.
        EXPECT_EQ(take.error().rfind("take.mid: ", 0), 0u) << c.what << ": " << take.error();
    }
}

TEST(StandardMidiFile, ReadsOnlyARegularFile) {
    testing_support::TempFolder dir;
    MidiTrackBytes t;
    t.NoteOn(0, 60).End(96);
    testing_support::WriteBytes(dir.path() / "take.mid", MidiFile(0, 96, {t}));
    auto take = engine::ReadStandardMidiFile((dir.path() / "take.mid").string());
    ASSERT_TRUE(take.ok()) << take.error();
    EXPECT_EQ(take->messages.size(), 1u);
    // On Linux a folder can be opened for reading like a file, so it is tried separately from a
    // path that does not exist.
    auto folder = engine::ReadStandardMidiFile(dir.path().string());
    ASSERT_FALSE(folder.ok());
    auto missing = engine::ReadStandardMidiFile((dir.path() / "none.mid").string());
    EXPECT_FALSE(missing.ok());
}

}  // namespace
