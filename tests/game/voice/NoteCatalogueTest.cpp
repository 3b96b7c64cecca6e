#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "game/voice/NoteCatalogue.h"

using namespace KartGame::KartSystems;

namespace {

// Every whole hertz of "lo-hi" ranges, in order, as the test writes them out.
AcceptedSet Hz(std::initializer_list<std::pair<int, int>> ranges, int offset = 0) {
    AcceptedSet out;
    for (auto [lo, hi] : ranges)
        for (int v = lo; v <= hi; ++v) out.push_back(static_cast<float>(v + offset));
    return out;
}

bool Holds(const AcceptedSet& set, int hz) {
    return std::find(set.begin(), set.end(), static_cast<float>(hz)) != set.end();
}

// Worked out by hand, not read from the catalogue: the equal-tempered pitch of
// note n (1 = C ... 12 = B) in the octave of A4 = 440 Hz, and the pitch check's
// road to a whole number: octaves folded into 220-440 Hz, rounded half to even.
double EqualTempered(int note) { return 440.0 * std::pow(2.0, (note - 10) / 12.0); }
int FoldedWhole(double hz) {
    while (hz > 440) hz /= 2;
    while (hz < 220) hz *= 2;
    return static_cast<int>(std::nearbyint(hz));
}

TEST(NoteCatalogueTest, EveryRowIsCentredOnItsNoteAndAcceptsItsWholeInTuneBand) {
    ASSERT_EQ(Catalogue().size(), 12u);
    for (int note = 1; note <= 12; ++note) {
        SCOPED_TRACE("note " + std::to_string(note));
        const CatalogueRow& row = CatalogueRowFor(note);
        EXPECT_EQ(row.note, note);
        // The tuner's centre is the note itself (A#4 466.16 Hz folds to 233).
        const double own = EqualTempered(note);
        EXPECT_EQ(row.intunevalue, std::lround(own > 440 ? own / 2 : own));
        EXPECT_GE(row.intunevalue, row.minimumvalue);
        EXPECT_LE(row.intunevalue, row.maximumvalue);
        // The bounds are the own band's ends. A's band is 425-440 behind the
        // 220-227 that the tuner doubles, so its top is twice 227.
        const auto ranges = row.ranges;
        if (note == 10) {
            EXPECT_EQ(row.minimumvalue, ranges[1].low);
            EXPECT_EQ(row.maximumvalue, 2 * ranges[0].high);
        } else {
            EXPECT_EQ(row.minimumvalue, ranges.front().low);
            EXPECT_EQ(row.maximumvalue, ranges.front().high);
        }
        // Whatever the tuner calls in tune (the centre +- 3 Hz) drives the kart,
        // after folding: for A, 441-443 Hz arrive halved as 220-222.
        for (int hz = row.intunevalue - 3; hz <= row.intunevalue + 3; ++hz)
            EXPECT_TRUE(Accepts(note, FoldedWhole(hz))) << hz << " Hz";
    }
}

// Pitches a singer or an instrument really produces, each with the note that
// must accept it; the fold and the rounding are done by hand in the table.
TEST(NoteCatalogueTest, PitchesWithAMusicalMeaningAreAcceptedByTheirNotes) {
    struct Case {
        const char* what;
        double hz;
        int folded;  // by hand: octaves into 220-440, rounded half to even
        std::vector<int> notes;
    };
    const Case cases[] = {
        {"A4", 440.0, 440, {10}},
        {"A4 one hertz sharp: halved to 220.5, rounded to even", 441.0, 220, {10}},
        {"middle C", 261.63, 262, {1}},
        {"C5, one octave up", 523.25, 262, {1}},
        {"C3, one octave down", 130.81, 262, {1}},
        {"C2, two octaves down", 65.41, 262, {1}},
        {"B3", 246.94, 247, {12}},
        {"A#4", 466.16, 233, {11}},
        {"G4", 392.00, 392, {8}},
        {"the fifth harmonic of middle C (E6): 1308.1 Hz / 4", 5 * 261.63, 327, {1, 5}},
        {"the third harmonic of D4 (A5): 881.0 Hz / 4", 3 * 293.66, 220, {3, 10}},
        {"the third harmonic of G4 (D6): 1176 Hz / 4", 3 * 392.00, 294, {3, 8}},
        {"the third harmonic of E4 (B5): 988.9 Hz / 4", 3 * 329.63, 247, {5, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(FoldedWhole(c.hz), c.folded);
        for (int note : c.notes) EXPECT_TRUE(Accepts(note, c.folded)) << SharpName(note);
    }
    // And middle C is no neighbour's: not C#, D, B or A#.
    for (int neighbour : {2, 3, 11, 12}) EXPECT_FALSE(Accepts(neighbour, 262)) << SharpName(neighbour);
}

TEST(NoteCatalogueTest, NeighbouringBandsShareTheListedValues) {
    struct Overlap {
        int a, b, lo, hi;
    };
    for (Overlap o : {Overlap{1, 2, 270, 274}, Overlap{4, 5, 320, 320}, Overlap{11, 12, 240, 242},
                      Overlap{10, 11, 223, 227}}) {
        for (int hz = o.lo; hz <= o.hi; ++hz) {
            EXPECT_TRUE(Accepts(o.a, hz)) << o.a << " " << hz;
            EXPECT_TRUE(Accepts(o.b, hz)) << o.b << " " << hz;
        }
    }
    // C's further range lies inside E's own band.
    for (int hz = 324; hz <= 336; ++hz) EXPECT_TRUE(Accepts(5, hz) && Accepts(1, hz)) << hz;
    // 274 counts for whichever of C and C# is on screen.
    EXPECT_TRUE(Holds(SelectForward(1, LogNames::Sharp, 0).forwardvalues, 274));
    EXPECT_TRUE(Holds(SelectForward(2, LogNames::Sharp, 0).forwardvalues, 274));
}

TEST(NoteCatalogueTest, SteeringFormsOfTheFourNarrowedNotes) {
    EXPECT_EQ(BuildSet(RangesOf(5, SetForm::Steering)), Hz({{320, 338}, {246, 255}}));
    EXPECT_EQ(BuildSet(RangesOf(6, SetForm::Steering)), Hz({{340, 358}, {255, 265}}));
    EXPECT_EQ(BuildSet(RangesOf(2, SetForm::Steering)), Hz({{270, 289}, {415, 421}, {347, 353}}));
    EXPECT_EQ(BuildSet(RangesOf(9, SetForm::Steering)), Hz({{406, 424}, {305, 319}}));
    const std::size_t counts[] = {34, 29, 30, 34};
    const int notes[] = {2, 5, 6, 9};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(BuildSet(RangesOf(notes[i], SetForm::Steering)).size(), counts[i]);
    for (int note = 1; note <= 12; ++note) {
        EXPECT_EQ(HasSteeringForm(note), note == 2 || note == 5 || note == 6 || note == 9) << note;
        if (!HasSteeringForm(note)) {
            EXPECT_EQ(BuildSet(RangesOf(note, SetForm::Steering)), BuildSet(CatalogueRowFor(note).ranges));
        }
    }
}

TEST(NoteCatalogueTest, TranspositionForEveryWrittenNoteAndEverySemitone) {
    for (int k = 0; k < 12; ++k) {
        for (int j = 0; j < 12; ++j) {
            Transposition t = Transpose(k, j);
            ASSERT_TRUE(t.note().has_value()) << k << " " << j;
            EXPECT_EQ(*t.note(), (k + j) % 12 + 1) << k << " " << j;  // raised j semitones, octave-wrapped
            EXPECT_EQ(t.wrapped, k + j >= 12) << k << " " << j;
        }
    }
    // Named cases: written A up a fourth is D after one wrap; B up one is C; B up 11 is A#.
    EXPECT_EQ(Transpose(9, 5).n, 3);
    EXPECT_TRUE(Transpose(9, 5).wrapped);
    EXPECT_EQ(Transpose(11, 1).n, 1);
    EXPECT_EQ(Transpose(11, 11).n, 11);
    EXPECT_EQ(Transpose(0, 10).n, 11);
    EXPECT_FALSE(Transpose(0, 10).wrapped);
}

TEST(NoteCatalogueTest, TranspositionOutsideTheDropdownGivesNoNote) {
    // Only one wrap is ever made, so a transposition past the octave lands outside 1..12.
    EXPECT_FALSE(Transpose(11, 13).note().has_value());  // 25 -> 13
    EXPECT_TRUE(Transpose(11, 13).wrapped);
    EXPECT_FALSE(Transpose(0, -1).note().has_value());  // 0
    EXPECT_FALSE(Transpose(0, -1).wrapped);
    EXPECT_EQ(Transpose(0, -1).n, 0);
}

TEST(NoteCatalogueTest, ForwardSelectionOfWrittenCAtConcertPitch) {
    ForwardSelection s = SelectForward(Transpose(0, 0).n, LogNames::Natural, 0);
    EXPECT_EQ(s.forwardvalues, Hz({{250, 274}, {324, 336}}));
    EXPECT_EQ(s.forwardvalues.size(), 38u);
    EXPECT_EQ(s.minimumvalue, 250);
    EXPECT_EQ(s.maximumvalue, 274);
    EXPECT_EQ(s.intunevalue, 262);
    EXPECT_EQ(s.logLine, "Forward values set for C");
}

TEST(NoteCatalogueTest, TuningShiftMovesTheSetButNeverTheTunerValues) {
    ForwardSelection a = SelectForward(10, LogNames::Sharp, -2);
    EXPECT_EQ(a.forwardvalues, Hz({{218, 225}, {423, 438}, {232, 237}, {325, 331}}));
    EXPECT_EQ(a.minimumvalue, 425);
    EXPECT_EQ(a.maximumvalue, 454);
    EXPECT_EQ(a.intunevalue, 440);
    ForwardSelection c = SelectForward(1, LogNames::Sharp, 2);
    EXPECT_EQ(c.forwardvalues, Hz({{252, 276}, {326, 338}}));
    EXPECT_EQ(c.intunevalue, 262);
    // Zero offset: exactly the table's whole numbers.
    for (float v : SelectForward(7, LogNames::Sharp, 0).forwardvalues) EXPECT_EQ(v, static_cast<float>(static_cast<int>(v)));
}

TEST(NoteCatalogueTest, EachSelectionIsAFreshListWithNothingOfThePreviousNote) {
    AcceptedSet f = SelectForward(6, LogNames::Natural, 0).forwardvalues;
    AcceptedSet e = SelectForward(5, LogNames::Natural, 0).forwardvalues;
    EXPECT_TRUE(Holds(f, 215));
    EXPECT_FALSE(Holds(e, 215));
    EXPECT_EQ(e.size(), 42u);
}

TEST(NoteCatalogueTest, LogNameTablesDecideWhichNotesAreNamed) {
    // Which note numbers each table names at all.
    const std::set<int> natural = {1, 3, 5, 6, 8};
    const std::set<int> flat = {1, 3, 4, 5, 6, 8, 11};
    for (int note = 1; note <= 12; ++note) {
        EXPECT_EQ(ForwardLogLine(LogNames::Natural, note).has_value(), natural.count(note) == 1) << note;
        EXPECT_EQ(ForwardLogLine(LogNames::Flat, note).has_value(), flat.count(note) == 1) << note;
        ASSERT_TRUE(ForwardLogLine(LogNames::Sharp, note).has_value()) << note;
        EXPECT_EQ(*ForwardLogLine(LogNames::Sharp, note), "Forward values set for " + std::string(SharpName(note)));
        // Where two tables both name a note they name it alike, except the flat spellings.
        if (natural.count(note)) {
            EXPECT_EQ(ForwardLogLine(LogNames::Natural, note), ForwardLogLine(LogNames::Sharp, note));
        }
    }
    EXPECT_EQ(ForwardLogLine(LogNames::Flat, 4), "Forward values set for Eb");
    EXPECT_EQ(ForwardLogLine(LogNames::Flat, 11), "Forward values set for Bb");
    EXPECT_EQ(ForwardLogLine(LogNames::Sharp, 4), "Forward values set for D#");
    EXPECT_EQ(ForwardLogLine(LogNames::Sharp, 11), "Forward values set for A#");
    // Written C up ten semitones: A# in each table's spelling, or nothing.
    int n = Transpose(0, 10).n;
    EXPECT_EQ(SelectForward(n, LogNames::Sharp, 0).logLine, "Forward values set for A#");
    EXPECT_EQ(SelectForward(n, LogNames::Flat, 0).logLine, "Forward values set for Bb");
    EXPECT_FALSE(SelectForward(n, LogNames::Natural, 0).logLine.has_value());
}

TEST(NoteCatalogueTest, SteeringTableIsTwoSemitonesEachWay) {
    for (int n = 1; n <= 12; ++n) {
        const SteeringRow& row = SteeringRowFor(n);
        EXPECT_EQ(row.forward.note, n);
        EXPECT_EQ(row.left.note, (n - 1 + 2) % 12 + 1) << n;
        EXPECT_EQ(row.right.note, (n - 1 + 10) % 12 + 1) << n;
        // E and F always narrowed; C# and G# only where they are the right set.
        for (const SetRef* ref : {&row.forward, &row.left, &row.right}) {
            bool narrowed = ref->note == 5 || ref->note == 6 || (ref == &row.right && (ref->note == 2 || ref->note == 9));
            EXPECT_EQ(ref->form == SetForm::Steering, narrowed) << n << " " << ref->note;
        }
    }
}

TEST(NoteCatalogueTest, SteeringSelectionsForConcertPitchAndTwoTranspositions) {
    // J = 0: the written F sounds as F.
    SteeringSelection s0 = SelectSteering(Transpose(5, 0).n, LogNames::Natural, 0);
    EXPECT_EQ(s0.forwardvalues, Hz({{340, 358}, {255, 265}}));
    EXPECT_EQ(s0.forwardvalues.size(), 30u);
    EXPECT_EQ(s0.leftvalues, BuildSet(CatalogueRowFor(8).ranges));
    EXPECT_EQ(s0.rightvalues, BuildSet(CatalogueRowFor(4).ranges));
    EXPECT_EQ(s0.logLine, "Forward values set for F");
    EXPECT_TRUE(Holds(s0.leftvalues, 392));
    // J = 1: F#, left G#, right E narrowed; F# has no natural name.
    SteeringSelection s1 = SelectSteering(Transpose(5, 1).n, LogNames::Natural, 0);
    EXPECT_EQ(s1.forwardvalues, BuildSet(CatalogueRowFor(7).ranges));
    EXPECT_EQ(s1.leftvalues, BuildSet(CatalogueRowFor(9).ranges));
    EXPECT_EQ(s1.rightvalues, Hz({{320, 338}, {246, 255}}));
    EXPECT_FALSE(s1.logLine.has_value());
    // J = 7: wraps to C, left D, right A#; 290 lies in both the left and the right set.
    SteeringSelection s7 = SelectSteering(Transpose(5, 7).n, LogNames::Natural, 0);
    EXPECT_EQ(s7.forwardvalues, BuildSet(CatalogueRowFor(1).ranges));
    EXPECT_EQ(s7.leftvalues, BuildSet(CatalogueRowFor(3).ranges));
    EXPECT_EQ(s7.rightvalues, BuildSet(CatalogueRowFor(11).ranges));
    EXPECT_EQ(s7.logLine, "Forward values set for C");
    EXPECT_TRUE(Holds(s7.leftvalues, 290) && Holds(s7.rightvalues, 290));
}

TEST(NoteCatalogueTest, SteeringSelectionShiftsAllThreeSets) {
    SteeringSelection plain = SelectSteering(6, LogNames::Natural, 0);
    SteeringSelection low = SelectSteering(6, LogNames::Natural, -1);
    auto lowered = [](AcceptedSet s) {
        for (float& v : s) v -= 1.0f;
        return s;
    };
    EXPECT_EQ(low.forwardvalues, lowered(plain.forwardvalues));
    EXPECT_EQ(low.leftvalues, lowered(plain.leftvalues));
    EXPECT_EQ(low.rightvalues, lowered(plain.rightvalues));
    // n = 4: the right set is C# narrowed, n = 11: G# narrowed.
    EXPECT_EQ(SelectSteering(4, LogNames::Natural, 0).rightvalues, Hz({{270, 289}, {415, 421}, {347, 353}}));
    EXPECT_EQ(SelectSteering(11, LogNames::Natural, 0).rightvalues, Hz({{406, 424}, {305, 319}}));
    EXPECT_EQ(SelectSteering(2, LogNames::Natural, 0).forwardvalues, BuildSet(CatalogueRowFor(2).ranges));
}

TEST(NoteCatalogueTest, AcceptingNoteNamesForAnalysis) {
    // 272 lies in C's and C#'s own bands and in F#'s further range 271-282.
    EXPECT_EQ(AcceptingNoteNames(272), "C/C#/F#");
    EXPECT_EQ(AcceptingNoteNames(262), "C/F");
    EXPECT_EQ(AcceptingNoteNames(440), "A");
    EXPECT_EQ(AcceptingNoteNames(360), "");
    EXPECT_EQ(AcceptingNoteNames(100), "");
    EXPECT_EQ(AcceptingNoteNames(0), "");
    // At a 442 Hz reference every set sits 2 Hz higher.
    EXPECT_EQ(AcceptingNoteNames(274, 2), "C/C#/F#");
    EXPECT_EQ(AcceptingNoteNames(442, 2), "A");
    EXPECT_EQ(AcceptingNoteNames(441, 0), "");
}

}  // namespace
