#include <gtest/gtest.h>

#include <algorithm>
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

struct ExpectedRow {
    int note;
    std::vector<std::pair<int, int>> ranges;
    std::size_t count;
    int minimum, maximum, centre;
};

// Written out from the note table, counts included, so that a slip in either
// the ranges or the bounds of the code shows up here.
const std::vector<ExpectedRow> kExpected = {
    {1, {{250, 274}, {324, 336}}, 38, 250, 274, 262},
    {2, {{270, 285}, {415, 421}, {347, 353}}, 30, 270, 285, 277},
    {3, {{286, 301}, {215, 226}}, 28, 286, 301, 294},
    {4, {{302, 320}, {230, 239}}, 29, 302, 320, 311},
    {5, {{320, 338}, {243, 255}, {343, 352}}, 42, 320, 338, 330},
    {6, {{340, 358}, {255, 265}, {215, 225}}, 41, 340, 358, 349},
    {7, {{361, 379}, {271, 282}}, 31, 361, 379, 370},
    {8, {{383, 401}, {291, 300}, {245, 254}}, 39, 383, 401, 392},
    {9, {{406, 424}, {310, 319}}, 29, 406, 424, 415},
    {10, {{220, 227}, {425, 440}, {234, 239}, {327, 333}}, 37, 425, 454, 440},
    {11, {{223, 242}, {285, 295}, {349, 354}}, 37, 223, 242, 233},
    {12, {{240, 251}, {310, 316}}, 19, 240, 251, 247},
};

TEST(NoteCatalogueTest, EveryRowMatchesTheNoteTable) {
    ASSERT_EQ(Catalogue().size(), 12u);
    for (const ExpectedRow& e : kExpected) {
        SCOPED_TRACE("note " + std::to_string(e.note));
        const CatalogueRow& row = CatalogueRowFor(e.note);
        EXPECT_EQ(row.note, e.note);
        AcceptedSet expected;
        for (auto [lo, hi] : e.ranges)
            for (int v = lo; v <= hi; ++v) expected.push_back(static_cast<float>(v));
        AcceptedSet built = BuildSet(row.ranges);
        EXPECT_EQ(built, expected);  // same entries in the same order
        EXPECT_EQ(built.size(), e.count);
        EXPECT_EQ(row.minimumvalue, e.minimum);
        EXPECT_EQ(row.maximumvalue, e.maximum);
        EXPECT_EQ(row.intunevalue, e.centre);
        // The bounds are the own band's ends. A's band is 425-440 behind the
        // 220-227 that the tuner doubles, so its top is 2 x 227.
        if (e.note == 10) {
            EXPECT_EQ(row.minimumvalue, e.ranges[1].first);
            EXPECT_EQ(row.maximumvalue, 2 * e.ranges[0].second);
        } else {
            EXPECT_EQ(row.minimumvalue, e.ranges.front().first);
            EXPECT_EQ(row.maximumvalue, e.ranges.front().second);
        }
        EXPECT_GE(row.intunevalue, row.minimumvalue);
        EXPECT_LE(row.intunevalue, row.maximumvalue);
    }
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
