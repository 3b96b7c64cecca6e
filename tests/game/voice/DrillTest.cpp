// The drills against a real staff (scene objects moved by world height) and
// real controls, with every random draw chosen by the test.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Controls.h"
#include "game/voice/NoteDrills.h"
#include "tests/support/SceneFixture.h"

using namespace KartGame::KartSystems;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The expected set is built from the catalogue row itself, so a failed comparison points to a
// wrong note, form or offset, not to a mistyped list of hertz.
AcceptedSet CatalogueSet(int note, int offset = 0) { return BuildSet(CatalogueRowFor(note).ranges, offset); }

// Sets hold floats, so the whole hertz is converted before the search; whole numbers of this size
// are exact in a float, which makes plain equality enough.
bool Holds(const AcceptedSet& set, int hz) {
    return std::find(set.begin(), set.end(), static_cast<float>(hz)) != set.end();
}

// Where the scene puts the staff objects before any drill runs: distinct
// horizontal places, so that a move that touched x or z shows.
const glm::vec3 kHeadStart{1.5f, 7.0f, -2.0f};
// The starting heights differ too: 7, 6 and 5 lie above the 2.14 to 3.25 that the tables expect
// for written notes, so an object left in place cannot pass for one put on a note.
const glm::vec3 kSharpStart{1.2f, 6.0f, -2.5f};
const glm::vec3 kFlatStart{1.1f, 5.0f, -3.0f};

// Plays the part of the voice component around the drills: Inputs takes a snapshot of the
// controls, a drill turns it into an optional DrillChange, and Apply writes that change into the
// fields below. The fields keep their values between ticks, so a test can plant a value and see
// whether a drill left it alone.
class DrillTest : public testing_support::SceneFixture {
protected:
    engine::Dropdown levelselector, clefdropdown, dropdown;
    std::array<engine::Toggle, kNoteCount> toggles;
    // Empty at the start, which the staff table relies on when it expects the two steering sets to
    // be empty still.
    AcceptedSet forwardvalues, leftvalues, rightvalues;
    int minimumvalue = 0, maximumvalue = 0, intunevalue = 0;
    // Null until SetUp has created the scene. The drills are told only whether the links exist;
    // Apply does the moving.
    engine::Transform* notehead = nullptr;
    engine::Transform* sharpsign = nullptr;
    engine::Transform* flatsign = nullptr;
    // Shared with the engine's random service, so values pushed in the middle of a test are there
    // for the next tick.
    std::shared_ptr<engine::ScriptedRandom> draws = std::make_shared<engine::ScriptedRandom>();
    // What the scene links and the player set, beside the controls.
    bool levelLinked = true;
    // When false, Inputs reports the notehead as unlinked and Apply passes null in its place.
    bool noteheadLinked = true;
    int tuningnumber = 0;

    void SetUp() override {
        // Level 7 and the third clef are there for the odd cases: level 7 runs no drill, and clef
        // 2 is read as treble.
        levelselector.options = {"0", "1", "2", "3", "4", "5", "6", "7"};
        clefdropdown.options = {"treble", "bass", "other"};
        for (int j = 0; j < 12; ++j) dropdown.options.push_back(std::to_string(j));
        Load([this](engine::Scene& s) {
            notehead = &s.CreateObject("notehead").transform();
            sharpsign = &s.CreateObject("sharpsign").transform();
            flatsign = &s.CreateObject("flatsign").transform();
            notehead->SetPosition(kHeadStart);
            sharpsign->SetPosition(kSharpStart);
            flatsign->SetPosition(kFlatStart);
        });
        engine.random().UseScript(draws);
    }

    // Reads the controls afresh at each call, so a change made between two ticks counts from the
    // next tick on.
    DrillInputs Inputs() const {
        DrillInputs in;
        if (levelLinked) in.level = levelselector.value();
        in.clef = clefdropdown.value();
        in.transposition = dropdown.value();
        for (std::size_t i = 0; i < toggles.size(); ++i) in.notesOn[i] = toggles[i].isOn();
        in.notehead = noteheadLinked;
        in.sharpsign = in.flatsign = true;
        in.tuningnumber = tuningnumber;
        return in;
    }
    // Takes a drill's change as the voice component does: the fields it
    // names, the staff moves in order; nothing when the drill did not run.
    void Apply(std::optional<DrillChange> c) {
        if (!c) return;
        // Replaced whenever a drill ran, even by an empty set; the tuner and steering parts below
        // are written only if the change brings them.
        forwardvalues = c->forwardvalues;
        if (c->tuner) {
            minimumvalue = c->tuner->minimumvalue;
            maximumvalue = c->tuner->maximumvalue;
            intunevalue = c->tuner->intunevalue;
        }
        if (c->steering) {
            leftvalues = c->steering->leftvalues;
            rightvalues = c->steering->rightvalues;
        }
        ApplyStaffMoves(c->moves, {noteheadLinked ? notehead : nullptr, sharpsign, flatsign});
    }
    // The argument names the drill, while Inputs carries the level the player selected; the drill
    // acts only when the two agree.
    void Pool(int level) { Apply(RunPoolDrill(level, Inputs(), engine.random())); }
    void Custom() { Apply(RunCustomDrill(Inputs(), engine.random())); }

    void Set(int level, int clef, int j) {
        levelselector.SetValue(level);
        clefdropdown.SetValue(clef);
        dropdown.SetValue(j);
    }
    // Values are drawn in the order given, so a list has to follow the order in which the drill
    // asks.
    void Script(std::initializer_list<int> values) {
        for (int v : values) draws->Push(v);
    }
    // Every drill's timer fires; each acts only on its own level.
    void TickAll() {
        // The pool drills serve levels 0 to 3, the chromatic drill 4, the steering drill 5 and the
        // custom drill 6. At most one of them matches the selected level, so the order of these
        // calls does not affect the result.
        for (int level = 0; level < 4; ++level) Pool(level);
        Apply(RunChromaticDrill(Inputs(), engine.random()));
        Apply(RunSteeringDrill(Inputs()));
        Custom();
    }
    // A drill may change the height only, so x and z are compared with the starting place of each
    // object.
    void ExpectStaff(float head, float sharp, float flat) {
        EXPECT_EQ(notehead->position(), glm::vec3(kHeadStart.x, head, kHeadStart.z));
        EXPECT_EQ(sharpsign->position(), glm::vec3(kSharpStart.x, sharp, kSharpStart.z));
        EXPECT_EQ(flatsign->position(), glm::vec3(kFlatStart.x, flat, kFlatStart.z));
    }
    void ExpectStaffUntouched() { ExpectStaff(kHeadStart.y, kSharpStart.y, kFlatStart.y); }
    // Notes are numbered from 1 for C to 12 for B, so F is 6 and A is 10. The offset goes into the
    // set alone; the tuner values are compared with the row as it stands, whatever the offset.
    void ExpectForwardNote(int note, int offset = 0) {
        const CatalogueRow& row = CatalogueRowFor(note);
        EXPECT_EQ(forwardvalues, CatalogueSet(note, offset)) << "note " << note;
        EXPECT_EQ(minimumvalue, row.minimumvalue);
        EXPECT_EQ(maximumvalue, row.maximumvalue);
        EXPECT_EQ(intunevalue, row.intunevalue);
    }
};

// The heights describe the written note and the note number the sounding one, which lies j
// semitones higher and wraps from 12 back to 1.
struct StaffCase {
    const char* what;
    int level, clef, j;
    std::vector<int> draws;  // in the order the drill asks for them
    float head, sharp, flat;
    int note;                // the sounding note selected
    std::vector<std::string> log;
};

constexpr float H = kHiddenHeight;

TEST_F(DrillTest, PoolAndChromaticDrillsPlaceTheNoteAndSelectTheSoundingOne) {
    // Bass G up a fifth shows the wrap: G is 8, 8 + 7 = 15, and 15 - 12 = 3 is D, while the
    // notehead stays at the height of G. Level 0 logs an extra line when it wraps; the other
    // levels do not. Level 4 draws twice: first the list, 0 for flats or 1 for sharps, then the
    // note counted from C = 0, so {0, 1} is Db and {1, 10} is A#.
    const StaffCase cases[] = {
        {"L0 treble F", 0, 0, 0, {3}, 2.65f, H, H, 6, {"Forward values set for F"}},
        {"L0 bass G up a fifth wraps to D", 0, 1, 7, {4}, 3.25f, H, H, 3,
         {"Changed Preforward Value", "Forward values set for D"}},
        {"L0 treble G up a fourth wraps to C", 0, 0, 5, {4}, 2.8f, H, H, 1,
         {"Changed Preforward Value", "Forward values set for C"}},
        {"L0 clef 2 is treble", 0, 2, 0, {0}, 2.14f, H, H, 1, {"Forward values set for C"}},
        {"L0 treble E up one is F, no wrap", 0, 0, 1, {2}, 2.47f, H, H, 6, {"Forward values set for F"}},
        {"L0 treble D up one is D#, unnamed", 0, 0, 1, {1}, 2.32f, H, H, 4, {}},
        {"L1 treble Bb", 1, 0, 0, {0}, 3.2f, H, 3.2f, 11, {"Forward values set for Bb"}},
        {"L1 bass Eb", 1, 1, 0, {3}, 2.98f, H, 2.98f, 4, {"Forward values set for Eb"}},
        {"L1 bass C natural", 1, 1, 0, {1}, 2.71f, H, H, 1, {"Forward values set for C"}},
        {"L1 wraps without a wrap line", 1, 0, 11, {4}, 2.65f, H, H, 5, {"Forward values set for E"}},
        {"L2 treble B", 2, 0, 0, {6}, 3.2f, H, H, 12, {"Forward values set for B"}},
        {"L2 bass A up one is A#", 2, 1, 1, {5}, 2.45f, H, H, 11, {"Forward values set for A#"}},
        {"L2 treble B up one wraps to C, no wrap line", 2, 0, 1, {6}, 3.2f, H, H, 1, {"Forward values set for C"}},
        {"L3 bass A natural, unnamed", 3, 1, 0, {6}, 2.45f, H, H, 10,
         {"notehead about to move", "natural notehead moved"}},
        {"L3 treble Eb flat", 3, 0, 0, {3}, 2.47f, H, 2.47f, 4,
         {"notehead about to move", "flat notehead moved", "Forward values set for Eb"}},
        {"L3 bass Bb flat up two is C", 3, 1, 2, {0}, 2.59f, H, 2.59f, 1,
         {"notehead about to move", "flat notehead moved", "Forward values set for C"}},
        {"L4 treble Db on the low D", 4, 0, 0, {0, 1}, 2.31f, H, 2.31f, 2, {"Forward values set for C#"}},
        {"L4 treble A#", 4, 0, 0, {1, 10}, 3.01f, 3.01f, H, 11, {"Forward values set for A#"}},
        {"L4 natural from the flat list", 4, 0, 0, {0, 7}, 2.8f, H, H, 8, {"Forward values set for G"}},
        {"L4 natural from the sharp list", 4, 0, 0, {1, 7}, 2.8f, H, H, 8, {"Forward values set for G"}},
        {"L4 treble D is 2.31", 4, 0, 0, {1, 2}, 2.31f, H, H, 3, {"Forward values set for D"}},
        {"L4 treble D# on the low D", 4, 0, 0, {1, 3}, 2.31f, 2.31f, H, 4, {"Forward values set for D#"}},
        {"L4 bass Ab logs its sharp name", 4, 1, 0, {0, 8}, 2.45f, H, 2.45f, 9, {"Forward values set for G#"}},
        {"L4 bass F# up 6 wraps to C, no wrap line", 4, 1, 6, {1, 6}, 3.12f, 3.12f, H, 1,
         {"Forward values set for C"}},
    };
    for (const StaffCase& c : cases) {
        SCOPED_TRACE(c.what);
        Set(c.level, c.clef, c.j);
        for (int d : c.draws) draws->Push(d);
        log.Clear();
        TickAll();
        // A value left over would mean that the drill drew less often than the case says, and it
        // would also spoil the next case.
        EXPECT_EQ(draws->remaining(), 0u);
        ExpectStaff(c.head, c.sharp, c.flat);
        ExpectForwardNote(c.note);
        EXPECT_EQ(log.texts(), c.log);
        // No case here selects the steering level, so both sets must stay as empty as they began.
        EXPECT_THAT(leftvalues, IsEmpty());
        EXPECT_THAT(rightvalues, IsEmpty());
    }
}

TEST_F(DrillTest, OnlyTheSelectedLevelsDrillActs) {
    // Each level with draws that write a C (F on the steering level); the
    // script holds exactly the draws of the selected drill, so a drill of
    // another level that drew would stop the test.
    const struct {
        int level;
        std::vector<int> draws;
        std::vector<std::string> log;
    } cases[] = {
        {0, {0}, {"Forward values set for C"}},
        {1, {1}, {"Forward values set for C"}},
        {2, {0}, {"Forward values set for C"}},
        {3, {1}, {"notehead about to move", "natural notehead moved", "Forward values set for C"}},
        {4, {0, 0}, {"Forward values set for C"}},
        {5, {}, {"Forward values set for F"}},
        {6, {0, 0}, {"Forward values set for C"}},
    };
    // Gives the custom drill exactly one note to choose, C, so that its first draw of 0 is valid
    // at level 6.
    toggles[0].SetIsOn(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        // Planted marks: a field the selected drill should write must lose its mark, and a field
        // it should leave alone must keep it.
        forwardvalues = {1.0f, 2.0f};
        leftvalues = {3.0f};
        rightvalues = {4.0f};
        minimumvalue = maximumvalue = intunevalue = -1;
        notehead->SetPosition(kHeadStart);
        sharpsign->SetPosition(kSharpStart);
        flatsign->SetPosition(kFlatStart);
        Set(c.level, 0, 0);
        for (int d : c.draws) draws->Push(d);
        log.Clear();
        TickAll();
        EXPECT_EQ(draws->remaining(), 0u);
        EXPECT_EQ(log.texts(), c.log);
        if (c.level == kSteeringLevel) {
            EXPECT_EQ(intunevalue, -1);  // the steering level leaves the tuner alone
            ExpectStaffUntouched();
        } else {
            // The draws are chosen so that all the levels but the steering one write a plain
            // treble C, which lets one expectation serve them all.
            ExpectForwardNote(1);
            ExpectStaff(2.14f, H, H);
            EXPECT_EQ(leftvalues, AcceptedSet{3.0f});  // only the steering drill writes these
            EXPECT_EQ(rightvalues, AcceptedSet{4.0f});
        }
    }
}

TEST_F(DrillTest, ALevelOutsideZeroToSixRunsNoDrill) {
    Set(7, 0, 0);
    // With a note enabled the custom drill would have something to draw, so its silence comes from
    // the level and not from an empty choice.
    toggles[0].SetIsOn(true);
    forwardvalues = {262.0f};
    TickAll();  // no draws scripted: a drill that drew would stop the test
    EXPECT_EQ(forwardvalues, AcceptedSet{262.0f});
    ExpectStaffUntouched();
    EXPECT_THAT(log.texts(), IsEmpty());
    // A scene without a level dropdown selects no level either.
    levelLinked = false;
    TickAll();
    EXPECT_THAT(log.texts(), IsEmpty());
}

TEST_F(DrillTest, ANewNoteReplacesTheWholeSetOfThePreviousOne) {
    Set(0, 0, 0);
    // 215 Hz belongs to the set of F but not to that of E, so it would show up if the second tick
    // added to the set instead of replacing it.
    Script({3, 2});  // F, then E
    Pool(0);
    ASSERT_TRUE(Holds(forwardvalues, 215));
    Pool(0);
    ExpectForwardNote(5);
    EXPECT_FALSE(Holds(forwardvalues, 215));
    EXPECT_THAT(log.texts(), ElementsAre("Forward values set for F", "Forward values set for E"));
}

TEST_F(DrillTest, TuningOffsetShiftsTheSelectedSetOnlyAndOnlyAtTheNextTick) {
    Set(2, 0, 0);
    tuningnumber = -2;
    Script({5});  // A
    Pool(2);
    ExpectForwardNote(10, -2);
    // The catalogue's own limit: the offset of -2 does not turn it into 452.
    EXPECT_EQ(maximumvalue, 454);
    EXPECT_TRUE(Holds(forwardvalues, 438));
    // A new reference reaches the set only when a drill selects again.
    tuningnumber = 2;
    // The set was built during the tick and stored, so changing the number alone cannot reach it.
    EXPECT_TRUE(Holds(forwardvalues, 438));
    Script({5});
    Pool(2);
    ExpectForwardNote(10, 2);
}

TEST_F(DrillTest, EachTickTakesFreshGeneratorsAsManyAsItsDrillSays) {
    int made = 0;
    // Called once for each generator the drill asks for, which is what the count measures.
    engine.random().SetFactory([&made, this] {
        ++made;
        // Passes each draw on to the shared script, so every generator is a new object but the
        // values still come from one list in order.
        struct Forward : engine::IRandom {
            std::shared_ptr<engine::ScriptedRandom> s;
            int Range(int lo, int hi) override { return s->Range(lo, hi); }
        };
        auto f = std::make_unique<Forward>();
        f->s = draws;
        return f;
    });
    // E is the one note the custom drill may pick at level 6.
    toggles[4].SetIsOn(true);
    const struct {
        int level;
        int sources;
        int drawsAsked;
    } cases[] = {{0, 1, 1}, {3, 1, 1}, {4, 2, 2}, {5, 0, 0}, {6, 1, 2}};
    // Generators and draws are counted apart: level 4 takes two generators for its two draws,
    // level 6 takes both draws from one, and level 5 needs neither.
    for (auto c : cases) {
        made = 0;
        Set(c.level, 0, 0);
        // 0 is a valid answer to each of these draws, so the note chosen does not matter here.
        for (int d = 0; d < c.drawsAsked; ++d) draws->Push(0);
        TickAll();
        EXPECT_EQ(made, c.sources) << c.level;
        EXPECT_EQ(draws->remaining(), 0u) << c.level;
    }
}

TEST_F(DrillTest, AMissingStaffLinkEndsTheTickWithAWarningAndChangesNothing) {
    Set(0, 0, 0);
    forwardvalues = {262.0f};
    noteheadLinked = false;
    // No draw is scripted, so the drill has to notice the missing link before it asks for a random
    // number.
    Pool(0);
    EXPECT_EQ(forwardvalues, AcceptedSet{262.0f});
    EXPECT_THAT(log.texts(), ElementsAre("ChangeNote1: scene link notehead is not set"));
    EXPECT_EQ(log.lines()[0].level, engine::LogLevel::Warning);
    EXPECT_EQ(sharpsign->position(), kSharpStart);
}

// ---- custom drill ----

struct CustomCase {
    const char* what;
    // Counted from C = 0 to B = 11, one less than the catalogue's note numbers.
    std::vector<int> on;  // toggles switched on, by written note index
    int clef, j;
    // i picks among the enabled notes only, not among all twelve; a picks the spelling, 0 for a
    // sharp and 1 for a flat.
    int i, a;
    float head, sharp, flat;
    int note;
    std::vector<std::string> log;
};

TEST_F(DrillTest, CustomDrillWritesEnabledNotesAsSharpsOrFlats) {
    // With C and E enabled, i = 1 picks E, index 4 and note 5; three semitones up gives 8, which
    // is G, though the staff shows E at 2.47. The spelling is drawn even for a natural, where it
    // changes nothing, so each case needs two values.
    const CustomCase cases[] = {
        {"F# as a sharp", {6}, 0, 0, 0, 0, 2.65f, 2.65f, H, 7, {"Forward values set for F#"}},
        {"F# as Gb", {6}, 0, 0, 0, 1, 2.8f, H, 2.8f, 7, {"Forward values set for F#"}},
        {"A# as a sharp", {10}, 0, 0, 0, 0, 3.01f, 3.01f, H, 11, {"Forward values set for A#"}},
        {"A# as Bb", {10}, 0, 0, 0, 1, 3.2f, H, 3.2f, 11, {"Forward values set for A#"}},
        {"bass G# as a sharp", {8}, 1, 0, 0, 0, 3.25f, 3.25f, H, 9, {"Forward values set for G#"}},
        {"bass G# as Ab", {8}, 1, 0, 0, 1, 2.45f, H, 2.45f, 9, {"Forward values set for G#"}},
        {"only C, a 0", {0}, 0, 0, 0, 0, 2.14f, H, H, 1, {"Forward values set for C"}},
        {"only C, a 1", {0}, 0, 0, 0, 1, 2.14f, H, H, 1, {"Forward values set for C"}},
        {"only C, bass", {0}, 1, 0, 0, 1, 2.71f, H, H, 1, {"Forward values set for C"}},
        {"C and E, E up three is G", {0, 4}, 0, 3, 1, 0, 2.47f, H, H, 8, {"Forward values set for G"}},
        {"C and E, C up three is D#", {0, 4}, 0, 3, 0, 1, 2.14f, H, H, 4, {"Forward values set for D#"}},
        // The draw picks among the enabled notes in index order.
        {"D, Eb, B: the third is B", {2, 3, 11}, 0, 0, 2, 1, 3.2f, H, H, 12, {"Forward values set for B"}},
        {"D, Eb, B: the second as Eb", {2, 3, 11}, 0, 0, 1, 1, 2.47f, H, 2.47f, 4, {"Forward values set for D#"}},
        {"B up one wraps with no wrap line", {11}, 0, 1, 0, 0, 3.2f, H, H, 1, {"Forward values set for C"}},
        {"treble D is 2.32 here", {2}, 0, 0, 0, 0, 2.32f, H, H, 3, {"Forward values set for D"}},
    };
    for (const CustomCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The toggles outlive a case, and a note left on would shift what i picks in the next one.
        for (auto& t : toggles) t.SetIsOn(false);
        for (int n : c.on) toggles[static_cast<std::size_t>(n)].SetIsOn(true);
        Set(kCustomLevel, c.clef, c.j);
        Script({c.i, c.a});  // the note first, then the accidental
        log.Clear();
        TickAll();
        EXPECT_EQ(draws->remaining(), 0u);
        ExpectStaff(c.head, c.sharp, c.flat);
        ExpectForwardNote(c.note);
        EXPECT_EQ(log.texts(), c.log);
    }
}

TEST_F(DrillTest, CustomDrillWithNoNoteEnabledEmptiesTheSetAndDrawsNothing) {
    // Stands for an earlier tick that selected C. The set must be emptied so that C no longer
    // counts, while the tuner goes on showing its 262.
    forwardvalues = CatalogueSet(1);
    intunevalue = 262;
    Set(kCustomLevel, 0, 0);
    TickAll();  // no draws scripted
    EXPECT_THAT(forwardvalues, IsEmpty());
    EXPECT_EQ(intunevalue, 262);
    ExpectStaffUntouched();
    EXPECT_THAT(log.texts(), IsEmpty());
}

TEST_F(DrillTest, CustomDrillReadsTheTogglesAtEveryTick) {
    Set(kCustomLevel, 0, 0);
    toggles[0].SetIsOn(true);
    Script({0, 0});
    Custom();
    ExpectForwardNote(1);
    toggles[0].SetIsOn(false);
    // G is now the only enabled note, so the same draw of 0 that gave C gives G.
    toggles[7].SetIsOn(true);
    Script({0, 0});
    Custom();
    ExpectForwardNote(8);
    ExpectStaff(2.8f, H, H);
}

// ---- steering level ----

TEST_F(DrillTest, SteeringLevelSetsForwardLeftAndRightAndLeavesTheRestAlone) {
    struct Case {
        int j;
        int forward, left, right;  // note numbers
        AcceptedSet forwardSet, leftSet, rightSet;
        std::vector<std::string> log;
    };
    // Forward is F raised by J, left lies two semitones above it and right two below, all wrapped
    // into 1 to 12. For J = 10, 6 + 10 = 16 gives 4, left is 6 and right is 2. Notes 2, 5 and 6
    // use their narrower steering form in whichever role they appear; the others here use the
    // catalogue set.
    const Case cases[] = {
        {0, 6, 8, 4, BuildSet(RangesOf(6, SetForm::Steering)), CatalogueSet(8), CatalogueSet(4),
         {"Forward values set for F"}},
        {1, 7, 9, 5, CatalogueSet(7), CatalogueSet(9), BuildSet(RangesOf(5, SetForm::Steering)), {}},
        {7, 1, 3, 11, CatalogueSet(1), CatalogueSet(3), CatalogueSet(11), {"Forward values set for C"}},
        {10, 4, 6, 2, CatalogueSet(4), BuildSet(RangesOf(6, SetForm::Steering)), BuildSet(RangesOf(2, SetForm::Steering)),
         {}},
        {11, 5, 7, 3, BuildSet(RangesOf(5, SetForm::Steering)), CatalogueSet(7), CatalogueSet(3),
         {"Forward values set for E"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("J " + std::to_string(c.j));
        // The tuner values of C, planted to show that this drill brings no tuner part.
        minimumvalue = 250;
        maximumvalue = 274;
        intunevalue = 262;
        Set(kSteeringLevel, 1, c.j);  // the clef changes nothing here
        log.Clear();
        TickAll();
        EXPECT_EQ(forwardvalues, c.forwardSet);
        EXPECT_EQ(leftvalues, c.leftSet);
        EXPECT_EQ(rightvalues, c.rightSet);
        EXPECT_EQ(log.texts(), c.log);
        EXPECT_EQ(minimumvalue, 250);
        EXPECT_EQ(maximumvalue, 274);
        EXPECT_EQ(intunevalue, 262);
        ExpectStaffUntouched();
    }
    // J = 0 in detail: F narrowed to its 30 entries.
    Set(kSteeringLevel, 0, 0);
    TickAll();
    EXPECT_EQ(forwardvalues.size(), 30u);
    // 392 Hz is G, two semitones above the forward F, so it must steer left.
    EXPECT_TRUE(Holds(leftvalues, 392));
}

TEST_F(DrillTest, SteeringLevelWithATuningOffsetLowersAllThreeSets) {
    // The offset must reach the steering form and the catalogue form alike, so both kinds are
    // compared with sets built at -1.
    tuningnumber = -1;
    Set(kSteeringLevel, 0, 0);
    TickAll();
    EXPECT_EQ(forwardvalues, BuildSet(RangesOf(6, SetForm::Steering), -1));
    EXPECT_EQ(leftvalues, CatalogueSet(8, -1));
    EXPECT_EQ(rightvalues, CatalogueSet(4, -1));
    // Still the fixture's initial value, since the steering drill does not write it.
    EXPECT_EQ(intunevalue, 0);
}

}  // namespace
