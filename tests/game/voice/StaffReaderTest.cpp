// The staff reader against the real drills: every note every drill can
// write, on both staves, under every transposition, placed on real scene
// objects by the drills themselves. The expected note comes from the note
// names of each level's pool as a musician writes them, never from the
// drill's draw or its accepted set.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Controls.h"
#include "game/voice/NoteDrills.h"
#include "game/voice/StaffReader.h"
#include "tests/support/SceneFixture.h"

using namespace KartGame::KartSystems;

namespace {

// "Bb4" -> MIDI pitch, by the rules of notation: C4 is 60, a sharp adds one.
int PitchOfName(const std::string& name) {
    const std::map<char, int> letters{{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5}, {'G', 7}, {'A', 9}, {'B', 11}};
    int pitch = letters.at(name[0]);
    std::size_t i = 1;
    if (name[i] == '#') ++pitch, ++i;
    else if (name[i] == 'b') --pitch, ++i;
    return pitch + 12 * (std::stoi(name.substr(i)) + 1);
}

// What each level writes, in its draw order, as a musician names it.
const std::map<int, std::vector<std::string>> kTreblePools{
    {0, {"C4", "D4", "E4", "F4", "G4"}},
    {1, {"Bb4", "C4", "D4", "Eb4", "F4"}},
    {2, {"C4", "D4", "E4", "F4", "G4", "A4", "B4"}},
    {3, {"Bb4", "C4", "D4", "Eb4", "F4", "G4", "A4"}},
};
const std::map<int, std::vector<std::string>> kBassPools{
    {0, {"C3", "D3", "E3", "F3", "G3"}},
    {1, {"Bb2", "C3", "D3", "Eb3", "F3"}},
    {2, {"C3", "D3", "E3", "F3", "G3", "A2", "B2"}},
    {3, {"Bb2", "C3", "D3", "Eb3", "F3", "G3", "A2"}},
};
// The chromatic scale of each staff spelt with sharps and with flats. The bass
// staff writes its A and B below its C, so its A flat lies an octave below its G sharp.
const std::vector<std::string> kTrebleSharps{"C4",  "C#4", "D4",  "D#4", "E4",  "F4",
                                             "F#4", "G4",  "G#4", "A4",  "A#4", "B4"};
const std::vector<std::string> kTrebleFlats{"C4",  "Db4", "D4",  "Eb4", "E4",  "F4",
                                            "Gb4", "G4",  "Ab4", "A4",  "Bb4", "B4"};
const std::vector<std::string> kBassSharps{"C3",  "C#3", "D3",  "D#3", "E3",  "F3",
                                           "F#3", "G3",  "G#3", "A2",  "A#2", "B2"};
const std::vector<std::string> kBassFlats{"C3",  "Db3", "D3",  "Eb3", "E3",  "F3",
                                          "Gb3", "G3",  "Ab2", "A2",  "Bb2", "B2"};

constexpr float kHidden = kHiddenHeight;

class StaffReaderTest : public testing_support::SceneFixture {
protected:
    engine::Dropdown levelselector, clefdropdown, dropdown;
    std::array<engine::Toggle, kNoteCount> toggles;
    AcceptedSet forwardvalues;
    std::shared_ptr<engine::ScriptedRandom> draws = std::make_shared<engine::ScriptedRandom>();
    StaffObjects staff;
    engine::Transform *notehead = nullptr, *sharpsign = nullptr, *flatsign = nullptr;
    engine::Transform *treble = nullptr, *bass = nullptr, *directionTreble = nullptr, *directionBass = nullptr;

    void SetUp() override {
        levelselector.options = {"0", "1", "2", "3", "4", "5", "6"};
        clefdropdown.options = {"treble", "bass"};
        for (int j = 0; j < 12; ++j) dropdown.options.push_back(std::to_string(j));
        Load([this](engine::Scene& s) {
            // Horizontal places as a scene would set them; the drills keep them.
            auto make = [&s](const char* name, glm::vec3 p) {
                engine::Transform& t = s.CreateObject(name).transform();
                t.SetPosition(p);
                return &t;
            };
            notehead = make("notehead", {0.7f, kHidden, -3000});
            sharpsign = make("sharpsign", {0.22f, kHidden, -3000});
            flatsign = make("flatsign", {0.22f, kHidden, -3000});
            treble = make("trebleclef", {0, 1.16f, -3000});
            bass = make("bassclef", {0, kHidden, -3000});
            directionTreble = make("directiontrebleclef", {0, kHidden, -3000});
            directionBass = make("directionbassclef", {0, kHidden, -3000});
        });
        engine.random().UseScript(draws);
        for (engine::Toggle& t : toggles) t.SetIsOn(true);
        staff = {notehead, sharpsign, flatsign, treble, bass, directionTreble, directionBass, &dropdown};
    }

    // The menu's staff layout at the first close: the clef's staff shown, the
    // steering level's staff instead of it on that level.
    void LayOut(int level, int clef) {
        const bool steering = level == kSteeringLevel;
        MoveToHeight(*treble, !steering && clef == 0 ? 1.16f : kHidden);
        MoveToHeight(*bass, !steering && clef == 1 ? 1.0f : kHidden);
        MoveToHeight(*directionTreble, steering && clef == 0 ? 1.16f : kHidden);
        MoveToHeight(*directionBass, steering && clef == 1 ? 1.0f : kHidden);
    }

    // The drill of the level runs on the controls as they stand; its forward
    // set and staff moves are taken as the voice component takes them.
    void Tick(int level) {
        DrillInputs in;
        in.level = levelselector.value();
        in.clef = clefdropdown.value();
        in.transposition = dropdown.value();
        for (std::size_t i = 0; i < toggles.size(); ++i) in.notesOn[i] = toggles[i].isOn();
        in.notehead = in.sharpsign = in.flatsign = true;
        std::optional<DrillChange> c;
        if (level <= 3) c = RunPoolDrill(level, in, engine.random());
        else if (level == kChromaticLevel) c = RunChromaticDrill(in, engine.random());
        else if (level == kSteeringLevel) c = RunSteeringDrill(in);
        else c = RunCustomDrill(in, engine.random());
        ASSERT_EQ(draws->remaining(), 0u);
        if (!c) return;
        forwardvalues = c->forwardvalues;
        ApplyStaffMoves(c->moves, {notehead, sharpsign, flatsign});
    }

    // The drill draws, the reader reads; the reading must be the written name
    // raised by j, and the note whose set the drill selected.
    void ExpectReads(const std::string& written, int j) {
        const StaffReading r = ReadStaff(staff);
        ASSERT_EQ(r.kind, StaffReading::Kind::Note);
        EXPECT_EQ(r.written.Name(), written);
        EXPECT_EQ(r.transposition, j);
        EXPECT_EQ(r.forward, PitchOfName(written) + j);
        EXPECT_EQ(forwardvalues, BuildSet(CatalogueRowFor(NoteNumberOf(r.forward)).ranges))
            << "the staff shows " << written << " +" << j << " but the game accepts another note";
    }
};

TEST_F(StaffReaderTest, ReadsEveryNoteOfEveryPoolOnBothStavesUnderEveryTransposition) {
    for (int clef = 0; clef < 2; ++clef) {
        for (int level = 0; level <= 3; ++level) {
            const std::vector<std::string>& pool = (clef == 0 ? kTreblePools : kBassPools).at(level);
            for (int j = 0; j < 12; ++j) {
                for (std::size_t i = 0; i < pool.size(); ++i) {
                    SCOPED_TRACE("clef " + std::to_string(clef) + " level " + std::to_string(level) + " j " +
                                 std::to_string(j) + " draw " + std::to_string(i));
                    levelselector.SetValue(level);
                    clefdropdown.SetValue(clef);
                    dropdown.SetValue(j);
                    LayOut(level, clef);
                    draws->Push(static_cast<int>(i));
                    Tick(level);
                    ExpectReads(pool[i], j);
                }
            }
        }
    }
}

TEST_F(StaffReaderTest, ReadsEverySharpAndFlatOfTheChromaticAndCustomDrills) {
    for (int level : {kChromaticLevel, kCustomLevel}) {
        for (int clef = 0; clef < 2; ++clef) {
            for (int j = 0; j < 12; ++j) {
                for (int a = 0; a < 2; ++a) {
                    for (int i = 0; i < kNoteCount; ++i) {
                        SCOPED_TRACE("level " + std::to_string(level) + " clef " + std::to_string(clef) + " j " +
                                     std::to_string(j) + " a " + std::to_string(a) + " i " + std::to_string(i));
                        levelselector.SetValue(level);
                        clefdropdown.SetValue(clef);
                        dropdown.SetValue(j);
                        LayOut(level, clef);
                        // The chromatic drill draws the accidental first and writes sharps for 1;
                        // the custom drill draws the note first and writes sharps for 0.
                        const bool sharps = level == kChromaticLevel ? a == 1 : a == 0;
                        if (level == kChromaticLevel) draws->Push(a), draws->Push(i);
                        else draws->Push(i), draws->Push(a);
                        Tick(level);
                        const auto& names = clef == 0 ? (sharps ? kTrebleSharps : kTrebleFlats)
                                                      : (sharps ? kBassSharps : kBassFlats);
                        ExpectReads(names[static_cast<std::size_t>(i)], j);
                    }
                }
            }
        }
    }
}

TEST_F(StaffReaderTest, TheSteeringStaffGoesOnFAndTurnsOnItsNeighbours) {
    levelselector.SetValue(kSteeringLevel);
    for (int clef = 0; clef < 2; ++clef) {
        for (int j = 0; j < 12; ++j) {
            SCOPED_TRACE("clef " + std::to_string(clef) + " j " + std::to_string(j));
            clefdropdown.SetValue(clef);
            dropdown.SetValue(j);
            LayOut(kSteeringLevel, clef);
            // The last ordinary note stays where it was; a reader of the steering staff ignores it.
            MoveToHeight(*notehead, 2.8f);
            Tick(kSteeringLevel);
            const StaffReading r = ReadStaff(staff);
            ASSERT_EQ(r.kind, StaffReading::Kind::Steering);
            const int f = PitchOfName(clef == 0 ? "F4" : "F3");
            EXPECT_EQ(r.written.Name(), clef == 0 ? "F4" : "F3");
            EXPECT_EQ(r.forward, f + j);
            EXPECT_EQ(r.left, f + 2 + j);
            EXPECT_EQ(r.right, f - 2 + j);
            // Each the note whose set the drill built for that direction.
            const SteeringRow& row = SteeringRowFor(NoteNumberOf(r.forward));
            EXPECT_EQ(forwardvalues, BuildSet(RangesOf(row.forward.note, row.forward.form)));
            EXPECT_EQ(row.left.note, NoteNumberOf(r.left));
            EXPECT_EQ(row.right.note, NoteNumberOf(r.right));
        }
    }
}

TEST_F(StaffReaderTest, WhatAReaderCannotFollowReadsAsNothing) {
    const auto reads = [this] { return ReadStaff(staff).kind; };
    using Kind = StaffReading::Kind;
    LayOut(0, 0);
    EXPECT_EQ(reads(), Kind::Nothing) << "before the first note the notehead waits out of view";

    MoveToHeight(*notehead, 2.65f);
    ASSERT_EQ(reads(), Kind::Note);
    MoveToHeight(*notehead, 2.56f);
    EXPECT_EQ(reads(), Kind::Nothing) << "halfway between E and F";

    MoveToHeight(*notehead, 2.65f);
    MoveToHeight(*sharpsign, 2.8f);
    EXPECT_EQ(ReadStaff(staff).written.Name(), "F4") << "a sign beside another height is not this note's";
    MoveToHeight(*sharpsign, 2.65f);
    EXPECT_EQ(ReadStaff(staff).written.Name(), "F#4");
    MoveToHeight(*flatsign, 2.65f);
    EXPECT_EQ(reads(), Kind::Nothing) << "a sharp and a flat on one note";
    MoveToHeight(*flatsign, kHidden);
    MoveToHeight(*sharpsign, kHidden);

    MoveToHeight(*notehead, 2.47f);
    EXPECT_EQ(ReadStaff(staff).written.Name(), "E4");
    MoveToHeight(*bass, 1.0f);
    EXPECT_EQ(reads(), Kind::Nothing) << "two staves in view at once";
    MoveToHeight(*treble, kHidden);
    EXPECT_EQ(ReadStaff(staff).written.Name(), "A2") << "the same height on the bass staff";
    MoveToHeight(*bass, kHidden);
    EXPECT_EQ(reads(), Kind::Nothing) << "no staff in view";

    MoveToHeight(*treble, 1.16f);
    treble->gameObject().SetActive(false);
    EXPECT_EQ(reads(), Kind::Nothing) << "a switched-off staff is not in view";
    treble->gameObject().SetActive(true);

    MoveToHeight(*directionTreble, 1.16f);
    MoveToHeight(*directionBass, 1.0f);
    EXPECT_EQ(reads(), Kind::Nothing) << "both steering staves at once";
}

TEST(StaffReaderNames, PitchNamesAndFrequencies) {
    EXPECT_EQ(PitchName(60), "C4");
    EXPECT_EQ(PitchName(70), "A#4");
    EXPECT_EQ(PitchName(45), "A2");
    EXPECT_EQ(PitchName(83), "B5");
    EXPECT_EQ(NoteNumberOf(60), 1);
    EXPECT_EQ(NoteNumberOf(71), 12);
    EXPECT_EQ(NoteNumberOf(46), 11);
    EXPECT_DOUBLE_EQ(FrequencyOf(69), 440.0);
    EXPECT_DOUBLE_EQ(FrequencyOf(57), 220.0);
    EXPECT_NEAR(FrequencyOf(60), 261.6256, 1e-4);
    EXPECT_DOUBLE_EQ(FrequencyOf(69, 442), 442.0);
    EXPECT_EQ((WrittenNote{'B', Accidental::Flat, 2}).Pitch(), 46);
    EXPECT_EQ((WrittenNote{'B', Accidental::Sharp, 3}).Pitch(), 60);
}

}  // namespace
