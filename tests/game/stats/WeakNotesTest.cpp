// The weak-notes level: the weights worked out by hand, the draw by ticket,
// and the drill writing each weighted note where a player reads the same
// name back (so the statistics' names and the drill's places agree).
#include <gtest/gtest.h>

#include <map>

#include "engine/ui/Controls.h"
#include "game/stats/WeakNotes.h"
#include "game/voice/StaffReader.h"
#include "tests/support/SceneFixture.h"

namespace KartGame::Stats {
namespace {

using KartSystems::WeightedNote;

// Sets just the name, the staff and the answer time; the other fields keep their defaults, and the
// weights expected below do not depend on them.
NoteShowing Met(std::string written, std::optional<double> found, std::string clef = "treble") {
    NoteShowing n;
    n.written = std::move(written);
    n.clef = std::move(clef);
    n.foundAfter = found;
    return n;
}

TEST(WeakNotes, EachNoteWeighsItsRecentMeanCostPlusTheFloorAMissCostingThePeriod) {
    std::vector<NoteShowing> history = {Met("E4", 2.0), Met("E4", std::nullopt), Met("C4", 0.5), Met("F#4", 1.0),
                                        Met("Gb4", 0.3), Met("G3", 9.0, "bass"), Met("C4", 0.7)};
    // The 3.5 is the period in seconds, which is also the cost of a miss.
    const auto pool = WeakNotePool(history, KartSystems::Staff::Treble, 3.5);
    // C (0.5, 0.7): 0.25 + 0.6; E (2.0, miss 3.5): 0.25 + 2.75; F# and Gb are two places on the staff.
    const std::vector<WeightedNote> expected = {{0, false, 85}, {4, false, 300}, {6, false, 125}, {6, true, 55}};
    // Weights are hundredths of a second: E costs (2.0 + 3.5) / 2 = 2.75, plus the floor of 0.25
    // makes 3.00, so 300. The pool is ordered by place, with the sharp before the flat, and the
    // bass note is left out.
    EXPECT_EQ(pool, expected);
    // The bass staff's G3 took 9 s: a found note costs at most a miss.
    EXPECT_EQ(WeakNotePool(history, KartSystems::Staff::Bass, 3.5), (std::vector<WeightedNote>{{7, false, 375}}));
    // No history gives no pool, and the drill then falls back to the white notes, as a test
    // further down shows.
    EXPECT_TRUE(WeakNotePool({}, KartSystems::Staff::Treble, 3.5).empty());
}

TEST(WeakNotes, OnlyTheLastTenShowingsCountSoALearntNoteLosesItsWeight) {
    std::vector<NoteShowing> history;
    for (int i = 0; i < 20; ++i) history.push_back(Met("A4", std::nullopt));
    for (int i = 0; i < 10; ++i) history.push_back(Met("A4", 0.25));
    // Ten finds at 0.25 s plus the floor make 0.50, so 50. If all thirty showings counted, the
    // mean would be about 2.42 and the weight about 267.
    EXPECT_EQ(WeakNotePool(history, KartSystems::Staff::Treble, 3.5), (std::vector<WeightedNote>{{9, false, 50}}));
}

TEST(WeakNotes, WrittenNamesMapToTheirPlaceOnTheStaff) {
    // The octave is dropped and places wrap round at twelve: Cb is one below 0 and becomes 11, B#
    // is one above 11 and becomes 0. Only a flat sets the flag, so B# has it false. An unknown
    // letter or a name without its octave gives nothing.
    const std::pair<const char*, std::optional<WeightedNote>> cases[] = {
        {"C4", WeightedNote{0, false, 1}}, {"F#4", WeightedNote{6, false, 1}}, {"Bb2", WeightedNote{10, true, 1}},
        {"Cb4", WeightedNote{11, true, 1}}, {"B#3", WeightedNote{0, false, 1}}, {"H4", std::nullopt},
        {"E", std::nullopt},              {"", std::nullopt},                  {"E#", std::nullopt},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(WrittenNoteOf(name), expected) << name;
}

// Runs the drill against a staff made of bare transforms. Draw moves the objects as the drill
// asks, and ReadStaff then works out the note from where they stand, so a test compares what was
// asked for with what a player would read.
class WeakNoteDrillTest : public testing_support::SceneFixture {
protected:
    engine::Dropdown transposition;
    // Shared with the engine's random source, so a pushed number is what the drill draws next.
    std::shared_ptr<engine::ScriptedRandom> draws = std::make_shared<engine::ScriptedRandom>();
    engine::Transform *notehead = nullptr, *sharpsign = nullptr, *flatsign = nullptr, *treble = nullptr,
                      *bass = nullptr;
    KartSystems::StaffObjects staff;

    void SetUp() override {
        // One option for each of the twelve transpositions, so that values 0 to 11 can all be
        // selected.
        for (int j = 0; j < 12; ++j) transposition.options.push_back(std::to_string(j));
        Load([this](engine::Scene& s) {
            auto make = [&s](const char* name, float height) {
                engine::Transform& t = s.CreateObject(name).transform();
                t.SetPosition({0.5f, height, -3000});
                return &t;
            };
            notehead = make("notehead", KartSystems::kHiddenHeight);
            sharpsign = make("sharpsign", KartSystems::kHiddenHeight);
            flatsign = make("flatsign", KartSystems::kHiddenHeight);
            // Only the treble clef starts in view; a test for the bass has to move both clefs.
            treble = make("trebleclef", KartSystems::kTrebleStaffShownHeight);
            bass = make("bassclef", KartSystems::kHiddenHeight);
        });
        // Has to come after Load, whose callback sets these pointers.
        staff = {notehead, sharpsign, flatsign, treble, bass, nullptr, nullptr, &transposition};
    }

    // Also sets the dropdown, which the reader uses through `staff`. If the drill and the reader
    // had different transpositions, the sounding note would not match.
    KartSystems::DrillInputs Inputs(int clef, int j) {
        KartSystems::DrillInputs in;
        in.level = KartSystems::kWeakNotesLevel;
        in.clef = clef;
        in.transposition = j;
        transposition.SetValue(j);
        in.notehead = in.sharpsign = in.flatsign = true;
        return in;
    }
    std::optional<KartSystems::DrillChange> Draw(const KartSystems::DrillInputs& in, std::span<const WeightedNote> pool,
                                                 int ticket) {
        // The ticket is queued before the drill runs.
        draws->Push(ticket);
        engine.random().UseScript(draws);
        auto change = KartSystems::RunWeakNoteDrill(in, pool, engine.random());
        // A ticket left unused would be handed to the next draw and spoil it.
        EXPECT_EQ(draws->remaining(), 0u);
        if (change) KartSystems::ApplyStaffMoves(change->moves, {notehead, sharpsign, flatsign});
        return change;
    }
};

TEST_F(WeakNoteDrillTest, EveryPlaceOnBothStavesIsWrittenWhereItsNameIsReadBack) {
    for (int clef = 0; clef < 2; ++clef) {
        // The clef in view decides which staff is read, so one is shown and the other hidden each
        // time.
        KartSystems::MoveToHeight(*treble, clef == 0 ? KartSystems::kTrebleStaffShownHeight : KartSystems::kHiddenHeight);
        KartSystems::MoveToHeight(*bass, clef == 1 ? KartSystems::kBassStaffShownHeight : KartSystems::kHiddenHeight);
        for (int j : {0, 5, 11}) {
            for (int written = 0; written < 12; ++written) {
                for (bool flat : {false, true}) {
                    // With a single note of weight 1, ticket 0 is the only one and has to pick it.
                    const WeightedNote note{written, flat, 1};
                    ASSERT_TRUE(Draw(Inputs(clef, j), std::span(&note, 1), 0));
                    const KartSystems::StaffReading r = KartSystems::ReadStaff(staff);
                    ASSERT_EQ(r.kind, KartSystems::StaffReading::Kind::Note);
                    auto back = WrittenNoteOf(r.written.Name());
                    ASSERT_TRUE(back) << r.written.Name();
                    // Only these five places can be written as a flat. A white one asked for as a
                    // flat, such as E with `flat` true, reads back with the flag false.
                    const bool black = written == 1 || written == 3 || written == 6 || written == 8 || written == 10;
                    EXPECT_EQ(back->written, written) << r.written.Name();
                    EXPECT_EQ(back->flat, flat && black) << r.written.Name();
                    // Note numbers run from 1 to 12: place 10 moved by 5 is 15, which wraps to 3
                    // and gives number 4.
                    EXPECT_EQ(KartSystems::NoteNumberOf(r.forward), (written + j) % 12 + 1);
                }
            }
        }
    }
}

TEST_F(WeakNoteDrillTest, ATicketPicksItsNoteAndAnEmptyPoolIsTheWhiteNotes) {
    const std::vector<WeightedNote> pool = {{4, false, 300}, {0, false, 100}};
    // Tickets 0 to 299 belong to E and 300 to 399 to C, in the order of the pool and not of pitch.
    // The cases are the first and last ticket of each share.
    const std::pair<int, const char*> cases[] = {{0, "E4"}, {299, "E4"}, {300, "C4"}, {399, "C4"}};
    for (const auto& [ticket, name] : cases) {
        ASSERT_TRUE(Draw(Inputs(0, 0), pool, ticket));
        EXPECT_EQ(KartSystems::ReadStaff(staff).written.Name(), name) << ticket;
    }
    const char* white[] = {"C4", "D4", "E4", "F4", "G4", "A4", "B4"};
    // Each white note has one ticket, 0 to 6 going up from C.
    for (int ticket = 0; ticket < 7; ++ticket) {
        ASSERT_TRUE(Draw(Inputs(0, 0), {}, ticket));
        EXPECT_EQ(KartSystems::ReadStaff(staff).written.Name(), white[ticket]);
    }
    // Off its level it draws nothing.
    KartSystems::DrillInputs other = Inputs(0, 0);
    other.level = 2;
    // Called directly, because Draw would queue a ticket and then complain that it was not used.
    EXPECT_FALSE(KartSystems::RunWeakNoteDrill(other, pool, engine.random()));
}

}  // namespace
}  // namespace KartGame::Stats
