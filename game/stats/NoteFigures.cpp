/*
 * Condenses stored notes into one figure per clef and written note, or one median per race. Both
 * groupings go through an ordered map whose key order becomes the order of the result, and both
 * gather times from found notes alone for Median to reduce. SortSlowestFirst is a separate step
 * that reorders finished figures in place.
 */
#include "game/stats/NoteFigures.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace KartGame::Stats {
namespace {

// Pitch order of a written name ("C4", "F#4", "Bb2"), for sorting; names
// that are not notes sort last, by text.
int PitchOrder(const std::string& name) {
    // Semitones above C, so that twelve per octave keeps the order: F#4 gives 4 * 12 + 5 + 1 = 54,
    // Bb2 gives 2 * 12 + 11 - 1 = 34.
    static constexpr int kLetter[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return 1 << 20;
    int pitch = kLetter[name[0] - 'A'];
    std::size_t i = 1;
    if (name[i] == '#') pitch += 1, ++i;
    else if (name[i] == 'b') pitch -= 1, ++i;
    // A name that ends after its accidental, such as "F#", has no octave and goes last too.
    if (i >= name.size() || name[i] < '0' || name[i] > '9') return 1 << 20;
    return (name[i] - '0') * 12 + pitch;
}

}  // namespace

std::optional<double> Median(std::vector<double> values) {
    if (values.empty()) return std::nullopt;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::vector<NoteFigure> FiguresOf(std::span<const StoredNote> notes) {
    struct Tally {
        int shown = 0;
        std::vector<double> times;
    };
    // The text stays in the key because pitches can coincide: B3 and Cb4 both come to 47 and must
    // remain two figures.
    std::map<std::tuple<std::string, int, std::string>, Tally> byNote;
    for (const StoredNote& s : notes) {
        Tally& t = byNote[{s.note.clef, PitchOrder(s.note.written), s.note.written}];
        ++t.shown;
        if (s.note.foundAfter) t.times.push_back(*s.note.foundAfter);
    }
    std::vector<NoteFigure> out;
    for (auto& [key, t] : byNote) {
        NoteFigure f;
        f.clef = std::get<0>(key);
        f.written = std::get<2>(key);
        f.shown = t.shown;
        // Counted before the next line moves the times away.
        f.found = static_cast<int>(t.times.size());
        f.medianSeconds = Median(std::move(t.times));
        out.push_back(std::move(f));
    }
    return out;
}

void SortSlowestFirst(std::vector<NoteFigure>& figures) {
    std::stable_sort(figures.begin(), figures.end(), [](const NoteFigure& a, const NoteFigure& b) {
        const bool aNever = !a.medianSeconds, bNever = !b.medianSeconds;
        if (aNever != bNever) return aNever;
        // Past the line above, either both were found or neither was, so both medians can be read
        // here; two unfound notes fall through to their names.
        if (!aNever && *a.medianSeconds != *b.medianSeconds) return *a.medianSeconds > *b.medianSeconds;
        return std::tie(a.clef, a.written) < std::tie(b.clef, b.written);
    });
}

std::vector<RaceMedian> MediansPerRace(std::span<const StoredNote> notes) {
    std::map<std::int64_t, std::pair<double, std::vector<double>>> byRace;
    for (const StoredNote& s : notes) {
        // An entry already there is left as it is, so a later row can only lower the race's start
        // time.
        auto [it, fresh] = byRace.try_emplace(s.race, s.note.shownUnix, std::vector<double>{});
        if (!fresh) it->second.first = std::min(it->second.first, s.note.shownUnix);
        if (s.note.foundAfter) it->second.second.push_back(*s.note.foundAfter);
    }
    std::vector<RaceMedian> out;
    for (auto& [race, entry] : byRace)
        if (auto m = Median(std::move(entry.second))) out.push_back({race, entry.first, *m});
    return out;
}

}  // namespace KartGame::Stats
