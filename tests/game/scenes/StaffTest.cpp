// Every note every drill can write sits where a musician reads it: on the
// built staff's lines and spaces, with ledger lines where it needs them.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/graphics/MeshRenderer.h"
#include "game/scenes/StaffBuilder.h"
#include "game/voice/StaffData.h"
#include "tests/support/SceneFixture.h"

namespace {

using namespace KartGame::KartSystems;

// Written letter (by the natural's note index) -> steps above the bottom line.
// Treble: middle C on the first ledger line below, D hanging under the
// bottom line, E on it ... B on the middle line. Bass: A in the first space,
// B on the second line ... G in the top space.
const std::map<int, int> kTreblePlace{{0, -2}, {2, -1}, {4, 0}, {5, 1}, {7, 2}, {9, 3}, {11, 4}};
const std::map<int, int> kBassPlace{{9, 1}, {11, 2}, {0, 3}, {2, 4}, {4, 5}, {5, 6}, {7, 7}};
const char* kLetters[12] = {"C", "", "D", "", "E", "F", "", "G", "", "A", "", "B"};

class StaffTest : public testing_support::SceneFixture {
protected:
    game::BuiltStaff staff;
    void SetUp() override {
        Load([&](engine::Scene& s) { staff = game::BuildStaff(s); });
    }
    static void MoveTo(engine::GameObject* o, float h) {
        glm::vec3 p = o->transform().position();
        o->transform().SetPosition({p.x, h, p.z});
    }
    // The menu's layout for a clef: that staff at its height, the rest hidden.
    void Show(Staff which) {
        MoveTo(staff.trebleclef, which == Staff::Treble ? KartGame::KartSystems::kTrebleStaffShownHeight : kHiddenHeight);
        MoveTo(staff.bassclef, which == Staff::Bass ? KartGame::KartSystems::kBassStaffShownHeight : kHiddenHeight);
        Step();
    }
    // World heights of the five drawn lines of a staff object, bottom first.
    static std::vector<float> Lines(engine::GameObject* staffObject) {
        std::vector<float> ys;
        for (engine::Transform* child : staffObject->transform().children())
            if (child->gameObject().name().rfind("Line ", 0) == 0) ys.push_back(child->position().y);
        std::sort(ys.begin(), ys.end());
        return ys;
    }
    int Ledgers(float* at = nullptr) const {
        int n = 0;
        for (engine::Transform* l : staff.noteView->ledgerLines)
            if (l->position().y < kHiddenHeight - 1) {
                if (at) *at = l->position().y;
                ++n;
            }
        return n;
    }
};

struct Written {
    float code;
    Staff staff;
    const ChromaticLists* lists;
    std::string from;
};

// Every code of every pool and chromatic list a drill draws from.
std::vector<Written> EveryWrittenNote() {
    std::vector<Written> all;
    for (Staff s : {Staff::Treble, Staff::Bass}) {
        for (TrebleD d : {TrebleD::Standard, TrebleD::Level4}) {
            const ChromaticLists& lists = ChromaticListsFor(s, d);
            for (float c : lists.sharp) all.push_back({c, s, &lists, "sharp list"});
            for (float c : lists.flat) all.push_back({c, s, &lists, "flat list"});
        }
        for (int level = 0; level < 4; ++level)
            for (float c : LevelData(level).Pool(s))
                all.push_back({c, s, &ChromaticListsFor(s), "pool of level " + std::to_string(level)});
    }
    return all;
}

// The natural a code is written on: its own index, or (for an accidental)
// the natural at code / 100.
int NaturalIndex(const Written& w) {
    const float height = NoteHeight(w.code);
    for (int i = 0; i < 12; ++i)
        if (w.lists->sharp[static_cast<std::size_t>(i)] == height && !IsAccidental(w.lists->sharp[static_cast<std::size_t>(i)]))
            return i;
    return -1;
}

TEST_F(StaffTest, EveryNoteOfEveryPoolSitsOnItsLineOrInItsSpace) {
    int checked = 0;
    for (const Written& w : EveryWrittenNote()) {
        Show(w.staff);
        const auto lines = Lines(w.staff == Staff::Treble ? staff.trebleclef : staff.bassclef);
        ASSERT_EQ(lines.size(), 5u);
        const float step = (lines[4] - lines[0]) / 8;
        // Evenly spaced lines, as printed.
        for (int i = 1; i < 5; ++i) EXPECT_NEAR(lines[i] - lines[i - 1], 2 * step, 1e-4f);
        const int natural = NaturalIndex(w);
        ASSERT_GE(natural, 0) << w.code;
        const auto& place = w.staff == Staff::Treble ? kTreblePlace : kBassPlace;
        ASSERT_TRUE(place.contains(natural)) << w.code;
        const float at = (NoteHeight(w.code) - lines[0]) / step;
        // Within a quarter step a notehead reads as on its line or in its space.
        EXPECT_NEAR(at, place.at(natural), 0.25f)
            << (w.staff == Staff::Treble ? "treble " : "bass ") << kLetters[natural] << " code " << w.code << " from the "
            << w.from;
        ++checked;
    }
    EXPECT_GT(checked, 100);
}

TEST_F(StaffTest, LedgerLinesFollowTheNoteheadAndOnlyWhereItLeavesTheStaff) {
    struct Case {
        Staff staff;
        float height;
        int ledgers;
    };
    const auto& treble = ChromaticListsFor(Staff::Treble).sharp;
    const Case cases[] = {
        {Staff::Treble, treble[0], 1},  // middle C on its ledger line
        {Staff::Treble, treble[2], 0},  // D hangs under the staff
        {Staff::Treble, 231.0f / 100, 0},
        {Staff::Treble, treble[11], 0},
        {Staff::Bass, ChromaticListsFor(Staff::Bass).sharp[9], 0},  // the bass A is inside its staff
        {Staff::Bass, ChromaticListsFor(Staff::Bass).sharp[7], 0},
        {Staff::Treble, kHiddenHeight, 0},  // a hidden notehead has none
    };
    for (const Case& c : cases) {
        Show(c.staff);
        MoveTo(staff.notehead, c.height);
        Step();
        float at = 0;
        EXPECT_EQ(Ledgers(&at), c.ledgers) << c.height;
        if (c.ledgers == 1) {
            EXPECT_NEAR(at, c.height, 0.03f) << "the line runs through the note";
            float x = 0;
            for (engine::Transform* l : staff.noteView->ledgerLines)
                if (l->position().y < kHiddenHeight - 1) x = l->position().x;
            EXPECT_FLOAT_EQ(x, staff.notehead->transform().position().x);
        }
    }
    // Further below the staff, a line every second step.
    const auto lines = Lines(staff.trebleclef);
    const float step = (lines[4] - lines[0]) / 8;
    Show(Staff::Treble);
    MoveTo(staff.notehead, lines[0] - 6 * step);  // two ledger lines' worth below C
    Step();
    EXPECT_EQ(Ledgers(), 3);
}

TEST_F(StaffTest, OnTheSteeringStavesTheOrdinaryNoteIsNotDrawn) {
    Show(Staff::Treble);
    MoveTo(staff.notehead, 2.65f);
    Step();
    auto* head = staff.notehead->GetComponent<engine::MeshRenderer>();
    EXPECT_TRUE(head->enabled());
    // The steering level's layout: both ordinary staves away, a steering staff shown.
    MoveTo(staff.trebleclef, kHiddenHeight);
    MoveTo(staff.bassclef, kHiddenHeight);
    MoveTo(staff.directiontrebleclef, KartGame::KartSystems::kTrebleStaffShownHeight);
    Step();
    EXPECT_FALSE(head->enabled());
    EXPECT_EQ(Ledgers(), 0);
    EXPECT_FLOAT_EQ(staff.notehead->transform().position().y, 2.65f) << "never moved: the drills own its height";
}

TEST_F(StaffTest, TheTunerMarkerShowsFlatLeftAndSharpRight) {
    // The grades' local x positions: very flat 1.22, in tune 0.25, very sharp -0.71.
    auto worldX = [&](float localX) {
        auto& t = staff.cylinderindicator->transform();
        glm::vec3 p = t.localPosition();
        t.SetLocalPosition({localX, p.y, p.z});
        return t.position().x;
    };
    const float flat = worldX(1.22f), inTune = worldX(0.25f), sharp = worldX(-0.71f);
    EXPECT_LT(flat, inTune);
    EXPECT_LT(inTune, sharp);
    EXPECT_NEAR(inTune, game::kStaffX, 1e-4f) << "in tune is the middle of the panel";
    EXPECT_EQ(&staff.rend->gameObject(), staff.cylinderindicator);
    EXPECT_FLOAT_EQ(staff.tuningpanel->transform().position().y, KartGame::KartSystems::kTunerPanelShownHeight);
    // Everything of the staff is drawn by the staff camera alone.
    for (engine::GameObject* o : {staff.notehead, staff.sharpsign, staff.tuningpanel, staff.trebleclef})
        EXPECT_EQ(o->layer(), game::kStaffLayer);
    EXPECT_EQ(staff.camera->cullingMask, 1u << game::kStaffLayer);
}

// The lowest note either staff writes (middle C on its ledger line below the
// treble staff, the bass staff's lowest) and its ledger line stay clear of
// the tuner's bar and marker when the tuner is on, and all of it lies inside
// the card the staff camera draws.
TEST_F(StaffTest, TheLowestNotesStayClearOfTheTunerBarInsideTheCard) {
    engine::Transform* bar = nullptr;
    for (engine::Transform* t : staff.cylinderindicator->transform().parent()->children())
        if (t->gameObject().name() == "Bar") bar = t;
    ASSERT_NE(bar, nullptr);
    // The marker is the tallest part of the tuner: 0.32 high, turned upright.
    const float tunerTop = staff.cylinderindicator->transform().position().y + 0.32f / 2;
    const float cardBottom = staff.camera->transform().position().y - staff.camera->orthographicSize;
    EXPECT_GT(bar->position().y - 0.05f / 2, cardBottom) << "the bar lies in the card";
    for (Staff which : {Staff::Treble, Staff::Bass}) {
        SCOPED_TRACE(which == Staff::Treble ? "treble" : "bass");
        const game::StaffGeometry g = game::FitStaff(which);
        const float lowest = *std::min_element(ChromaticListsFor(which).sharp.begin(), ChromaticListsFor(which).sharp.end());
        const float headBottom = lowest - g.step * 1.9f / 2;
        EXPECT_GT(headBottom - tunerTop, 0.05f) << "note bottom " << headBottom << ", tuner top " << tunerTop;
    }
}

// Both staves read at one size: the camera zooms in on the smaller bass staff
// so that its lines are as far apart on the card as the treble's, with the
// middle line at the same place and the clef inside the card.
TEST_F(StaffTest, TheBassStaffIsDrawnTheSizeOfTheTrebleStaff) {
    struct Seen {
        float spacing, middle, clefX;
    };
    auto seen = [&](Staff which, engine::GameObject* staffObject) {
        Show(which);
        const engine::Camera& cam = *staff.camera;
        const std::vector<float> lines = Lines(staffObject);
        const float centre = cam.transform().position().y, half = cam.orthographicSize;
        engine::Transform* clef = nullptr;
        for (engine::Transform* t : staffObject->transform().children())
            if (t->gameObject().name().find("clef") != std::string::npos) clef = t;
        EXPECT_NE(clef, nullptr);
        // In fractions of the card's half height (and half width for x: the card's shape is fixed).
        return Seen{(lines[1] - lines[0]) / half, (lines[2] - centre) / half,
                    clef ? (clef->position().x - cam.transform().position().x) / half : 0};
    };
    const Seen treble = seen(Staff::Treble, staff.trebleclef), bass = seen(Staff::Bass, staff.bassclef);
    EXPECT_NEAR(bass.spacing, treble.spacing, 1e-3f);
    EXPECT_NEAR(bass.middle, treble.middle, 1e-3f);
    EXPECT_NEAR(bass.clefX, treble.clefX, 1e-3f);
    // Back to the treble staff: the camera as it was.
    seen(Staff::Treble, staff.trebleclef);
    EXPECT_FLOAT_EQ(staff.camera->orthographicSize, game::kStaffCameraHalfHeight);
}

}  // namespace
