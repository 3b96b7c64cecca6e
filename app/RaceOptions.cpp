#include "app/RaceOptions.h"

#include <sstream>

#include "app/ParseNumber.h"
#include "app/TuningRange.h"

namespace app {

namespace {

engine::Status WholeIn(const std::string& flag, const std::string& v, int lo, int hi, std::optional<int>& out) {
    int n = 0;
    if (!ParseNumber(v, n) || n < lo || n > hi)
        return engine::Error{flag + " needs a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
                             ", not \"" + v + "\""};
    out = n;
    return engine::Ok{};
}

engine::Status DecimalIn(const std::string& flag, const std::string& v, double lo, double hi, double& out) {
    double x = 0;
    if (!ParseNumber(v, x) || !(x >= lo) || !(x <= hi)) {
        std::ostringstream range;
        range << lo << " to " << hi;
        return engine::Error{flag + " needs a number from " + range.str() + ", not \"" + v + "\""};
    }
    out = x;
    return engine::Ok{};
}

// "C,F#,Bb": note names with sharps or flats, any case of the letter.
engine::Status ParseNotes(const std::string& v, std::array<bool, 12>& notes) {
    static constexpr int kLetter[] = {9, 11, 0, 2, 4, 5, 7};  // A .. G
    notes.fill(false);
    std::stringstream in(v);
    std::string name;
    int count = 0;
    while (std::getline(in, name, ',')) {
        const char letter = static_cast<char>(name.empty() ? 0 : (name[0] & ~0x20));
        int note = -1;
        if (letter >= 'A' && letter <= 'G' && name.size() <= 2) {
            note = kLetter[letter - 'A'];
            if (name.size() == 2) note = name[1] == '#' ? note + 1 : name[1] == 'b' ? note + 11 : -1;
        }
        if (note < 0) return engine::Error{"--notes needs note names such as C,F#,Bb, not \"" + name + "\""};
        notes[static_cast<std::size_t>(note % 12)] = true;
        ++count;
    }
    if (count == 0) return engine::Error{"--notes needs at least one note, such as C,E,G"};
    return engine::Ok{};
}

}  // namespace

std::optional<engine::Status> ParseRaceOption(const std::vector<std::string>& args, std::size_t& i, RaceOptions& r) {
    const std::string& a = args[i];
    if (a == "--singer") {
        r.singer = true;
        return engine::Status(engine::Ok{});
    }
    if (a == "--demo") {
        r.demo = true;
        return engine::Status(engine::Ok{});
    }
    static const char* const kWithValue[] = {"--mic-file", "--trace",         "--level",           "--clef",
                                             "--transpose", "--laps",         "--tuning",          "--notes",
                                             "--max-seconds", "--singer-cents", "--singer-semitones", "--singer-level",
                                             "--singer-reaction", "--singer-rest"};
    bool known = false;
    for (const char* k : kWithValue) known = known || a == k;
    if (!known) return std::nullopt;
    if (i + 1 >= args.size()) return engine::Status(engine::Error{a + " needs a value (see notekart --help)"});
    const std::string& v = args[++i];

    if (a == "--mic-file" || a == "--trace") {
        if (v.empty()) return engine::Status(engine::Error{a + " needs a file name"});
        (a == "--trace" ? r.trace : r.micFile) = v;
        return engine::Status(engine::Ok{});
    }
    if (a == "--level") return WholeIn(a, v, 0, 6, r.choices.level);
    if (a == "--clef") {
        if (v == "treble") r.choices.clef = 0;
        else if (v == "bass") r.choices.clef = 1;
        else return WholeIn(a, v, 0, 1, r.choices.clef);
        return engine::Status(engine::Ok{});
    }
    if (a == "--transpose") return WholeIn(a, v, 0, 11, r.choices.transposition);
    if (a == "--laps") return WholeIn(a, v, 1, kMaxRaceLaps, r.choices.laps);
    if (a == "--tuning") return WholeIn(a, v, kMinTuningHz, kMaxTuningHz, r.choices.tuning);
    if (a == "--notes") {
        std::array<bool, 12> notes{};
        if (auto parsed = ParseNotes(v, notes); !parsed) return parsed;
        r.choices.notes = notes;
        return engine::Status(engine::Ok{});
    }
    if (a == "--max-seconds") return DecimalIn(a, v, 1, 86400, r.maxSeconds);
    KartGame::KartSystems::SingerSettings& s = r.singing;
    double x = 0;
    if (a == "--singer-cents") {
        auto ok = DecimalIn(a, v, -600, 600, x);
        s.pitchErrorCents = static_cast<float>(x);
        return ok;
    }
    if (a == "--singer-semitones") {
        std::optional<int> k;
        auto ok = WholeIn(a, v, -11, 11, k);
        if (k) s.semitoneError = *k;
        return ok;
    }
    if (a == "--singer-level") {
        auto ok = DecimalIn(a, v, 0, 1, x);
        s.amplitude = static_cast<float>(x);
        return ok;
    }
    if (a == "--singer-reaction") {
        auto ok = DecimalIn(a, v, 0, 60, x);
        s.reactionSeconds = static_cast<float>(x);
        return ok;
    }
    // --singer-rest EVERY,FOR: silent for FOR seconds at the end of every EVERY seconds.
    const auto comma = v.find(',');
    double every = 0, rest = 0;
    if (comma == std::string::npos || !DecimalIn(a, v.substr(0, comma), 0.2, 3600, every).ok() ||
        !DecimalIn(a, v.substr(comma + 1), 0, every, rest).ok())
        return engine::Status(engine::Error{a + " needs EVERY,FOR in seconds with FOR at most EVERY, such as 10,3, not \"" + v + "\""});
    s.restEverySeconds = static_cast<float>(every);
    s.restSeconds = static_cast<float>(rest);
    return engine::Status(engine::Ok{});
}

engine::Status CheckRaceOptions(const RaceOptions& r, bool headless) {
    if (r.singer && r.micFile) return engine::Error{"--singer and --mic-file both choose the microphone: give one"};
    if (r.demo && headless) return engine::Error{"--demo plays in the window: it cannot be --headless"};
    if (r.demo && r.micFile) return engine::Error{"--demo sings itself: it takes no --mic-file"};
    if (!headless && !r.demo && (r.singer || r.micFile))
        return engine::Error{std::string(r.singer ? "--singer" : "--mic-file") +
                             " races without a window: add --headless (or watch the singer with --demo)"};
    return engine::Ok{};
}

std::string RaceUsageText() {
    return "  --headless --singer  race without a person: a synthesized singer reads the staff and sings;\n"
           "                       prints every note shown, every lap time, the race time and the best times\n"
           "  --headless --mic-file F.wav   the same, listening to a recording (in game time)\n"
           "    --level L          level 0-6            --clef C       0 treble, 1 bass (or the words)\n"
           "    --transpose J      0-11 semitones       --laps N       1-5 laps\n"
           "    --tuning HZ        reference pitch of A --notes C,F#,Bb  the custom level's notes\n"
           "    --max-seconds S    give up after S s of game time (default 900): exit 1 with the reason\n"
           "    --singer-cents C, --singer-semitones K, --singer-level A (0-1), --singer-reaction S,\n"
           "    --singer-rest EVERY,FOR   how the singer sings\n"
           "  --demo               the singer plays in the window, audible, for a player to watch\n"
           "  --trace FILE.csv     any run: one line per fixed step (time_s,mic_s,note_shown,heard_hz,\n"
           "                       accelerate,steering,speed,lap,checkpoint)\n";
}

}  // namespace app
