// Whole races without a person, through the real audio, analysis, drills,
// kart, triggers and records of "SampleScene": the synthesized singer reads
// the staff and sings, the headless run closes the menu as a player would.
// Most run in this process (RunHeadlessRace, as notekart calls it); a few run
// the executable itself.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/HeadlessRace.h"
#include "engine/audio/Audio.h"
#include "engine/audio/WavFile.h"
#include "engine/core/Core.h"
#include "tests/support/RunNotekart.h"
#include "tests/support/InProcessRace.h"
#include "tests/support/TempFolder.h"

namespace {

// The value after "best lap " etc. in a race's output.
std::string Best(const testing_support::InProcessRace& run, const std::string& what) {
    for (const std::string& l : run.Lines("best " + what + " "))
        if (l.size() > what.size() + 6 && l.substr(5, what.size() + 1) == what + " ") return l.substr(what.size() + 6);
    return "";
}

using RaceRun = testing_support::InProcessRace;
using testing_support::ReadAll;

RaceRun RunRace(const std::vector<std::string>& args) { return testing_support::RunInProcess(args); }

std::vector<std::vector<std::string>> TraceRows(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::vector<std::string>> rows;
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream s(line);
        for (std::string x; std::getline(s, x, ',');) f.push_back(x);
        if (!line.empty() && line.back() == ',') f.emplace_back();
        rows.push_back(f);
    }
    return rows;
}

class RaceRunTest : public ::testing::Test {
protected:
    testing_support::TempFolder folder;
    std::vector<std::string> Race(std::vector<std::string> extra, const std::string& data = "data") {
        std::vector<std::string> args{"--headless", "--singer", "--laps", "2", "--max-seconds", "400",
                                      "--data-dir", (folder.path() / data).string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }
};

void ExpectFinishedTwoLaps(const RaceRun& run) {
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.Lines("lap ").size(), 2u) << run.out;
    EXPECT_EQ(run.Lines("race ").size(), 1u) << run.out;
    EXPECT_FALSE(run.Lines("note ").empty()) << run.out;
    for (const char* best : {"lap", "race", "lap ever", "race ever"}) EXPECT_NE(Best(run, best), "") << best;
    EXPECT_NE(Best(run, "lap"), "-");
    EXPECT_NE(Best(run, "race"), "-");
}

TEST_F(RaceRunTest, ATwoLapRaceFinishesOnEveryLevelAndBothClefs) {
    for (int level = 0; level <= 6; ++level) {
        for (const char* clef : {"treble", "bass"}) {
            SCOPED_TRACE(std::string("level ") + std::to_string(level) + " " + clef);
            std::vector<std::string> extra{"--level", std::to_string(level), "--clef", clef, "--seed",
                                           std::to_string(level + 1)};
            if (level == 6) extra.insert(extra.end(), {"--notes", "C,Eb,F#,A"});
            const std::string data = "data-" + std::to_string(level) + clef;
            ExpectFinishedTwoLaps(RunRace(Race(extra, data)));
        }
    }
}

// The other tracks, chosen by --track: the singer finishes on each drill
// level and on the steering level, where it steers by the track's waypoints;
// the records are the chosen track's.
TEST_F(RaceRunTest, ATwoLapRaceFinishesOnEveryTrackOnTheDrillLevelsAndTheSteeringLevel) {
    for (const char* track : {"ridge", "Harbour"}) {
        for (int level = 0; level <= 5; ++level) {
            SCOPED_TRACE(std::string(track) + " level " + std::to_string(level));
            const std::string data = std::string("data-") + track + std::to_string(level);
            ExpectFinishedTwoLaps(RunRace(Race({"--track", track, "--level", std::to_string(level), "--seed",
                                                std::to_string(level + 3)},
                                               data)));
            const std::string file = std::string(track) == "ridge" ? "Ridge2.dat" : "Harbour2.dat";
            EXPECT_TRUE(std::filesystem::is_regular_file(folder.path() / data / "BinaryTrackRecordData" / file));
            EXPECT_FALSE(std::filesystem::exists(folder.path() / data / "BinaryTrackRecordData" / "Meadow2.dat"));
        }
    }
}

TEST_F(RaceRunTest, ATrackThatIsNotThereIsNamedWithTheTracksThereAre) {
    auto options = app::ParseCommandLine(Race({"--track", "moon"}));
    ASSERT_TRUE(options.ok()) << options.error();
    std::FILE* out = std::tmpfile();
    auto race = app::HeadlessRace::Create(*options, out);
    std::fclose(out);
    ASSERT_FALSE(race.ok());
    EXPECT_EQ(race.error(), "--track: no track is called 'moon' (the tracks: harbour, meadow, ridge)");
}

TEST_F(RaceRunTest, ATransposedRaceFinishesAndNamesTheSoundingNotes) {
    for (const auto& [level, j] : {std::pair{2, 5}, std::pair{4, 11}, std::pair{5, 3}}) {
        SCOPED_TRACE("level " + std::to_string(level) + " j " + std::to_string(j));
        const RaceRun run = RunRace(Race({"--level", std::to_string(level), "--transpose", std::to_string(j)},
                                     "data-" + std::to_string(level)));
        ExpectFinishedTwoLaps(run);
        const auto notes = run.Lines("note ");
        ASSERT_FALSE(notes.empty());
        EXPECT_NE(notes.front().find(level == 5 ? " steering go " : " sounds "), std::string::npos) << notes.front();
    }
}

TEST_F(RaceRunTest, TheSameSeedPrintsTheSameLinesAndTheNextRunShowsTheBestTimesEver) {
    const RaceRun first = RunRace(Race({"--level", "2", "--seed", "5"}, "shared"));
    ExpectFinishedTwoLaps(first);
    EXPECT_EQ(Best(first, "lap ever"), Best(first, "lap")) << "the first race set the records";
    const RaceRun elsewhere = RunRace(Race({"--level", "2", "--seed", "5"}, "elsewhere"));
    EXPECT_EQ(elsewhere.out, first.out);

    // A slower singer next time: its own times are worse, and the best ever
    // are the first race's, read back from the data folder.
    const RaceRun second = RunRace(Race({"--level", "2", "--seed", "5", "--singer-reaction", "1.5"}, "shared"));
    ExpectFinishedTwoLaps(second);
    EXPECT_GT(std::stod(Best(second, "race")), std::stod(Best(first, "race")));
    EXPECT_GT(std::stod(Best(second, "lap")), std::stod(Best(first, "lap")));
    EXPECT_EQ(Best(second, "lap ever"), Best(first, "lap"));
    EXPECT_EQ(Best(second, "race ever"), Best(first, "race"));
}

TEST_F(RaceRunTest, ASingerWhoNeverHitsTheNoteLeavesTheKartStanding) {
    const auto trace = folder.path() / "wrong.csv";
    const RaceRun run = RunRace(Race({"--level", "2", "--singer-semitones", "6", "--max-seconds", "40", "--trace",
                                  trace.string()}));
    EXPECT_EQ(run.exitCode, 1) << run.out;
    EXPECT_NE(run.err.find("did not finish within 40 s"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("never moved"), std::string::npos) << run.err;
    EXPECT_TRUE(run.Lines("lap ").empty());
    const auto rows = TraceRows(trace);
    ASSERT_GT(rows.size(), 1500u);
    int heard = 0;
    for (const auto& r : rows) {
        ASSERT_EQ(r.size(), 9u);
        EXPECT_EQ(r[4], "0") << "accelerate at " << r[0];
        EXPECT_LT(std::stod(r[6]), 0.5) << "speed at " << r[0];
        heard += r[3] != "0";
    }
    EXPECT_GT(heard, 1000) << "the singer does sing";
}

TEST_F(RaceRunTest, TheCustomLevelWithoutNotesSaysSo) {
    const RaceRun run = RunRace(Race({"--level", "6", "--notes", "C", "--max-seconds", "20"}, "custom"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.find("no note is enabled"), std::string::npos) << run.err;
    // The stored toggles are all off by default.
    const RaceRun none = RunRace(Race({"--level", "6", "--max-seconds", "20"}, "fresh"));
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_NE(none.err.find("no note is enabled for the custom level"), std::string::npos) << none.err;
}

TEST_F(RaceRunTest, ASingerWhoStopsForAWhileLetsTheKartCoastAndStillFinishes) {
    const auto trace = folder.path() / "rests.csv";
    const RaceRun run = RunRace(Race({"--level", "0", "--singer-rest", "12,4", "--trace", trace.string()}));
    ExpectFinishedTwoLaps(run);
    // Coasting: no accelerate, yet the kart still rolls.
    int coasting = 0;
    for (const auto& r : TraceRows(trace))
        if (r[4] == "0" && !r[6].empty() && std::stod(r[6]) > 2 && r[7] != "0") ++coasting;
    EXPECT_GT(coasting, 50);
}

TEST_F(RaceRunTest, ThePauseMenuOpenedMidRaceStopsTheClock) {
    auto options = app::ParseCommandLine(Race({"--level", "0"}));
    ASSERT_TRUE(options.ok());
    std::FILE* out = std::tmpfile();
    auto race = app::HeadlessRace::Create(*options, out);
    ASSERT_TRUE(race.ok()) << race.error();
    app::HeadlessRace& r = **race;
    r.Frame();
    r.ChooseAndStart();
    while (r.status().lapTimes.empty() && r.engine().time().timeAsDouble() < 200) r.Frame();
    ASSERT_EQ(r.status().lapTimes.size(), 1u) << ReadAll(out);
    for (int i = 0; i < 60; ++i) r.Frame();

    r.TapMenu();
    r.Frame();
    const game::RaceStatus paused = r.status();
    const double gameTime = r.engine().time().timeAsDouble();
    for (int i = 0; i < 600; ++i) r.Frame();  // ten seconds of real frames
    EXPECT_FLOAT_EQ(r.status().raceTime, paused.raceTime);
    EXPECT_EQ(r.engine().time().timeAsDouble(), gameTime);
    EXPECT_TRUE(paused.running);

    r.TapMenu();
    for (int i = 0; i < 60; ++i) r.Frame();
    EXPECT_GT(r.status().raceTime, paused.raceTime);
    EXPECT_EQ(r.RunToEnd(out), 0) << ReadAll(out);
    std::fclose(out);
}

TEST_F(RaceRunTest, ARecordingOfSilenceEndsWithExitOneAndTheReason) {
    const auto wav = folder.path() / "silence.wav";
    ASSERT_TRUE(engine::WriteWav(wav.string(), std::vector<float>(48000 * 5, 0.0f), 1, 48000).ok());
    const auto run = testing_support::RunNotekart("--headless --mic-file " + wav.string() +
                                                  " --max-seconds 30 --laps 2 --data-dir " +
                                                  (folder.path() / "d").string());
    EXPECT_EQ(run.exitCode, 1) << run.output;
    // Over when the recording is, not at the time limit.
    EXPECT_NE(run.output.find("the recording ended at 5.0 s, lap 0 of 2"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("did not finish within 30 s"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("never moved"), std::string::npos) << run.output;

    const auto missing = testing_support::RunNotekart("--headless --mic-file " + (folder.path() / "none.wav").string());
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.output.find("none.wav: no such sound file"), std::string::npos) << missing.output;
}

// The first note shown is G4: a 10 s recording of it drives the kart over
// the line and some way on, then the kart rolls to a stop short of the finish.
TEST_F(RaceRunTest, ARecordingThatEndsBeforeTheRaceEndsTheRunWithTheReason) {
    const auto wav = folder.path() / "g4.wav";
    constexpr int kRate = 48000;
    std::vector<float> tone(kRate * 10);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.4f * static_cast<float>(std::sin(2.0 * M_PI * 392.0 * static_cast<double>(i) / kRate));
    ASSERT_TRUE(engine::WriteWav(wav.string(), tone, 1, kRate).ok());
    const RaceRun run = RunRace({"--headless", "--mic-file", wav.string(), "--laps", "1", "--data-dir",
                                 (folder.path() / "d").string()});
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_NE(run.err.find("the recording ended at 10.0 s, lap 1 of 1"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("never moved"), std::string::npos) << run.err;
    EXPECT_TRUE(run.Lines("race ").empty()) << run.out;
}

// A folder was "System error : No such file or directory" (analyze: "Format
// not recognised"); a named pipe waited for a writer. One line each, saying
// what the path is, for a race and for analyze.
TEST_F(RaceRunTest, AFolderOrANamedPipeAsTheRecordingIsNamedInOneLine) {
    const auto dir = folder.path() / "takes";
    std::filesystem::create_directories(dir);
    const auto pipe = folder.path() / "take.wav";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const struct {
        std::filesystem::path path;
        const char* what;
    } cases[] = {{dir, "a folder"}, {pipe, "a named pipe (FIFO)"}};
    const std::string race = "--headless --data-dir " + (folder.path() / "d").string() + " --mic-file ";
    for (const std::string& command : {race, std::string("analyze ")})
        for (const auto& c : cases) {
            // timeout: a run that waits on the pipe fails instead of holding the suite.
            const auto run = testing_support::RunNotekart(command + c.path.string(), "timeout 60");
            EXPECT_EQ(run.exitCode, 1) << command << run.output;
            EXPECT_EQ(run.output, "notekart: " + c.path.string() + ": " + c.what + ", not a sound file\n") << command;
        }
}

TEST_F(RaceRunTest, TheTraceOfARaceFillsEveryColumnOnceTheRaceRuns) {
    const auto trace = folder.path() / "race.csv";
    const RaceRun run = RunRace(Race({"--level", "4", "--trace", trace.string()}));
    ExpectFinishedTwoLaps(run);
    const auto rows = TraceRows(trace);
    ASSERT_GT(rows.size(), 1000u);
    int full = 0, laps = 0, lastLap = 0;
    for (const auto& r : rows) {
        ASSERT_EQ(r.size(), 9u);
        bool all = true;
        for (const auto& f : r) all = all && !f.empty();
        full += all;
        const int lap = r[7].empty() ? 0 : std::stoi(r[7]);
        EXPECT_GE(lap, lastLap);
        if (lap > lastLap) ++laps;
        lastLap = lap;
    }
    EXPECT_GT(full, static_cast<int>(rows.size()) / 2);
    EXPECT_GE(laps, 2);
}

// A record that could not be saved was once logged, and the run printed the
// new best and exited 0 as if it were kept. A file size limit of 0 fails
// every write to a file as a full disk does (the signal that would end the
// program is ignored); a folder in the record's place refuses the save too.
TEST_F(RaceRunTest, ARecordThatCannotBeSavedIsSaidOnTheTerminalAndTheRunExitsOne) {
    struct Case {
        std::string name, before, why;
    };
    const std::string data = (folder.path() / "data").string();
    const std::string record = data + "/BinaryTrackRecordData/Meadow1.dat";
    for (const Case& c : {Case{"a full disk", "trap '' XFSZ; ulimit -f 0;", "cannot write " + record + ": File too large"},
                          Case{"a folder in the record's place", "mkdir -p " + record + ";",
                               "cannot open " + record + ": not a regular file"}}) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(data);
        const auto run = testing_support::RunNotekart("--headless --singer --laps 1 --data-dir " + data, c.before);
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_NE(run.output.find("\nnotekart: the new record could not be saved: " + c.why + "\n"), std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find("\nbest lap ever "), std::string::npos) << "the race is still told" << run.output;
    }
}

}  // namespace

namespace {

// A headless run mixes nothing for the speakers; everything the voice hears
// must be the same as when the speakers are mixed: the seeded race's trace,
// byte for byte, in both ways of listening.
TEST_F(RaceRunTest, ASeededRaceTracesTheSameWhetherOrNotTheSpeakersAreMixed) {
    for (const char* listen : {"classic", "precise"}) {
        std::string traces[2];
        for (int heard = 0; heard < 2; ++heard) {
            SCOPED_TRACE(std::string(listen) + (heard ? ", speakers mixed" : ", speakers not mixed"));
            const std::string name = std::string(listen) + std::to_string(heard);
            const auto trace = folder.path() / (name + ".csv");
            auto options = app::ParseCommandLine(
                Race({"--level", "4", "--seed", "3", "--laps", "1", "--listen", listen, "--trace", trace.string()},
                     name));
            ASSERT_TRUE(options.ok()) << options.error();
            std::FILE* sink = std::tmpfile();
            auto race = app::HeadlessRace::Create(*options, sink);
            ASSERT_TRUE(race.ok()) << race.error();
            auto& audio = (*race)->engine().GetSystem<engine::AudioSystem>();
            EXPECT_FALSE(audio.speakersHeard()) << "a headless run hears no speakers";
            audio.SetSpeakersHeard(heard == 1);
            (*race)->Frame();
            (*race)->ChooseAndStart();
            EXPECT_EQ((*race)->RunToEnd(sink), 0) << ReadAll(sink);
            std::fclose(sink);
            race->reset();  // closes the trace
            std::ifstream in(trace, std::ios::binary);
            traces[heard].assign(std::istreambuf_iterator<char>(in), {});
            EXPECT_GT(traces[heard].size(), 1000u);
        }
        EXPECT_TRUE(traces[0] == traces[1]) << listen << ": the traces differ";
    }
}

// The seeded race's trace, pinned: work on the game's speed must leave what
// the game does alone, to the last digit of every row. The figures are FNV-1a
// hashes of the traces the game wrote before that work; a deliberate change of
// the game's behaviour (the singer, the voice, the kart, the track) changes
// them, and the new ones are taken from the new traces.
TEST_F(RaceRunTest, ASeededRaceWritesThePinnedTrace) {
    struct Case {
        const char* listen;
        std::uint64_t hash;
        std::size_t bytes;
    };
    for (const Case& c : {Case{"classic", 0x95db09a8574ae600ull, 78804}, Case{"precise", 0x2b237580d5338b08ull, 78617}}) {
        const auto trace = folder.path() / (std::string("pinned-") + c.listen + ".csv");
        const RaceRun run = RunRace(Race({"--level", "4", "--seed", "3", "--laps", "1", "--listen", c.listen, "--trace",
                                          trace.string()},
                                         std::string("pinned-") + c.listen));
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        std::ifstream in(trace, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        std::uint64_t h = 14695981039346656037ull;
        for (unsigned char b : text) h = (h ^ b) * 1099511628211ull;
        EXPECT_EQ(text.size(), c.bytes) << c.listen;
        EXPECT_EQ(h, c.hash) << c.listen << ": the trace is not the pinned one";
    }
}

}  // namespace
