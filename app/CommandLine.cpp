#include "app/CommandLine.h"

#include "app/ParseNumber.h"

namespace app {
namespace {

engine::Result<Options> ParseRecords(const std::vector<std::string>& args) {
    Options o;
    o.mode = Options::Mode::Records;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if ((a == "--data-dir" || a == "--file") && (i + 1 >= args.size() || args[i + 1].empty()))
            return engine::Error{a + " needs " + (a == "--file" ? "a record file" : "a folder")};
        if (a == "--data-dir") o.dataDir = args[++i];
        else if (a == "--file") o.recordsFile = args[++i];
        else return engine::Error{"records takes --data-dir DIR or --file FILE, not \"" + a + "\""};
    }
    if (o.dataDir && o.recordsFile) return engine::Error{"records takes --data-dir or --file, not both"};
    return o;
}

}  // namespace

std::string UsageText() {
    return "usage: notekart [options]\n"
           "\n"
           "  (no options)         play in a window; without a display, watch the singer race headless\n"
           "  --headless           run the game without a window or sound device\n"
           "  --windowed           play in a window rather than full screen\n"
           "  --frames N           stop after N frames (headless: default 600)\n"
           "  --frame-ms MS        length of one simulated headless frame, 1-100 ms (default 16.667)\n"
           "  --seed N             seed of the random draws (headless runs repeat exactly)\n"
           "  --data-dir DIR       keep settings and records in DIR instead of the XDG folders\n"
           "  --screenshot FILE    draw --frames frames (default 5) in a window, save the last as PNG, exit\n"
           "  --listen MODE        hear the voice the classic way or the precise way (kept as the setting)\n"
           "  --verbose            show every log line on the terminal, not only warnings and errors\n"
           "                       (the log file notekart.log in the data folder always has them all)\n"
           "  --help               show this text\n"
           "  --version            show the version\n" +
           RaceUsageText() +
           "  analyze FILE.wav     print the pitch analysis of a recording, one CSV line per 0.2 s\n"
           "    --tuning HZ        name the notes for this reference pitch of A (default 440)\n"
           "    --listen MODE      classic (default) or precise analysis\n"
           "    --plot FILE.png    also draw the heard pitch and the level (notekart analyze --help)\n"
           "  scoreboard new [--db FILE]    create a high-score board, print its codes\n"
           "  scoreboard serve [--db FILE] [--bind ADDRESS] [--port N]\n"
           "                       serve the boards (default 127.0.0.1:8787)\n"
           "  records              list the best times on disk as CSV (file,track,laps,time,name)\n"
           "    --data-dir DIR     of the data folder DIR\n"
           "    --file FILE        of one record file (exit 1 with the reason when it is not one)\n";
}

std::string AnalyzeUsageText() {
    return "usage: notekart analyze FILE [options]\n"
           "\n"
           "Prints the game's pitch analysis of a recording (WAV, FLAC, AIFF, Ogg; channel 0),\n"
           "one CSV line per 0.2 s: time_s,rms,db,pitch_hz,folded_hz,rounded_hz,note\n"
           "\n"
           "  --tuning HZ          name the notes for this reference pitch of A (default 440)\n"
           "  --listen MODE        classic (default): the strongest spectrum peak and the accepted sets;\n"
           "                       precise: the fundamental, a note within 50 cents in any octave\n"
           "  --plot FILE.png      also draw the heard pitch on a note grid, the level below it\n"
           "  --plot-size WxH      size of that picture in pixels (default 1200x600)\n"
           "  --help               show this text\n";
}

namespace {

engine::Status ParseListen(const std::string& v, Options& o) {
    auto mode = KartGame::KartSystems::ParseListeningMode(v);
    if (!mode) return engine::Error{"--listen needs classic or precise, not \"" + v + "\""};
    o.listening = *mode;
    return engine::Ok{};
}

engine::Status ParsePlotSize(const std::string& v, Options& o) {
    const auto x = v.find('x');
    int w = 0, h = 0;
    if (x == std::string::npos || !ParseNumber(v.substr(0, x), w) || !ParseNumber(v.substr(x + 1), h) ||
        w < kMinPlotSide || h < kMinPlotSide || w > kMaxPlotSide || h > kMaxPlotSide)
        return engine::Error{"--plot-size needs WIDTHxHEIGHT, each from " + std::to_string(kMinPlotSide) + " to " +
                             std::to_string(kMaxPlotSide) + " pixels, not \"" + v + "\""};
    o.plotWidth = w;
    o.plotHeight = h;
    return engine::Ok{};
}

engine::Result<Options> ParseAnalyze(const std::vector<std::string>& args) {
    Options o;
    o.mode = Options::Mode::Analyze;
    int files = 0;
    bool plotSizeGiven = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() { return i + 1 < args.size() ? args[++i] : std::string(); };
        if (a == "--help" || a == "-h") {
            o.mode = Options::Mode::AnalyzeHelp;
            return o;
        } else if (a == "--tuning") {
            const std::string v = value();
            if (!ParseNumber(v, o.analyzeTuning) || o.analyzeTuning < kMinTuningHz || o.analyzeTuning > kMaxTuningHz)
                return engine::Error{"--tuning needs a whole number of hertz from " + std::to_string(kMinTuningHz) +
                                     " to " + std::to_string(kMaxTuningHz) + ", not \"" + v + "\""};
        } else if (a == "--listen") {
            if (auto s = ParseListen(value(), o); !s) return engine::Error{s.error()};
        } else if (a == "--plot") {
            const std::string v = value();
            if (v.empty()) return engine::Error{"--plot needs a PNG file name"};
            o.analyzePlot = v;
        } else if (a == "--plot-size") {
            if (auto s = ParsePlotSize(value(), o); !s) return engine::Error{s.error()};
            plotSizeGiven = true;
        } else if (a.size() > 1 && a[0] == '-') {
            // A file whose name starts with "-" can still be named as ./-file.
            return engine::Error{"unknown analyze option \"" + a + "\" (see notekart analyze --help)"};
        } else {
            o.analyzeFile = a;
            ++files;
        }
    }
    if (files != 1)
        return engine::Error{"analyze needs exactly one sound file: notekart analyze FILE.wav [options]"};
    if (plotSizeGiven && !o.analyzePlot) return engine::Error{"--plot-size needs --plot FILE.png"};
    return o;
}

}  // namespace

engine::Result<Options> ParseCommandLine(const std::vector<std::string>& args) {
    if (!args.empty() && args[0] == "analyze") return ParseAnalyze(args);
    if (!args.empty() && args[0] == "records") return ParseRecords(args);
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* what) -> engine::Result<std::string> {
            if (i + 1 >= args.size()) return engine::Error{a + " needs " + what};
            return args[++i];
        };
        if (a == "--help" || a == "-h") {
            o.mode = Options::Mode::Help;
        } else if (a == "--version") {
            o.mode = Options::Mode::Version;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--windowed") {
            o.windowed = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--frames") {
            auto v = value("a number of frames");
            if (!v) return engine::Error{v.error()};
            if (!ParseNumber(*v, o.frames) || o.frames < 0)
                return engine::Error{"--frames needs a whole number of frames, 0 or more, not \"" + *v + "\""};
        } else if (a == "--frame-ms") {
            auto v = value("a frame length in milliseconds");
            if (!v) return engine::Error{v.error()};
            double ms = 0;
            if (!ParseNumber(*v, ms) || !(ms >= kMinFrameMs) || !(ms <= kMaxFrameMs))
                return engine::Error{"--frame-ms needs a length from " + std::to_string(kMinFrameMs) + " to " +
                                     std::to_string(kMaxFrameMs) + " ms, not \"" + *v + "\""};
            o.frameSeconds = ms / 1000.0;
        } else if (a == "--seed") {
            auto v = value("a number");
            if (!v) return engine::Error{v.error()};
            unsigned long long seed = 0;
            if (!ParseNumber(*v, seed)) return engine::Error{"--seed needs a whole number, not \"" + *v + "\""};
            o.seed = seed;
        } else if (a == "--data-dir") {
            auto v = value("a folder");
            if (!v) return engine::Error{v.error()};
            if (v->empty()) return engine::Error{"--data-dir needs a folder"};
            o.dataDir = *v;
        } else if (a == "--screenshot") {
            auto v = value("a PNG file name");
            if (!v) return engine::Error{v.error()};
            if (v->empty()) return engine::Error{"--screenshot needs a PNG file name"};
            o.screenshot = *v;
        } else if (a == "--listen") {
            auto v = value("classic or precise");
            if (!v) return engine::Error{v.error()};
            if (auto set = ParseListen(*v, o); !set) return engine::Error{set.error()};
        } else if (auto race = ParseRaceOption(args, i, o.race)) {
            if (!*race) return engine::Error{race->error()};
        } else {
            return engine::Error{"unknown option \"" + a + "\" (see notekart --help)"};
        }
    }
    if (auto checked = CheckRaceOptions(o.race, o.headless); !checked) return engine::Error{checked.error()};
    return o;
}

}  // namespace app
