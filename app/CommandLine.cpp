/*
 * Turns the argument list into an Options or an error text, and builds the help texts from the
 * same tables. ParseCommandLine looks at the first word: analyze, records and stats go to their
 * own parsers, and the rest is read as a play run. Each parser walks the list and offers the
 * argument at its index to ParseOption with its table, whose matching row writes into the Options.
 * Checks that involve two options wait until the walk is over, so the order in which they were
 * typed does not matter. The tables are built on first use and shared by parsing and help, so a
 * new row reaches both.
 */
#include "app/CommandLine.h"

#include <climits>

#include "app/scoreboard/ScoreboardCommand.h"
#include "engine/core/ParseNumber.h"

namespace app {
namespace {

// Shared by the play and analyze tables. An unknown word leaves o.listening as it was and returns
// false, which refuses the value. Without the option it stays empty, which RunAnalyzeCommand takes
// as the classic way.
bool SetListening(const std::string& v, Options& o) {
    auto mode = KartGame::KartSystems::ParseListeningMode(v);
    if (mode) o.listening = *mode;
    return mode.has_value();
}

// A row pairs an option's help text with a function that stores its value; where that function
// returns a bool, false refuses the value. The race's own options are not in this table:
// ParseCommandLine tries them when no row here matches.
OptionTable<Options> MakePlayTable() {
    return {
        Switch<Options>("--headless", "run the game without a window or sound device",
                        [](Options& o) { o.headless = true; }),
        Switch<Options>("--windowed", "play in a window rather than full screen", [](Options& o) { o.windowed = true; }),
        Takes<Options>("--frames", "N", "stop after N frames (headless: default 600)",
                       "a whole number of frames, 0 or more", "120",
                       [](const std::string& v, Options& o) {
                           // The range starts at 0, so no typed value can produce -1, the default
                           // that means "not given". "120" stores 120; "-1" is refused and
                           // o.frames keeps its default.
                           const std::optional<int> n = engine::ParseInRange(v, 0, INT_MAX);
                           if (n) o.frames = *n;
                           return n.has_value();
                       }),
        Number<Options, double>("--frame-ms", "MS", "length of one simulated headless frame (default 16.667)",
                                {kMinFrameMs, kMaxFrameMs, "ms"}, "20",
                                [](double ms, Options& o) { o.frameSeconds = ms / 1000.0; }),
        Takes<Options>("--seed", "N", "seed of the random draws (headless runs repeat exactly)", "a whole number", "7",
                       [](const std::string& v, Options& o) {
                           // The 0ull bound keeps both limits unsigned long long, so the full
                           // range of a seed can be given. "--seed 0" stores a real 0, which
                           // differs from an empty seed: AssembleGame gives a headless run seed 1
                           // in that case.
                           const auto seed = engine::ParseInRange(v, 0ull, ULLONG_MAX);
                           if (seed) o.seed = *seed;
                           return seed.has_value();
                       }),
        Name<Options>("--data-dir", "DIR", "keep settings and records in DIR instead of the XDG folders", "a folder",
                      [](const std::string& v, Options& o) { o.dataDir = v; }),
        Name<Options>("--screenshot", "FILE",
                      "draw --frames frames (default 5) in a window, save the last as PNG, exit", "a PNG file name",
                      [](const std::string& v, Options& o) { o.screenshot = v; }),
        Takes<Options>("--listen", "MODE", "hear the voice the classic way or the precise way (kept as the setting)",
                       "classic or precise", "precise", SetListening),
        Switch<Options>("--verbose",
                        "show every log line on the terminal, not only warnings and errors\n"
                        "(the log file notekart.log in the data folder always has them all)",
                        [](Options& o) { o.verbose = true; }),
        Switch<Options>("--help", "show this text", [](Options& o) { o.mode = Options::Mode::Help; }, "-h"),
        Switch<Options>("--version", "show the version", [](Options& o) { o.mode = Options::Mode::Version; }),
    };
}

// The --help row only sets the mode; ParseAnalyze looks at it after an option has been parsed and
// stops there.
OptionTable<Options> MakeAnalyzeTable() {
    return {
        TuningOption<Options>("name the notes for this reference pitch of A (default 440)",
                              [](int hz, Options& o) { o.analyzeTuning = hz; }),
        Takes<Options>("--listen", "MODE",
                       "classic (default): the strongest spectrum peak and the accepted sets;\n"
                       "precise: the fundamental, a note within 50 cents in any octave",
                       "classic or precise", "precise", SetListening),
        Name<Options>("--plot", "FILE.png", "also draw the heard pitch on a note grid, the level below it",
                      "a PNG file name", [](const std::string& v, Options& o) { o.analyzePlot = v; }),
        Takes<Options>("--plot-size", "WxH", "size of that picture in pixels (default 1200x600)",
                       "WIDTHxHEIGHT, each from " + std::to_string(kMinPlotSide) + " to " +
                           std::to_string(kMaxPlotSide) + " pixels",
                       "640x480",
                       [](const std::string& v, Options& o) {
                           // Splits at the first small x: "640x480" gives width 640 and height
                           // 480, while "640X480" has no separator and is refused.
                           const auto x = v.find('x');
                           if (x == std::string::npos) return false;
                           const auto w = engine::ParseInRange(v.substr(0, x), kMinPlotSide, kMaxPlotSide);
                           const auto h = engine::ParseInRange(v.substr(x + 1), kMinPlotSide, kMaxPlotSide);
                           // Both sides are checked before either is stored, so "640x100", whose
                           // height is below kMinPlotSide (200), does not leave a new width beside
                           // the old height.
                           if (!w || !h) return false;
                           o.plotWidth = *w;
                           o.plotHeight = *h;
                           return true;
                       }),
        Switch<Options>("--help", "show this text", [](Options& o) { o.mode = Options::Mode::AnalyzeHelp; }, "-h"),
    };
}

// The two options exclude each other, which a row cannot express; ParseRecords checks it after the
// walk.
OptionTable<Options> MakeRecordsTable() {
    return {
        Name<Options>("--data-dir", "DIR", "of the data folder DIR", "a folder",
                      [](const std::string& v, Options& o) { o.dataDir = v; }),
        Name<Options>("--file", "FILE", "of one record file (exit 1 with the reason when it is not one)",
                      "a record file", [](const std::string& v, Options& o) { o.recordsFile = v; }),
    };
}

OptionTable<Options> MakeStatsTable() {
    return {
        Name<Options>("--data-dir", "DIR", "of the data folder DIR", "a folder",
                      [](const std::string& v, Options& o) { o.dataDir = v; }),
        Switch<Options>("--csv", "as CSV: note,clef,shown,found,median_s", [](Options& o) { o.statsCsv = true; }),
        Name<Options>("--plot", "FILE.png", "also draw the per-note chart", "a PNG file name",
                      [](const std::string& v, Options& o) { o.statsPlot = v; }),
    };
}

// The walk starts at 1 because args[0] is the command word itself. The other two subcommand
// parsers do the same.
engine::Result<Options> ParseStats(const std::vector<std::string>& args) {
    Options o;
    o.mode = Options::Mode::Stats;
    for (std::size_t i = 1; i < args.size(); ++i) {
        // The answer has two layers: an empty outer one means that the table has no such option,
        // while a filled one that holds an error means that the option was known but refused.
        // Testing only the outer layer would let a bad value pass in silence.
        if (auto parsed = ParseOption(StatsOptions(), args, i, o)) {
            if (!*parsed) return engine::Error{parsed->error()};
        } else {
            return engine::Error{"stats takes --data-dir DIR, --csv and --plot FILE.png, not \"" + args[i] + "\""};
        }
    }
    return o;
}

engine::Result<Options> ParseRecords(const std::vector<std::string>& args) {
    Options o;
    o.mode = Options::Mode::Records;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (auto parsed = ParseOption(RecordsOptions(), args, i, o)) {
            if (!*parsed) return engine::Error{parsed->error()};
        } else {
            return engine::Error{"records takes --data-dir DIR or --file FILE, not \"" + args[i] + "\""};
        }
    }
    // Asked after the loop so that either order of the two options gives the same error.
    if (o.dataDir && o.recordsFile) return engine::Error{"records takes --data-dir or --file, not both"};
    return o;
}

engine::Result<Options> ParseAnalyze(const std::vector<std::string>& args) {
    Options o;
    o.mode = Options::Mode::Analyze;
    int files = 0;
    // The size fields start at 1200 by 600, so the Options alone cannot tell a typed size from the
    // default. This flag remembers it for the check at the end.
    bool plotSizeGiven = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Noted before ParseOption gets the index, and whether or not the value turns out to be
        // good; a bad one returns its own error just below.
        if (a == "--plot-size") plotSizeGiven = true;
        if (auto parsed = ParseOption(AnalyzeOptions(), args, i, o)) {
            if (!*parsed) return engine::Error{parsed->error()};
            // --help wins over whatever follows it.
            if (o.mode == Options::Mode::AnalyzeHelp) return o;
        } else if (a.size() > 1 && a[0] == '-') {
            // A file whose name starts with "-" can still be named as ./-file.
            return engine::Error{"unknown analyze option \"" + a + "\" (see notekart analyze --help)"};
        } else {
            // A lone "-" also lands here as a file name, since the test above wants more than one
            // character. A second file overwrites the first, but the count then makes the check
            // after the loop fail.
            o.analyzeFile = a;
            ++files;
        }
    }
    // Covers both no file and several. A --help met earlier has already returned, so it needs no
    // file.
    if (files != 1)
        return engine::Error{"analyze needs exactly one sound file: notekart analyze FILE.wav [options]"};
    if (plotSizeGiven && !o.analyzePlot) return engine::Error{"--plot-size needs --plot FILE.png"};
    return o;
}

}  // namespace

// The static local is built on the first call and lives until the program ends, so callers may
// keep the reference. The parsers call this for each argument they test, and it does not rebuild
// the table.
const OptionTable<Options>& PlayOptions() {
    static const OptionTable<Options> table = MakePlayTable();
    return table;
}

const OptionTable<Options>& AnalyzeOptions() {
    static const OptionTable<Options> table = MakeAnalyzeTable();
    return table;
}

const OptionTable<Options>& RecordsOptions() {
    static const OptionTable<Options> table = MakeRecordsTable();
    return table;
}

const OptionTable<Options>& StatsOptions() {
    static const OptionTable<Options> table = MakeStatsTable();
    return table;
}

// Option lines come from the tables, but the commands' own lines are written out here. A new
// command needs a line here as well as a branch in ParseCommandLine.
std::string UsageText() {
    return "usage: notekart [options]\n"
           "\n" +
           HelpLine("  (no options)", "play in a window; without a display, watch the singer race headless") +
           HelpLines(PlayOptions(), 2) + RaceUsageText() +
           HelpLine("  analyze FILE.wav", "print the pitch analysis of a recording, one CSV line per 0.2 s") +
           HelpLines(AnalyzeOptions(), 4) +
           scoreboard::UsageLines() +
           HelpLine("  records", "list the best times on disk as CSV (file,track,laps,time,name)") +
           HelpLines(RecordsOptions(), 4) +
           HelpLine("  stats", "per note: times shown and found, median seconds to sound, slowest first") +
           HelpLines(StatsOptions(), 4);
}

// The column list is typed out a second time here; keep it equal to kAnalyzeHeader when a column
// changes.
std::string AnalyzeUsageText() {
    return "usage: notekart analyze FILE [options]\n"
           "\n"
           "Prints the game's pitch analysis of a recording (WAV, FLAC, AIFF, Ogg; channel 0),\n"
           "one CSV line per 0.2 s: time_s,rms,db,pitch_hz,folded_hz,rounded_hz,note\n"
           "\n" +
           HelpLines(AnalyzeOptions(), 2);
}

// A command word counts only as the first argument, and args starts after the program's name. An
// empty list gives the default Options, a play run in a window, which still passes through
// CheckRaceOptions.
engine::Result<Options> ParseCommandLine(const std::vector<std::string>& args) {
    if (!args.empty() && args[0] == "analyze") return ParseAnalyze(args);
    if (!args.empty() && args[0] == "records") return ParseRecords(args);
    if (!args.empty() && args[0] == "stats") return ParseStats(args);
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // The play table is asked first, so a name present in both tables would go to it and not
        // reach the race's options.
        if (auto parsed = ParseOption(PlayOptions(), args, i, o)) {
            if (!*parsed) return engine::Error{parsed->error()};
        } else if (auto race = ParseRaceOption(args, i, o.race)) {
            if (!*race) return engine::Error{race->error()};
        } else {
            return engine::Error{"unknown option \"" + args[i] + "\" (see notekart --help)"};
        }
    }
    // Needs the final value of o.headless, because --headless may follow the race options it
    // affects.
    if (auto checked = CheckRaceOptions(o.race, o.headless); !checked) return engine::Error{checked.error()};
    return o;
}

}  // namespace app
