// Whole races played from a MIDI file (notekart --headless --midi-file):
// the take plays into the MIDI input in game time and drives the kart
// through the voice's rule, on a drill level and on the steering level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/HeadlessRace.h"
#include "tests/support/InProcessRace.h"
#include "tests/support/MidiFileBytes.h"
#include "tests/support/TempFolder.h"

namespace {

using testing_support::MidiFile;
using testing_support::MidiTrackBytes;

using RaceRun = testing_support::InProcessRace;
using testing_support::ReadAll;

RaceRun RunRace(const std::vector<std::string>& args) { return testing_support::RunInProcess(args); }

// time_s, mic_s, accelerate and steering of every row.
struct TraceStep {
    double time = 0, mic = 0;
    float accelerate = 0, steering = 0;
};
std::vector<TraceStep> ReadTrace(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<TraceStep> rows;
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream s(line);
        for (std::string x; std::getline(s, x, ',');) f.push_back(x);
        if (f.size() < 6) continue;
        auto number = [](const std::string& t) { return t.empty() ? 0.0 : std::stod(t); };
        rows.push_back({number(f[0]), number(f[1]), static_cast<float>(number(f[4])), static_cast<float>(number(f[5]))});
    }
    return rows;
}

// At 480 ticks a quarter and 120 bpm (the default tempo), a tick is 1/960 s.
constexpr int kTicksPerQuarter = 480;
constexpr double kTicksPerSecond = 960;

class MidiRaceTest : public ::testing::Test {
protected:
    testing_support::TempFolder folder;
    std::vector<std::string> Race(const std::filesystem::path& take, std::vector<std::string> extra) {
        std::vector<std::string> args{"--headless", "--midi-file", take.string(), "--max-seconds", "400",
                                      "--data-dir", (folder.path() / "data").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }
};

TEST_F(MidiRaceTest, ATwoLapRaceOnADrillLevelPlayedFromAFile) {
    // Format 1: a tempo track that doubles the tempo after 2 s, and a track
    // that holds C4 from 1 s on, struck again every 16 quarters with the
    // sustain pedal down across the gaps, for far longer than the race.
    MidiTrackBytes tempo;
    tempo.Tempo(0, 500000).Tempo(4 * kTicksPerQuarter, 250000).End(0);
    MidiTrackBytes notes;
    notes.Event(2 * kTicksPerQuarter, {0xB0, 64, 127});
    for (int i = 0; i < 400; ++i) notes.NoteOn(i == 0 ? 0 : 1, 60).Event(16 * kTicksPerQuarter - 1, {60, 0});
    notes.End(0);
    const auto take = folder.path() / "take.mid";
    testing_support::WriteBytes(take, MidiFile(1, kTicksPerQuarter, {tempo, notes}));
    const auto trace = folder.path() / "trace.csv";
    const RaceRun run = RunRace(Race(take, {"--level", "6", "--notes", "C", "--laps", "2", "--trace", trace.string()}));
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(static_cast<int>(run.Lines("lap ").size()), 2) << run.out;
    EXPECT_EQ(static_cast<int>(run.Lines("race ").size()), 1) << run.out;
    // mic_s is the file's own clock: game time since the take began, the
    // same in every row as the step's time (the take starts with the run).
    const std::vector<TraceStep> rows = ReadTrace(trace);
    ASSERT_GT(rows.size(), 100u);
    for (std::size_t i = 0; i < rows.size(); i += 97) EXPECT_NEAR(rows[i].mic, rows[i].time, 0.021) << i;
    // Before the first note (at 1 s) nothing drives; once held, full throttle.
    for (const TraceStep& r : rows) {
        if (r.time < 0.95) {
            EXPECT_EQ(r.accelerate, 0.0f) << r.time;
        }
    }
}

// The steering level, played from a file written after the singer's race
// on the same seed: each change of its drive becomes a note, go F4, left G4,
// right Eb4, or silence. The file knows nothing of the track; the race
// finishes only if every note drives the kart as the sung one did.
TEST_F(MidiRaceTest, ALapOnTheSteeringLevelPlayedFromAFile) {
    const auto sungTrace = folder.path() / "sung.csv";
    const RaceRun sung = RunRace({"--headless", "--singer", "--level", "5", "--laps", "1", "--max-seconds", "400",
                              "--seed", "3", "--data-dir", (folder.path() / "sung").string(), "--trace",
                              sungTrace.string()});
    ASSERT_EQ(sung.exitCode, 0) << sung.out << sung.err;
    const std::vector<TraceStep> rows = ReadTrace(sungTrace);
    MidiTrackBytes track;
    int sounding = -1;
    long lastTick = 0;
    for (const TraceStep& r : rows) {
        int note = -1;
        if (r.accelerate == 1.0f) note = 65;
        else if (r.accelerate == 0.5f) note = r.steering < 0 ? 67 : 63;
        if (note == sounding) continue;
        // The row shows the drive its step began with: the note sounds from then.
        const long tick = std::lround(r.time * kTicksPerSecond);
        if (sounding >= 0) {
            track.NoteOff(static_cast<std::uint32_t>(tick - lastTick), sounding);
            lastTick = tick;
        }
        if (note >= 0) {
            track.NoteOn(static_cast<std::uint32_t>(tick - lastTick), note);
            lastTick = tick;
        }
        sounding = note;
    }
    track.End(static_cast<std::uint32_t>(60 * kTicksPerSecond));
    const auto take = folder.path() / "steering.mid";
    testing_support::WriteBytes(take, MidiFile(0, kTicksPerQuarter, {track}));
    const RaceRun played = RunRace(Race(take, {"--level", "5", "--laps", "1", "--seed", "3"}));
    EXPECT_EQ(played.exitCode, 0) << played.out << played.err;
    EXPECT_EQ(static_cast<int>(played.Lines("lap ").size()), 1) << played.out;
    EXPECT_EQ(static_cast<int>(played.Lines("race ").size()), 1) << played.out;
}

// A race that does not finish says why; the missing microphone is a reason
// only when the notes were to come from the voice.
TEST_F(MidiRaceTest, AnUnfinishedRaceBlamesTheMicrophoneOnlyWhenTheVoicePlays) {
    // Two seconds of C4, then the take is over long before a lap is done.
    MidiTrackBytes shortTake;
    shortTake.NoteOn(0, 60).NoteOff(2 * kTicksPerQuarter * 2, 60).End(0);
    const auto take = folder.path() / "short.mid";
    testing_support::WriteBytes(take, MidiFile(0, kTicksPerQuarter, {shortTake}));
    // A folder each: the note input chosen is kept as a preference.
    auto data = [this](const char* name) { return (folder.path() / name).string(); };
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* head;
        bool blamesMicrophone;
    };
    const Case cases[] = {
        {"MIDI file", Race(take, {"--level", "6", "--notes", "C"}), "the MIDI file ended at", false},
        {"computer keyboard",
         {"--headless", "--note-input", "keyboard", "--max-seconds", "4", "--level", "0", "--data-dir", data("keys")},
         "the race did not finish within 4 s", false},
        {"MIDI keyboard",
         {"--headless", "--note-input", "midi", "--max-seconds", "4", "--level", "0", "--data-dir", data("midi")},
         "the race did not finish within 4 s", false},
        {"voice", {"--headless", "--max-seconds", "4", "--level", "0", "--data-dir", data("voice")},
         "the race did not finish within 4 s", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RaceRun run = RunRace(c.args);
        EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
        EXPECT_NE(run.err.find(c.head), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("there was no microphone") != std::string::npos, c.blamesMicrophone) << run.err;
    }
}

TEST_F(MidiRaceTest, AMalformedFileIsOneErrorAndExitOne) {
    // Running status at the start of the only track.
    MidiTrackBytes bad;
    bad.Event(0, {60, 100}).End();
    const auto take = folder.path() / "bad.mid";
    testing_support::WriteBytes(take, MidiFile(0, 96, {bad}));
    const RaceRun run = RunRace(Race(take, {"--level", "0"}));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("bad.mid: track 1: running status with no status before it"), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

}  // namespace
