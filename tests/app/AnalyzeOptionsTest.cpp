// `notekart analyze`: its options, precise listening, the plot, very low
// sample rates and a full disk.
#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>

#include "app/AnalyzeCommand.h"
#include "app/CommandLine.h"
#include "app/PitchPlot.h"
#include "engine/audio/WavFile.h"
#include "game/voice/NoteCatalogue.h"
#include "tests/support/RunNotekart.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using KartGame::KartSystems::ListeningMode;

namespace {

struct Shell {
    int code;
    std::string out;  // standard output
};
// Runs the executable through the shell with `redirect` (for instance ">/dev/full"), standard error captured;
// `before` is shell text run first (a limit, say).
Shell RunWithStderr(const std::string& args, const std::string& before = "") {
    const std::string command = before + std::string(NOTEKART_EXE) + " " + args;
    Shell s{-1, {}};
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return s;
    std::array<char, 512> buf{};
    while (std::fgets(buf.data(), buf.size(), pipe)) s.out += buf.data();
    const int status = ::pclose(pipe);
    s.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return s;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

class AnalyzeOptions : public ::testing::Test {
protected:
    testing_support::TempFolder folder;
    fs::path dir = folder.path();

    // A tone of the given harmonics (relative amplitudes), peak `amp`, `seconds` long.
    std::string WriteTone(const std::string& name, int rate, double seconds, double hz, std::vector<float> harmonics,
                          float amp = 0.3f) {
        std::vector<float> s(static_cast<std::size_t>(std::llround(seconds * rate)));
        float sum = 0;
        for (float h : harmonics) sum += h;
        for (std::size_t i = 0; i < s.size(); ++i) {
            double v = 0;
            for (std::size_t k = 0; k < harmonics.size(); ++k)
                v += harmonics[k] * std::sin(2 * std::numbers::pi * hz * static_cast<double>(k + 1) * static_cast<double>(i) / rate);
            s[i] = static_cast<float>(amp * v / sum);
        }
        const auto path = (dir / name).string();
        EXPECT_TRUE(engine::WriteWav(path, s, 1, rate).ok());
        return path;
    }

    struct Run {
        int code;
        std::string out, err;
    };
    Run Analyze(const app::Options& options) {
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        Run r{app::RunAnalyzeCommand(options, out, err), Read(out), Read(err)};
        std::fclose(out);
        std::fclose(err);
        return r;
    }
    static std::string Read(std::FILE* f) {
        std::string s;
        std::rewind(f);
        char buf[4096];
        while (std::size_t n = std::fread(buf, 1, sizeof buf, f)) s.append(buf, n);
        return s;
    }
    static app::Options Parsed(std::vector<std::string> args) {
        auto parsed = app::ParseCommandLine(args);
        EXPECT_TRUE(parsed.ok()) << (parsed.ok() ? "" : parsed.error());
        return parsed.ok() ? *parsed : app::Options{};
    }
};

TEST(AnalyzeCommandLineOptions, OptionsAfterTheSubcommandAreOptions) {
    EXPECT_EQ(app::ParseCommandLine({"analyze", "--help"})->mode, app::Options::Mode::AnalyzeHelp);
    EXPECT_EQ(app::ParseCommandLine({"analyze", "take.wav", "-h"})->mode, app::Options::Mode::AnalyzeHelp);
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"analyze", "take.wav", "--bogus"}, {"analyze", "--bogus", "take.wav"},
          {"analyze", "take.wav", "--listen", "loud"}, {"analyze", "take.wav", "--listen"},
          {"analyze", "take.wav", "--plot"}, {"analyze", "take.wav", "--plot", "p.png", "--plot-size", "100x100"},
          {"analyze", "take.wav", "--plot", "p.png", "--plot-size", "800"},
          {"analyze", "take.wav", "--plot-size", "800x600"}, {"--listen", "Precise"}}) {
        auto parsed = app::ParseCommandLine(bad);
        EXPECT_FALSE(parsed.ok()) << bad.back();
    }
    auto full = app::ParseCommandLine(
        {"analyze", "take.wav", "--listen", "precise", "--plot", "p.png", "--plot-size", "640x480", "--tuning", "442"});
    ASSERT_TRUE(full.ok()) << full.error();
    EXPECT_EQ(full->listening, ListeningMode::Precise);
    EXPECT_EQ(full->analyzePlot, "p.png");
    EXPECT_EQ(full->plotWidth, 640);
    EXPECT_EQ(full->plotHeight, 480);
    EXPECT_EQ(full->analyzeTuning, 442);
    EXPECT_EQ(app::ParseCommandLine({"--listen", "precise"})->listening, ListeningMode::Precise);
    EXPECT_EQ(app::ParseCommandLine({"./-take.wav"}).ok(), false) << "the game itself takes no file";
    EXPECT_EQ(app::ParseCommandLine({"analyze", "./-take.wav"})->analyzeFile, "./-take.wav");
}

TEST_F(AnalyzeOptions, TheExecutableSaysItsUsageAndRefusesUnknownOptions) {
    const auto wav = WriteTone("take.wav", 48000, 0.4, 392.0, {1.0f});
    const Shell help = RunWithStderr("analyze --help 2>&1");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("usage: notekart analyze FILE"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("--plot FILE.png"), std::string::npos) << help.out;
    const Shell bogus = RunWithStderr("analyze '" + wav + "' --bogus 2>&1");
    EXPECT_EQ(bogus.code, 2);
    EXPECT_EQ(Lines(bogus.out).size(), 1u) << bogus.out;
    EXPECT_NE(bogus.out.find("--bogus"), std::string::npos) << bogus.out;
}

// A full disk: exit 1 and one line on standard error, not 0 with a cut CSV.
TEST_F(AnalyzeOptions, AFullDiskIsAFailure) {
    if (!fs::is_character_file("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    const auto wav = WriteTone("take.wav", 48000, 2.0, 392.0, {1.0f});
    const std::string plot = (dir / "plot.png").string();
    fs::create_symlink("/dev/full", dir / "full");
    // A file size limit of 0 fails every write to a file as a full disk does
    // (EFBIG; the signal that would end the program is ignored).
    const std::string noRoomForFiles = "trap '' XFSZ; ulimit -f 0; ";
    struct Case {
        std::string redirect, before, why;
    };
    for (const Case& c : {Case{" 2>&1 >/dev/full", "", "No space left on device"},
                          Case{" --plot " + plot + " 2>&1 >/dev/null", noRoomForFiles, "File too large"},
                          // A device is no picture file: refused, not written into (by way of
                          // a link, so that a regression replaces the link, not the system's device).
                          Case{" --plot " + (dir / "full").string() + " 2>&1 >/dev/null", "", "not a regular file"}}) {
        SCOPED_TRACE(c.redirect);
        testing_support::TempFolder::Write(plot, "the earlier picture");
        const Shell s = RunWithStderr("analyze '" + wav + "'" + c.redirect, c.before);
        EXPECT_EQ(s.code, 1);
        const auto lines = Lines(s.out);
        ASSERT_EQ(lines.size(), 1u) << s.out;
        EXPECT_NE(lines[0].find(c.why), std::string::npos) << lines[0];
        // A failed picture leaves what was there: the earlier file, the device.
        EXPECT_TRUE(fs::is_character_file("/dev/full"));
        EXPECT_EQ(testing_support::TempFolder::Read(plot), "the earlier picture");
        for (const auto& entry : fs::directory_iterator(dir))
            EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << "left behind: " << entry.path();
    }
    // A short analysis that fits the stream's buffer fails at the close instead.
    const auto brief = WriteTone("brief.wav", 48000, 0.2, 392.0, {1.0f});
    const Shell s = RunWithStderr("analyze '" + brief + "' 2>&1 >/dev/full");
    EXPECT_EQ(s.code, 1);
    EXPECT_EQ(Lines(s.out).size(), 1u) << s.out;
}

// At a rate of a few hertz many blocks end between two samples: each 0.2 s
// block is still a row, up to the end of the recording.
TEST_F(AnalyzeOptions, AVeryLowSampleRateGivesARowPerBlockForTheWholeRecording) {
    struct Case {
        int rate;
        int frames;
        int rows;
        double lastTime;
    };
    for (const Case c : {Case{1, 3, 15, 3.0}, Case{2, 5, 13, 2.5}, Case{4, 9, 12, 2.25}, Case{3, 1, 2, 1.0 / 3}}) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.frames << " frames");
        std::vector<float> s(static_cast<std::size_t>(c.frames), 0.25f);
        const auto path = (dir / ("slow" + std::to_string(c.rate) + ".wav")).string();
        ASSERT_TRUE(engine::WriteWav(path, s, 1, c.rate).ok());
        for (ListeningMode mode : {ListeningMode::Classic, ListeningMode::Precise}) {
            app::Options o = Parsed({"analyze", path});
            o.listening = mode;
            const Run r = Analyze(o);
            ASSERT_EQ(r.code, 0) << r.err;
            const auto lines = Lines(r.out);
            ASSERT_EQ(static_cast<int>(lines.size()), c.rows + 1) << r.out;
            for (int i = 1; i < c.rows; ++i) EXPECT_NEAR(std::stod(lines[static_cast<std::size_t>(i)]), 0.2 * i, 1e-9);
            EXPECT_NEAR(std::stod(lines.back()), c.lastTime, 1e-3);
        }
    }
}

// A clarinet-like G3 (third harmonic twice the fundamental): classic hears
// the third harmonic, D5, and names the notes whose sets hold D; precise
// hears G3 and names G alone. The CSV keeps its columns.
TEST_F(AnalyzeOptions, PreciseListeningPrintsTheFundamentalAndItsNote) {
    const auto path = WriteTone("clarinet.wav", 48000, 1.0, 196.0, {0.45f, 0.03f, 1.0f, 0.04f, 0.5f});
    app::Options o = Parsed({"analyze", path, "--listen", "precise"});
    const Run precise = Analyze(o);
    ASSERT_EQ(precise.code, 0) << precise.err;
    const auto lines = Lines(precise.out);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], app::kAnalyzeHeader);
    for (std::size_t i = 2; i < lines.size(); ++i) {
        double t, rms, db, pitch, folded;
        int rounded;
        char note[16] = {};
        ASSERT_EQ(std::sscanf(lines[i].c_str(), "%lf,%lf,%lf,%lf,%lf,%d,%15s", &t, &rms, &db, &pitch, &folded, &rounded, note), 7)
            << lines[i];
        EXPECT_NEAR(pitch, 196.0, 0.5) << lines[i];
        EXPECT_NEAR(folded, 392.0, 1.0) << lines[i];
        EXPECT_STREQ(note, "G") << lines[i];
    }
    o.listening.reset();
    const Run classic = Analyze(o);
    const auto classicLines = Lines(classic.out);
    ASSERT_EQ(classicLines.size(), 6u);
    double t, rms, db, pitch;
    ASSERT_EQ(std::sscanf(classicLines[3].c_str(), "%lf,%lf,%lf,%lf", &t, &rms, &db, &pitch), 4);
    EXPECT_NEAR(pitch, 588.0, 12.0) << classicLines[3];
}

// The picture: the asked size, and the pitch line on the row of the note heard.
TEST_F(AnalyzeOptions, ThePlotDrawsThePitchOnItsNoteRow) {
    const auto path = WriteTone("clarinet.wav", 48000, 2.0, 261.63, {0.45f, 0.03f, 1.0f, 0.04f, 0.5f});
    struct Case {
        const char* mode;
        int semitonesFromA4;  // of the row the line must sit on
    };
    for (const Case c : {Case{"precise", -9}, Case{"classic", 10}}) {  // C4; G5, the third harmonic
        SCOPED_TRACE(c.mode);
        const auto png = (dir / (std::string(c.mode) + ".png")).string();
        const app::Options o = Parsed({"analyze", path, "--listen", c.mode, "--plot", png, "--plot-size", "640x360"});
        std::vector<app::AnalysisRow> rows;
        app::AnalyzeSettings settings;
        settings.listening = *o.listening;
        ASSERT_TRUE(app::AnalyzeRecording(path, [&](const app::AnalysisRow& r) { rows.push_back(r); }, settings).ok());
        const Run r = Analyze(o);
        ASSERT_EQ(r.code, 0) << r.err;

        int w = 0, h = 0, channels = 0;
        unsigned char* pixels = stbi_load(png.c_str(), &w, &h, &channels, 4);
        ASSERT_NE(pixels, nullptr) << png;
        EXPECT_EQ(w, 640);
        EXPECT_EQ(h, 360);
        app::PlotSettings plot;
        plot.width = w;
        plot.height = h;
        plot.listening = settings.listening;
        const app::PlotLayout layout(rows, plot);
        // Down the middle column, the pitch line's pixels.
        const int x = static_cast<int>(layout.TimeX(1.0));
        double sum = 0;
        int count = 0;
        for (int y = 0; y < h; ++y) {
            const unsigned char* p = pixels + (static_cast<std::size_t>(y) * w + x) * 4;
            if (p[0] == app::kPlotPitchColour.r && p[1] == app::kPlotPitchColour.g && p[2] == app::kPlotPitchColour.b) {
                sum += y;
                ++count;
            }
        }
        const double rowSpacing = layout.SemitoneY(0) - layout.SemitoneY(1);
        // Classic mode bands the rows of the notes whose accepted sets take the
        // block's pitch, and only those; precise mode bands nothing.
        const app::AnalysisRow* middle = nullptr;
        for (const app::AnalysisRow& row : rows)
            if (!middle && row.timeSeconds > 1.0) middle = &row;
        ASSERT_NE(middle, nullptr);
        const bool classic = std::string(c.mode) == "classic";
        // Within five semitones of the heard row, each pitch class has one row.
        for (int s = c.semitonesFromA4 - 5; s <= c.semitonesFromA4 + 5; ++s) {
            const int pc = ((s + 9) % 12 + 12) % 12;  // 0 = C
            const std::string name(KartGame::KartSystems::SharpName(pc + 1));
            bool named = false;
            for (std::size_t i = 0; i <= middle->note.size();) {
                const std::size_t end = std::min(middle->note.find('/', i), middle->note.size());
                named = named || middle->note.substr(i, end - i) == name;
                i = end + 1;
            }
            // A little off the row's centre, clear of its grid line and of the pitch line.
            const int y = static_cast<int>(layout.SemitoneY(s) + rowSpacing * 0.25);
            const unsigned char* p = pixels + (static_cast<std::size_t>(y) * w + x) * 4;
            const bool banded = p[0] == app::kPlotAcceptedColour.r && p[1] == app::kPlotAcceptedColour.g &&
                                p[2] == app::kPlotAcceptedColour.b;
            EXPECT_EQ(banded, classic && named) << name << " (row " << s << "), notes " << middle->note;
        }
        stbi_image_free(pixels);
        ASSERT_GT(count, 0);
        EXPECT_NEAR(sum / count, layout.SemitoneY(c.semitonesFromA4), rowSpacing * 0.25);
    }
}

TEST_F(AnalyzeOptions, NotSoundWithAPlotIsOneLineAndNoPicture) {
    const auto text = (dir / "notes.wav").string();
    std::ofstream(text) << "C D E F G\n";
    const auto png = dir / "p.png";
    const Run r = Analyze(Parsed({"analyze", text, "--plot", png.string()}));
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
    EXPECT_FALSE(fs::exists(png));
}

}  // namespace

namespace {

// A long recording reports how far the analysis is, against its length.
TEST_F(AnalyzeOptions, ALongAnalysisReportsItsProgress) {
    const int rate = 4000;
    std::vector<float> s(static_cast<std::size_t>(rate) * 65, 0.0f);
    const auto path = (dir / "long.wav").string();
    ASSERT_TRUE(engine::WriteWav(path, s, 1, rate).ok());
    std::vector<std::pair<double, double>> reports;
    app::AnalyzeSettings settings;
    settings.onProgress = [&](double done, double total) { reports.emplace_back(done, total); };
    int rows = 0;
    ASSERT_TRUE(app::AnalyzeRecording(path, [&](const app::AnalysisRow&) { ++rows; }, settings).ok());
    EXPECT_EQ(rows, 325);
    ASSERT_GE(reports.size(), 60u);
    for (std::size_t i = 1; i < reports.size(); ++i) EXPECT_GT(reports[i].first, reports[i - 1].first);
    EXPECT_DOUBLE_EQ(reports.back().second, 65.0);
    EXPECT_LE(reports.back().first, 65.0);
}

}  // namespace
