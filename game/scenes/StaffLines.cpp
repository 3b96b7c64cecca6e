#include "game/scenes/StaffLines.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/Transform.h"

namespace game {
namespace {

using KartGame::KartSystems::Staff;

// The staff's steps between its bottom and top lines.
constexpr int kTopLineStep = 8;
// Notes further out than this many steps beyond the lines belong to no staff
// (a hidden notehead waits at height 10): they get no ledger lines.
constexpr int kMaxLedgerSteps = 8;
constexpr std::size_t kMaxLedgers = kMaxLedgerSteps / 2;

// Fills `out` and returns how many.
std::size_t Ledgers(const StaffGeometry& g, float height, std::array<float, kMaxLedgers>& out) {
    if (!(g.step > 0)) return 0;
    const int s = static_cast<int>(std::lround(g.StepOf(height)));
    std::size_t n = 0;
    if (s <= -2 && s >= -kMaxLedgerSteps)
        for (int k = -2; k >= s && n < out.size(); k -= 2) out[n++] = g.HeightOf(static_cast<float>(k));
    if (s >= kTopLineStep + 2 && s <= kTopLineStep + kMaxLedgerSteps)
        for (int k = kTopLineStep + 2; k <= s && n < out.size(); k += 2) out[n++] = g.HeightOf(static_cast<float>(k));
    return n;
}

}  // namespace

StaffGeometry FitStaff(Staff staff) {
    const auto& lists = KartGame::KartSystems::ChromaticListsFor(staff);
    // Naturals, by written note index: C D E F G A B.
    constexpr std::array<int, 7> kNaturals{0, 2, 4, 5, 7, 9, 11};
    std::array<float, 7> heights{};
    for (std::size_t i = 0; i < kNaturals.size(); ++i) heights[i] = lists.sharp[static_cast<std::size_t>(kNaturals[i])];
    // On the bass staff A and B lie below C: sorted by height, the naturals are consecutive steps.
    std::array<float, 7> sorted = heights;
    std::sort(sorted.begin(), sorted.end());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const double x = static_cast<double>(i), y = sorted[i];
        sx += x, sy += y, sxx += x * x, sxy += x * y;
    }
    const double n = static_cast<double>(sorted.size());
    const double step = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    const double base = (sy - step * sx) / n;  // the lowest natural's fitted height
    // The bottom line: the treble's E, the bass's G an octave below the G of its lists.
    const float letter = staff == Staff::Treble ? heights[2] : heights[4];
    const auto at = static_cast<double>(std::find(sorted.begin(), sorted.end(), letter) - sorted.begin());
    const double bottomPosition = staff == Staff::Treble ? at : at - 7;
    return {static_cast<float>(base + step * bottomPosition), static_cast<float>(step)};
}

std::vector<float> StaffNoteView::LedgerHeights(const StaffGeometry& g, float height) {
    std::array<float, kMaxLedgers> buf{};
    const std::size_t n = Ledgers(g, height, buf);
    return {buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(n)};
}

const StaffNoteView::StaffLink* StaffNoteView::ShownStaff() const {
    for (const StaffLink& link : staves)
        if (link.staff && link.staff->position().y < KartGame::KartSystems::kHiddenHeight - 1) return &link;
    return nullptr;
}

void StaffNoteView::LateUpdate() {
    const StaffLink* shown = ShownStaff();
    for (engine::Component* part : noteParts)
        if (part) part->SetEnabled(shown != nullptr);
    const glm::vec3 head = transform().position();
    std::array<float, kMaxLedgers> heights{};
    std::size_t count = 0;
    if (shown) {
        // The staff may stand elsewhere than its layout height: its lines move with it.
        StaffGeometry g = shown->geometry;
        g.bottomLine += shown->staff->position().y - shown->shownHeight;
        count = Ledgers(g, head.y, heights);
        const float h = g.step * headSteps;
        transform().SetLocalScale({h * headAspect, h, h * 0.2f});
        if (signStep > 0)
            for (engine::Transform* sign : signs)
                if (sign) sign->SetLocalScale(glm::vec3(g.step / signStep));
    }
    for (std::size_t i = 0; i < ledgerLines.size(); ++i) {
        engine::Transform* ledger = ledgerLines[i];
        if (!ledger) continue;
        const glm::vec3 p = ledger->position();
        if (i < count)
            ledger->SetPosition({head.x, heights[i], p.z});
        else
            ledger->SetPosition({p.x, KartGame::KartSystems::kHiddenHeight, p.z});
    }
}

}  // namespace game
