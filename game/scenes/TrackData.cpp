/*
 * Turns the text of a track file into a TrackData, or into one error that names the source and,
 * where known, the line. LoadTrackFile reads the bytes and ParseTrack runs a fresh Parser over
 * them. The Parser splits the text into lines, lets each statement check its own values and store
 * them, and leaves whatever depends on several lines to a final pass. The first error ends the
 * parse, so no half-filled track gets out.
 */
#include "game/scenes/TrackData.h"

#include <charconv>
#include <cmath>
#include <initializer_list>
#include <map>
#include <optional>

#include "engine/platform/AssetFolder.h"
#include "engine/platform/FileKind.h"
#include "engine/platform/SafeFile.h"
#include "engine/core/Log.h"
#include "game/scenes/TrackGeometry.h"

namespace game {
namespace {

// The words are views into the line, so they last only as long as the text behind it. Runs of
// blanks count as one gap: "pad  40 8 " gives three words, and no word is ever empty.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
        if (j > i) words.push_back(line.substr(i, j - i));
        i = j;
    }
    return words;
}

// Locale-independent, the whole word or nothing, finite and within bounds.
std::optional<float> Number(std::string_view word) {
    float v = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    // from_chars also reads "inf" and "nan". A NaN would slip past the size comparison, which is
    // false for it, so isfinite has to refuse it. "12abc" stops at the 'a', short of the word's
    // end, and is refused too.
    if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(v) ||
        std::abs(v) > kMaxTrackCoordinate)
        return std::nullopt;
    return v;
}

// Good for one text: the track and the seen statements build up during Run, and Finish moves the
// track out.
class Parser {
public:
    explicit Parser(const std::string& source) { m_Track.source = source; }

    engine::Result<TrackData> Run(std::string_view text) {
        if (text.size() > kMaxTrackFileBytes) return Fail(0, "the file is larger than 1 MiB");
        std::size_t pos = 0;
        int lineNumber = 0;
        while (pos <= text.size()) {
            std::size_t end = text.find('\n', pos);
            if (end == std::string_view::npos) end = text.size();
            std::string_view line = text.substr(pos, end - pos);
            ++lineNumber;
            pos = end + 1;
            // Files with Windows line ends leave a '\r' here, which would otherwise stick to the
            // last word and make a number unreadable.
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            // Tested before the comment is cut off, so a NUL inside a comment is refused as well.
            if (line.find('\0') != std::string_view::npos) return Fail(lineNumber, "the line holds a NUL byte");
            // A '#' starts a comment anywhere, even straight after a word: "point 1 2 3#x" reads
            // as three numbers.
            if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
            if (auto error = Statement(Words(line), lineNumber)) return *error;
        }
        m_LastLine = lineNumber;
        return Finish();
    }

private:
    TrackData m_Track;
    std::map<std::string, int, std::less<>> m_Seen;  // statement given once -> its line
    int m_LastLine = 0;

    engine::Error Fail(int line, const std::string& what) const {
        if (line <= 0) return {m_Track.source + ": " + what};
        return {m_Track.source + ":" + std::to_string(line) + ": " + what};
    }

    // Reads `count` numbers after the keyword, then up to `optional` more.
    std::optional<engine::Error> Numbers(const std::vector<std::string_view>& w, int line, std::size_t count,
                                         std::size_t optional, std::vector<float>& out, const char* usage) const {
        // w[0] is the keyword, so w must not be empty; Statement returns early on blank lines.
        // With count 3 and optional 1, a point may have 3 or 4 numbers, and the caller tells them
        // apart by the size of `out`.
        const std::size_t given = w.size() - 1;
        if (given < count || given > count + optional)
            return Fail(line, "'" + std::string(w[0]) + "' wants " + usage);
        out.clear();
        for (std::size_t i = 1; i < w.size(); ++i) {
            auto v = Number(w[i]);
            if (!v) return Fail(line, "'" + std::string(w[i]) + "' is not a number (or is too large)");
            out.push_back(*v);
        }
        return std::nullopt;
    }

    // emplace leaves an existing entry alone, so the message can quote the first line. Finish
    // looks in the same map for the required statements, which therefore have to pass through
    // here.
    std::optional<engine::Error> Once(std::string_view keyword, int line) {
        auto [it, fresh] = m_Seen.emplace(std::string(keyword), line);
        if (!fresh)
            return Fail(line, "'" + std::string(keyword) + "' is given twice (first on line " +
                                  std::to_string(it->second) + ")");
        return std::nullopt;
    }

    template <class T>
    std::optional<engine::Error> Room(const std::vector<T>& list, int line) const {
        // Asked before an entry is added, so a list can reach the limit exactly but never pass it.
        if (list.size() >= kMaxTrackItems) return Fail(line, "more than " + std::to_string(kMaxTrackItems) + " entries of one kind");
        return std::nullopt;
    }
    std::optional<engine::Error> Triggers(const std::vector<TrackMarker>& list, int line, const char* what) const {
        if (list.size() >= kMaxTrackTriggers)
            return Fail(line, "more than " + std::to_string(kMaxTrackTriggers) + " " + what + " (each one costs a "
                                  "contact test every step)");
        return std::nullopt;
    }

    // Coordinates that lie beyond kMaxTrackExtent of the origin (a hill's
    // foot counts by its edge, scenery by its top).
    std::optional<engine::Error> InsideWorld(std::string_view key, int line, std::initializer_list<float> values) const {
        for (float v : values)
            if (std::abs(v) > kMaxTrackExtent)
                return Fail(line, "'" + std::string(key) + "' reaches beyond " +
                                      std::to_string(static_cast<int>(kMaxTrackExtent)) +
                                      " units from the origin (the world's edge)");
        return std::nullopt;
    }

    // Handles one line and returns nullopt on success, blank lines included. Each branch checks
    // its values before it stores them, and Numbers must succeed before v is indexed, since only
    // it ensures that enough entries are there.
    std::optional<engine::Error> Statement(const std::vector<std::string_view>& w, int line) {
        if (w.empty()) return std::nullopt;
        const std::string_view key = w[0];
        std::vector<float> v;
        if (key == "name") {
            if (auto e = Once(key, line)) return e;
            if (w.size() != 2) return Fail(line, "'name' wants one word (letters, digits, '-' or '_')");
            return Name(w[1], line);
        }
        auto positive = [&](const char* usage, float& field) -> std::optional<engine::Error> {
            if (auto e = Once(key, line)) return e;
            if (auto e = Numbers(w, line, 1, 0, v, usage)) return e;
            if (!(v[0] > 0)) return Fail(line, "'" + std::string(key) + "' must be above 0");
            field = v[0];
            return std::nullopt;
        };
        if (key == "road_width") return positive("one width in world units", m_Track.roadWidth);
        if (key == "wall_height") return positive("one height in world units", m_Track.wallHeight);
        // Unlike the widths handled by `positive`, 0 is allowed here and means no kerb. The
        // statement is optional: without it the default in TrackData stays.
        if (key == "verge_width") {
            if (auto e = Once(key, line)) return e;
            if (auto e = Numbers(w, line, 1, 0, v, "one width in world units")) return e;
            if (v[0] < 0) return Fail(line, "'verge_width' must not be below 0");
            m_Track.vergeWidth = v[0];
            return std::nullopt;
        }
        if (key == "point") {
            if (auto e = Room(m_Track.centre, line)) return e;
            if (auto e = Numbers(w, line, 3, 1, v, "x y z and an optional corner radius")) return e;
            const float radius = v.size() > 3 ? v[3] : 0;
            if (radius < 0) return Fail(line, "a corner radius must not be below 0");
            if (auto e = InsideWorld(key, line, {v[0], v[1], v[2]})) return e;
            // The line number travels with the point because a corner can only be judged against
            // its neighbours, once all points are read.
            m_Track.centre.push_back({{v[0], v[1], v[2]}, radius, line});
            return std::nullopt;
        }
        if (key == "checkpoint") {
            if (auto e = Room(m_Track.checkpoints, line)) return e;
            if (auto e = Triggers(m_Track.checkpoints, line, "checkpoints")) return e;
            if (auto e = Numbers(w, line, 1, 0, v, "one distance along the centre line")) return e;
            // The distance is not compared with the loop here: its length is unknown until the
            // last point is read, and checkpoints may come before points in the file. Finish does
            // it.
            m_Track.checkpoints.push_back({v[0], 0, line});
            return std::nullopt;
        }
        if (key == "pad") {
            if (auto e = Room(m_Track.speedPads, line)) return e;
            if (auto e = Triggers(m_Track.speedPads, line, "speed pads")) return e;
            if (auto e = Numbers(w, line, 2, 0, v, "a distance along the centre line and a length")) return e;
            if (!(v[1] > 0)) return Fail(line, "a speed pad's length must be above 0");
            m_Track.speedPads.push_back({v[0], v[1], line});
            return std::nullopt;
        }
        if (key == "start") {
            if (auto e = Once(key, line)) return e;
            if (auto e = Numbers(w, line, 4, 0, v, "x y z and a heading in degrees")) return e;
            if (auto e = InsideWorld(key, line, {v[0], v[1], v[2]})) return e;
            m_Track.startPosition = {v[0], v[1], v[2]};
            m_Track.startYaw = v[3];
            return std::nullopt;
        }
        using Kind = SceneryItem::Kind;
        if (key == "tree" || key == "cone" || key == "hill") {
            if (auto e = Room(m_Track.scenery, line)) return e;
            if (key == "hill") {
                if (auto e = Numbers(w, line, 4, 0, v, "x z, a radius and a height")) return e;
                if (!(v[2] > 0) || !(v[3] > 0)) return Fail(line, "a hill's radius and height must be above 0");
                // The four sides of the foot are tested, not just the middle: a hill at x 9000
                // with radius 1500 reaches 10500 and is refused.
                if (auto e = InsideWorld(key, line, {v[0] - v[2], v[0] + v[2], v[1] - v[2], v[1] + v[2], v[3]}))
                    return e;
                m_Track.scenery.push_back({Kind::Hill, {v[0], v[1]}, v[2], v[3]});
                return std::nullopt;
            }
            if (auto e = Numbers(w, line, 2, 1, v, "x z and an optional height")) return e;
            const bool tree = key == "tree";
            // Without a third number a tree is 6 units high and a cone 0.8.
            const float height = v.size() > 2 ? v[2] : (tree ? 6.0f : 0.8f);
            if (!(height > 0)) return Fail(line, "a height must be above 0");
            if (auto e = InsideWorld(key, line, {v[0], v[1], height})) return e;
            m_Track.scenery.push_back({tree ? Kind::Tree : Kind::Cone, {v[0], v[1]}, 0, height});
            return std::nullopt;
        }
        return Fail(line, "unknown statement '" + std::string(key) +
                              "' (expected name, road_width, verge_width, wall_height, point, checkpoint, pad, "
                              "start, tree, cone or hill)");
    }

    // The name is never empty, because Words yields no empty words; name.back() relies on that.
    std::optional<engine::Error> Name(std::string_view name, int line) {
        // The name becomes part of a file name: keep it to a plain word.
        for (char c : name) {
            const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                            c == '_';
            if (!ok) return Fail(line, "a track name holds only letters, digits, '-' and '_'");
        }
        if (name.size() > 64) return Fail(line, "a track name is at most 64 characters");
        // "Oval1" with 1 lap and "Oval" with 11 laps would share one record file.
        if (name.back() >= '0' && name.back() <= '9')
            engine::Log::Warning(Fail(line, "the track name ends in a digit; its record files may clash with "
                                            "another track's")
                                     .message);
        m_Track.name = std::string(name);
        return std::nullopt;
    }

    // Runs once, after the last line, for the rules no single line can settle. The counts come
    // first: front() needs a checkpoint to exist, and the centre line needs the road width to
    // judge its corners.
    engine::Result<TrackData> Finish() {
        const int eof = m_LastLine;
        for (const char* required : {"name", "road_width", "wall_height", "start"})
            if (!m_Seen.contains(required)) return Fail(eof, std::string("the track has no '") + required + "' line");
        if (m_Track.centre.size() < 3) return Fail(eof, "the centre line needs at least 3 points");
        if (m_Track.checkpoints.size() < 3) return Fail(eof, "the track needs at least 3 checkpoints");
        const TrackMarker& first = m_Track.checkpoints.front();
        if (first.distance != 0) return Fail(first.line, "the first checkpoint is the start/finish line, at distance 0");
        // Strictly rising, so two checkpoints at the same distance are refused too.
        for (std::size_t i = 1; i < m_Track.checkpoints.size(); ++i)
            if (!(m_Track.checkpoints[i].distance > m_Track.checkpoints[i - 1].distance))
                return Fail(m_Track.checkpoints[i].line, "checkpoints go in driving order: each further than the last");

        auto line = BuildCentreLine(m_Track);
        if (!line) return engine::Error{line.error()};
        // The length of the line with its corners rounded, which is shorter than the sum of the
        // straight segments wherever a corner has a radius.
        const float length = line->length();
        // The end of the loop is the same place as 0, hence >=. On a loop of 400 a checkpoint at
        // 400 is refused, and so is a pad at 390 with length 10: a pad cannot run up to or across
        // the start/finish line.
        for (const auto* list : {&m_Track.checkpoints, &m_Track.speedPads})
            for (const TrackMarker& m : *list)
                if (m.distance < 0 || m.distance + m.length >= length)
                    return Fail(m.line, "the distance lies outside the loop (0 to " +
                                            std::to_string(static_cast<int>(length)) + ")");
        // The move has to be spelled out: a member is not moved implicitly on return, and the
        // track would be copied.
        return std::move(m_Track);
    }
};

}  // namespace

engine::Result<TrackData> ParseTrack(std::string_view text, const std::string& source) {
    return Parser(source).Run(text);
}

engine::Result<TrackData> LoadTrackFile(const std::filesystem::path& path) {
    const std::string source = path.string();
    // Looked at first for the one line it gives ("a folder, not a track
    // file"); the bounded read then opens only a regular file, never waiting on a pipe.
    if (auto file = engine::RequireRegularFile(path, "track file"); !file) return engine::Error{file.error()};
    auto bytes = engine::ReadFileBounded(path, kMaxTrackFileBytes);
    if (!bytes) return engine::Error{source + ": cannot read the track file (" + bytes.error() + ")"};
    if (bytes->size() > kMaxTrackFileBytes) return engine::Error{source + ": the file is larger than 1 MiB"};
    // The temporary string outlives the call, which the parser's views need. The resulting track
    // holds strings of its own, so nothing points into the text afterwards.
    return ParseTrack(std::string(bytes->begin(), bytes->end()), source);
}

std::filesystem::path DefaultTrackPath() { return engine::GameAssetPath("tracks/meadow.track"); }

}  // namespace game
