/*
 * Tests the analyze command at three depths: app::RunAnalyze called in process, the command-line
 * parser, and the real executable. The fixture synthesizes recordings in a temporary folder,
 * captures what the command prints, and splits the CSV text back into rows, so the tests compare
 * measured numbers with the tone that was written. Expected row counts follow from the length of
 * the recording: one header, then one row per started 0.2 s.
 */
#include "app/AnalyzeCommand.h"

#include <gtest/gtest.h>

#include "tests/support/RunNotekart.h"
#include "tests/support/TempFolder.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <sys/wait.h>

#include "app/CommandLine.h"
#include "engine/audio/WavFile.h"

namespace fs = std::filesystem;

namespace {

class AnalyzeCommand : public ::testing::Test {
protected:
    testing_support::TempFolder folder;
    // Must stay declared below folder, because members are initialised in declaration order and
    // this one reads it.
    fs::path dir = folder.path();

    struct Run {
        int code;
        std::string out, err;
    };
    Run Analyze(const std::string& path, int referenceHz = 440) {
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        // Braces evaluate their elements from left to right, so the command has finished writing
        // before either stream is read. Plain function arguments would give no such order.
        Run r{app::RunAnalyze(path, out, err, referenceHz), Read(out), Read(err)};
        std::fclose(out);
        std::fclose(err);
        return r;
    }
    static std::string Read(std::FILE* f) {
        std::string s;
        // The command leaves the position at the end of what it wrote; without the rewind nothing
        // would be read back. It also makes the switch from writing to reading legal.
        std::rewind(f);
        char buf[4096];
        while (std::size_t n = std::fread(buf, 1, sizeof buf, f)) s.append(buf, n);
        return s;
    }
    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        // A final newline adds no empty entry, so the size is the number of printed lines, header
        // included.
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
    // A tone on channel 0 after `silence` seconds; channel 1 (if any) loud noise that must be ignored.
    std::string WriteTone(const std::string& name, int rate, int channels, double seconds, double hz, float amp,
                          double silence = 0) {
        std::vector<float> s;
        // Rounded rather than truncated, so that a product a hair under a whole number does not
        // lose a frame.
        const auto frames = static_cast<std::size_t>(std::llround(seconds * rate));
        // A fixed seed gives the same noise on each run.
        unsigned noise = 1;
        for (std::size_t i = 0; i < frames; ++i) {
            const double t = static_cast<double>(i) / rate;
            s.push_back(t < silence ? 0.0f : amp * static_cast<float>(std::sin(2 * std::numbers::pi * hz * t)));
            for (int c = 1; c < channels; ++c) {
                noise = noise * 1664525u + 1013904223u;
                // The top 24 bits divided by 2^23 give 0 up to just under 2, and taking 1 away
                // centres that on zero: full-scale noise from -1 to just under 1.
                s.push_back(static_cast<float>(noise >> 8) / 8388608.0f - 1.0f);
            }
        }
        const auto path = (dir / name).string();
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(engine::WriteWav(path, s, channels, rate).ok());
        return path;
    }
    struct Row {
        double t, rms, db, pitch, folded;
        int rounded;
    };
    static Row Parse(const std::string& line) {
        Row r{};
        // Reads the six numeric columns and stops before the note names, which may be empty;
        // NoteColumn takes those. A header or a malformed row fails the count, and the fields not
        // reached stay zero.
        EXPECT_EQ(std::sscanf(line.c_str(), "%lf,%lf,%lf,%lf,%lf,%d", &r.t, &r.rms, &r.db, &r.pitch, &r.folded, &r.rounded), 6)
            << line;
        return r;
    }
};

TEST_F(AnalyzeCommand, PrintsOneLinePerFifthOfASecondOfTheFirstChannel) {
    // The silence ends at 0.4 s, exactly on a block boundary, so two rows are wholly silent and
    // three wholly tone.
    const auto path = WriteTone("a.wav", 44100, 2, 1.0, 440.0, 0.5f, 0.4);
    const Run r = Analyze(path);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const auto lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "time_s,rms,db,pitch_hz,folded_hz,rounded_hz,note");
    const double times[] = {0.2, 0.4, 0.6, 0.8, 1.0};
    for (int i = 0; i < 5; ++i) {
        const Row row = Parse(lines[static_cast<std::size_t>(i) + 1]);
        EXPECT_NEAR(row.t, times[i], 1e-3);
        if (i < 2) {  // the silent start
            // Exactly zero, although channel 1 is loud here: any mixing of the channels would show
            // up in this value.
            EXPECT_EQ(row.rms, 0);
            EXPECT_EQ(row.db, -160);
            EXPECT_EQ(row.pitch, 0);
            EXPECT_EQ(row.rounded, 0);
        } else {
            // The RMS of a sine is its peak divided by the square root of 2, here about 0.354.
            EXPECT_NEAR(row.rms, 0.5 / std::sqrt(2.0), 0.01);
            EXPECT_NEAR(row.pitch, 440, 3) << lines[static_cast<std::size_t>(i) + 1];
            EXPECT_EQ(row.rounded, static_cast<int>(std::nearbyint(row.folded)));
        }
    }
}

TEST_F(AnalyzeCommand, WorksAtAnyRateAndEndsWithTheRecording) {
    // 8 kHz: bins are 3.9 Hz wide and the spectrum spans 0.256 s.
    const Run r = Analyze(WriteTone("low.wav", 8000, 1, 0.5, 261.63, 0.3f));
    ASSERT_EQ(r.code, 0) << r.err;
    const auto lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 4u);  // 0.2, 0.4 and the last 0.1 s
    // The short last block is stamped with the end of the recording, 0.5 s, not with the next full
    // step of 0.6 s.
    EXPECT_NEAR(Parse(lines[3]).t, 0.5, 1e-3);
    // The row at 0.4 s is the first with more than 0.256 s of tone behind it. The tolerance of 2
    // Hz is about half a bin.
    EXPECT_NEAR(Parse(lines[2]).folded, 261.63, 2.0);
}

TEST_F(AnalyzeCommand, AnEmptyRecordingPrintsTheHeaderOnly) {
    const auto path = (dir / "empty.wav").string();
    ASSERT_TRUE(engine::WriteWav(path, {}, 1, 48000).ok());
    const Run r = Analyze(path);
    EXPECT_EQ(r.code, 0);
    // Compares the whole output, so a stray row or a missing final newline fails too.
    EXPECT_EQ(r.out, "time_s,rms,db,pitch_hz,folded_hz,rounded_hz,note\n");
}

TEST_F(AnalyzeCommand, WhatIsNotSoundGetsOneLineAndExitCodeOne) {
    const auto text = (dir / "notes.wav").string();
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // command opens it.
    std::ofstream(text) << "C D E F G\n";
    // Three different failures: a file with the right extension but no sound in it, a path that
    // does not exist, and a folder.
    for (const std::string& path : {text, (dir / "missing.wav").string(), dir.string()}) {
        const Run r = Analyze(path);
        EXPECT_EQ(r.code, 1) << path;
        EXPECT_EQ(r.out, "") << path;
        const auto lines = Lines(r.err);
        ASSERT_EQ(lines.size(), 1u) << r.err;
        // Searching backwards from position 0 can only match at the very start, so this checks
        // that the line begins with the program name and the path.
        EXPECT_EQ(lines[0].rfind("notekart: " + path, 0), 0u) << lines[0];
    }
}

TEST(AnalyzeCommandLine, TakesExactlyOneFile) {
    auto ok = app::ParseCommandLine({"analyze", "take 1.wav"});
    ASSERT_TRUE(ok.ok());
    EXPECT_EQ(ok->mode, app::Options::Mode::Analyze);
    EXPECT_EQ(ok->analyzeFile, "take 1.wav");
    EXPECT_FALSE(app::ParseCommandLine({"analyze"}).ok());
    EXPECT_FALSE(app::ParseCommandLine({"analyze", "a.wav", "b.wav"}).ok());
    EXPECT_NE(app::UsageText().find("analyze FILE.wav"), std::string::npos);
}

// The note column: which notes the game would accept for each block's rounded pitch.
std::string NoteColumn(const std::string& line) { return line.substr(line.rfind(',') + 1); }

TEST_F(AnalyzeCommand, NoteColumnNamesEveryNoteThatAcceptsTheRoundedPitch) {
    // Silence, then E4 (329.63 Hz): E's band 320-338, C's further range 324-336
    // and A's 327-333 all take it.
    const Run r = Analyze(WriteTone("e.wav", 48000, 1, 0.6, 329.63, 0.5f, 0.2));
    ASSERT_EQ(r.code, 0) << r.err;
    const auto lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(NoteColumn(lines[1]), "");  // nothing sounds, nothing is named
    for (std::size_t i = 2; i < lines.size(); ++i) {
        const Row row = Parse(lines[i]);
        // All three bands overlap only from 327 to 333. Stopping here keeps a drift in the
        // measured pitch from looking like a fault in the note names.
        ASSERT_GE(row.rounded, 327) << lines[i];
        ASSERT_LE(row.rounded, 333) << lines[i];
        EXPECT_EQ(NoteColumn(lines[i]), "C/E/A") << lines[i];
    }
}

TEST_F(AnalyzeCommand, TuningNamesTheNotesForAnotherReferencePitch) {
    // 392 Hz is G at A = 440; with A tuned a semitone up (466 Hz) it is where F# sits.
    const auto path = WriteTone("g.wav", 48000, 1, 0.4, 392.0, 0.5f);
    const Run standard = Analyze(path);
    const Run raised = Analyze(path, 466);
    ASSERT_EQ(standard.code, 0);
    ASSERT_EQ(raised.code, 0);
    const auto a = Lines(standard.out), b = Lines(raised.out);
    ASSERT_EQ(a.size(), 3u);
    ASSERT_EQ(b.size(), 3u);
    const Row row = Parse(a[2]);
    // The limits serve both runs: 387 and 397 lie within G's band, and 26 Hz lower they become 361
    // and 371, within F#'s.
    ASSERT_GE(row.rounded, 387) << a[2];  // G's band 383-401 and, 26 Hz lower, F#'s 361-379
    ASSERT_LE(row.rounded, 397) << a[2];
    EXPECT_EQ(NoteColumn(a[2]), "G");
    EXPECT_EQ(NoteColumn(b[2]), "F#");
    // The analysis itself does not depend on the reference.
    EXPECT_EQ(a[2].substr(0, a[2].rfind(',')), b[2].substr(0, b[2].rfind(',')));
}

TEST(AnalyzeCommandLine, TuningTakesAWholeNumberOfHertz) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"analyze", "a.wav", "--tuning", "442"},
                                                 std::vector<std::string>{"analyze", "--tuning", "442", "a.wav"}}) {
        auto ok = app::ParseCommandLine(args);
        ASSERT_TRUE(ok.ok()) << ok.error();
        EXPECT_EQ(ok->analyzeFile, "a.wav");
        EXPECT_EQ(ok->analyzeTuning, 442);
    }
    EXPECT_EQ(app::ParseCommandLine({"analyze", "a.wav"})->analyzeTuning, 440);
    // In turn: empty, a fraction, letters, zero, a negative number, one above the accepted limit,
    // and one too large for a 32-bit integer.
    for (const char* bad : {"", "440.5", "abc", "0", "-440", "2001", "99999999999"}) {
        auto r = app::ParseCommandLine({"analyze", "a.wav", "--tuning", bad});
        // Must stop the test on a wrongly accepted value, since the next line reads the error.
        ASSERT_FALSE(r.ok()) << bad;
        EXPECT_NE(r.error().find("--tuning needs a whole number of hertz"), std::string::npos) << r.error();
    }
    EXPECT_FALSE(app::ParseCommandLine({"analyze", "a.wav", "--tuning"}).ok());
    // The 442 is used up as the option's value and does not count as the file.
    EXPECT_FALSE(app::ParseCommandLine({"analyze", "--tuning", "442"}).ok());  // no file
    EXPECT_NE(app::UsageText().find("--tuning HZ"), std::string::npos);
}

}  // namespace

namespace {

// The real executable, as a player runs it.
TEST_F(AnalyzeCommand, TheExecutableAnalysesAFileAndExitsZero) {
    const auto wav = WriteTone("take.wav", 48000, 1, 0.6, 392.0, 0.4f);  // G4
    const auto text = (dir / "take.txt").string();
    std::ofstream(text) << "not sound\n";
    auto run = [](const std::string& args, std::string& output) {
        auto result = testing_support::RunNotekart(args);
        output = result.output;
        return result.exitCode;
    };
    std::string out;
    ASSERT_EQ(run("analyze '" + wav + "'", out), 0) << out;
    const auto lines = Lines(out);
    // 0.6 s of sound makes three rows under the header.
    ASSERT_EQ(lines.size(), 4u) << out;
    EXPECT_EQ(lines[0], app::kAnalyzeHeader);
    EXPECT_NEAR(Parse(lines[3]).folded, 392, 3);
    EXPECT_EQ(run("analyze '" + text + "'", out), 1);
    // The single line is the error message, so the captured output has to include the error
    // stream.
    EXPECT_EQ(Lines(out).size(), 1u) << out;
    // Wrong usage exits with 2, which tells it apart from a file that cannot be analysed, 1.
    EXPECT_EQ(run("analyze", out), 2);
}

}  // namespace
