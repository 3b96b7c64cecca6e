/*
 * Turns the history of shown notes into a weighted pool for the drill. WeakNotePool keeps the
 * showings on one clef, has WrittenNoteOf turn each name into a pitch index and a flat flag,
 * gathers recent costs per pair and converts their mean into tickets.
 */
#include "game/stats/WeakNotes.h"

#include <cmath>
#include <deque>
#include <map>

namespace KartGame::Stats {

std::optional<KartSystems::WeightedNote> WrittenNoteOf(const std::string& name) {
    static constexpr int kLetter[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.empty() || name[0] < 'A' || name[0] > 'G') return std::nullopt;
    KartSystems::WeightedNote n;
    n.written = kLetter[name[0] - 'A'];
    std::size_t i = 1;
    // The index wraps within twelve both ways: B# is (11 + 1) % 12 = 0 and Cb is (0 + 11) % 12 =
    // 11. Adding 11 steps down without a negative remainder.
    if (i < name.size() && name[i] == '#') {
        n.written = (n.written + 1) % 12;
        ++i;
    } else if (i < name.size() && name[i] == 'b') {
        n.written = (n.written + 11) % 12;
        n.flat = true;
        ++i;
    }
    // The octave follows; the staff has one place for each spelling.
    if (i >= name.size() || name[i] < '0' || name[i] > '9') return std::nullopt;
    return n;
}

std::vector<KartSystems::WeightedNote> WeakNotePool(std::span<const NoteShowing> history, KartSystems::Staff staff,
                                                    double missSeconds) {
    const char* clef = staff == KartSystems::Staff::Bass ? "bass" : "treble";
    // Keyed by (written index, flat): pitch order, one entry per place on the staff.
    std::map<std::pair<int, bool>, std::deque<double>> recent;
    for (const NoteShowing& n : history) {
        if (n.clef != clef) continue;
        const auto note = WrittenNoteOf(n.written);
        if (!note) continue;
        auto& costs = recent[{note->written, note->flat}];
        costs.push_back(n.foundAfter ? std::min(*n.foundAfter, missSeconds) : missSeconds);
        if (costs.size() > static_cast<std::size_t>(kRecentShowings)) costs.pop_front();
    }
    std::vector<KartSystems::WeightedNote> pool;
    for (const auto& [key, costs] : recent) {
        double sum = 0;
        for (double c : costs) sum += c;
        // An entry exists only once a cost was pushed, so the division never meets zero. Costs of
        // 0.5 and 3.5 average 2.0, weigh 2.25 and give 225 tickets.
        const double weight = kWeightFloorSeconds + sum / static_cast<double>(costs.size());
        pool.push_back({key.first, key.second, static_cast<int>(std::lround(weight * kTicketsPerSecond))});
    }
    return pool;
}

}  // namespace KartGame::Stats
