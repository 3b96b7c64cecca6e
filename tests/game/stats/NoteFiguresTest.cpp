// The figures a teacher reads, worked out by hand from a few notes.
#include <gtest/gtest.h>

#include "game/stats/NoteFigures.h"

namespace KartGame::Stats {
namespace {

StoredNote Note(std::int64_t race, std::string written, std::string clef, std::optional<double> found, double at = 0) {
    StoredNote s;
    s.race = race;
    s.note.written = std::move(written);
    s.note.clef = std::move(clef);
    s.note.foundAfter = found;
    s.note.shownUnix = at;
    return s;
}

TEST(NoteFigures, MedianOfOddAndEvenCountsAndOfNothing) {
    EXPECT_EQ(Median({3.0, 1.0, 2.0}), 2.0);
    EXPECT_EQ(Median({4.0, 1.0, 2.0, 3.0}), 2.5);
    EXPECT_FALSE(Median({}).has_value());
}

TEST(NoteFigures, PerNoteAndStaffInPitchOrderThenSlowestFirst) {
    const std::vector<StoredNote> notes = {
        Note(1, "E4", "treble", 2.0), Note(1, "C4", "treble", 0.5), Note(1, "E4", "treble", std::nullopt),
        Note(1, "E4", "treble", 3.0), Note(2, "Bb3", "treble", 0.4), Note(2, "G3", "bass", std::nullopt),
        Note(2, "C4", "treble", 0.7), Note(2, "F#4", "treble", 1.0),
    };
    std::vector<NoteFigure> f = FiguresOf(notes);
    // Bass first (alphabetical staff), then treble from low to high: Bb3 below C4 below E4 below F#4.
    ASSERT_EQ(f.size(), 5u);
    const char* order[] = {"G3", "Bb3", "C4", "E4", "F#4"};
    for (std::size_t i = 0; i < f.size(); ++i) EXPECT_EQ(f[i].written, order[i]);
    EXPECT_EQ(f[3].shown, 3);
    EXPECT_EQ(f[3].found, 2);
    EXPECT_EQ(f[3].medianSeconds, 2.5);  // of 2.0 and 3.0; the miss has no time
    EXPECT_NEAR(f[3].shareFound(), 2.0 / 3.0, 1e-12);
    EXPECT_EQ(f[2].medianSeconds, 0.6);

    SortSlowestFirst(f);
    // Never found first, then by median.
    const char* slowest[] = {"G3", "E4", "F#4", "C4", "Bb3"};
    for (std::size_t i = 0; i < f.size(); ++i) EXPECT_EQ(f[i].written, slowest[i]);
}

TEST(NoteFigures, MedianPerRaceInRaceOrderWithoutRacesThatFoundNothing) {
    const std::vector<StoredNote> notes = {
        Note(2, "C4", "treble", 1.0, 200), Note(1, "C4", "treble", 3.0, 100), Note(2, "D4", "treble", 2.0, 190),
        Note(3, "D4", "treble", std::nullopt, 300), Note(1, "E4", "treble", 1.0, 90),
    };
    const auto m = MediansPerRace(notes);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].race, 1);
    EXPECT_EQ(m[0].medianSeconds, 2.0);
    EXPECT_EQ(m[0].startedUnix, 90);
    EXPECT_EQ(m[1].race, 2);
    EXPECT_EQ(m[1].medianSeconds, 1.5);
    EXPECT_EQ(m[1].startedUnix, 190);
}

}  // namespace
}  // namespace KartGame::Stats
