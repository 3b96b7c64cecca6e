// The drill methods of the voice component, on a scene wired as the game
// wires it: controls and staff objects are scene objects linked by pointer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/ui/Controls.h"
#include "game/voice/KeyboardInput.h"
#include "game/voice/NoteCatalogue.h"
#include "tests/support/SceneFixture.h"

using namespace KartGame::KartSystems;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Builds the component with the links the drills need and swaps the engine's random source for a
// script, so a test decides which note is drawn. Most tests tick the drills by hand; the last two
// let the component's own timers do it.
class DrillKeyboardInputTest : public testing_support::SceneFixture {
protected:
    KeyboardInput* input = nullptr;
    std::shared_ptr<engine::ScriptedRandom> draws = std::make_shared<engine::ScriptedRandom>();

    void SetUp() override {
        Load([this](engine::Scene& s) {
            auto dropdown = [&s](const char* name, int options) {
                auto& d = s.CreateObject(name).AddComponent<engine::Dropdown>();
                for (int i = 0; i < options; ++i) d.options.push_back(std::to_string(i));
                return &d;
            };
            input = &s.CreateObject("kart").AddComponent<KeyboardInput>();
            input->levelselector = dropdown("levelselector", 7);
            input->clefdropdown = dropdown("clefdropdown", 2);
            input->dropdown = dropdown("dropdown", 12);
            input->notehead = &s.CreateObject("notehead");
            input->sharpsign = &s.CreateObject("sharpsign");
            input->flatsign = &s.CreateObject("flatsign");
            input->notehead->transform().SetPosition({4, 0, 1});
            // Both signs start at height 10. A drill that writes one leaves the other there, which
            // is how a test tells which sign was used.
            input->sharpsign->transform().SetPosition({3.8f, 10, 1});
            input->flatsign->transform().SetPosition({3.7f, 10, 1});
            engine::Toggle** toggles[] = {&input->C, &input->CSHARP, &input->D,      &input->DSHARP,
                                          &input->E, &input->F,      &input->FSHARP, &input->G,
                                          &input->GSHARP, &input->A, &input->ASHARP, &input->B};
            for (engine::Toggle** t : toggles) *t = &s.CreateObject("toggle").AddComponent<engine::Toggle>();
        });
        engine.random().UseScript(draws);
    }
    // Calls each drill method once in place of the timers. Only the one belonging to the selected
    // level is expected to act, so a stray second drill would show up as an extra log line or
    // draw.
    void TickAll() {
        input->ChangeNote1();
        input->ChangeNote11();
        input->ChangeNote2();
        input->ChangeNote22();
        input->ChangeNote3();
        input->AutoPilotOff();
        input->ChangeNoteCustom();
    }
    float Height(engine::GameObject* o) { return o->transform().position().y; }
};

TEST_F(DrillKeyboardInputTest, ChromaticLevelWritesTheLowTrebleDFlatAndSelectsCSharp) {
    input->levelselector->SetValue(4);
    draws->Push(0);  // flats
    draws->Push(1);  // Db
    TickAll();
    // Zero left means both pushed draws were used: the spelling first, then the note within it.
    EXPECT_EQ(draws->remaining(), 0u);
    EXPECT_EQ(Height(input->notehead), 2.31f);
    EXPECT_EQ(Height(input->flatsign), 2.31f);
    EXPECT_EQ(Height(input->sharpsign), 10.0f);
    EXPECT_EQ(input->notehead->transform().position().x, 4.0f);
    // Catalogue rows count semitones from C as 1: C# is 2, D is 3, F is 6, G# is 9.
    EXPECT_EQ(input->forwardvalues, BuildSet(CatalogueRowFor(2).ranges));
    EXPECT_EQ(input->intunevalue, 277);
    EXPECT_THAT(log.texts(), ElementsAre("Forward values set for C#"));
}

TEST_F(DrillKeyboardInputTest, TranspositionAndTuningComeFromTheComponent) {
    input->levelselector->SetValue(0);
    input->clefdropdown->SetValue(1);
    input->dropdown->SetValue(7);
    input->tuningnumber = 2;
    draws->Push(4);  // bass G
    TickAll();
    EXPECT_EQ(Height(input->notehead), 3.25f);
    // The written G sits at row 8; seven semitones up is 15, less an octave of 12 gives row 3, the
    // D named in the log. The 2 is the component's tuningnumber, which must reach the set as well.
    EXPECT_EQ(input->forwardvalues, BuildSet(CatalogueRowFor(3).ranges, 2));
    EXPECT_EQ(input->minimumvalue, 286);
    EXPECT_THAT(log.texts(), ElementsAre("Changed Preforward Value", "Forward values set for D"));
}

TEST_F(DrillKeyboardInputTest, SteeringLevelFillsAllThreeSets) {
    // No draws are pushed, since this level writes no note: the notehead keeps its starting height
    // of 0 and intunevalue stays 0.
    input->levelselector->SetValue(5);
    TickAll();
    EXPECT_EQ(input->forwardvalues, BuildSet(RangesOf(6, SetForm::Steering)));
    EXPECT_EQ(input->leftvalues, BuildSet(CatalogueRowFor(8).ranges));
    EXPECT_EQ(input->rightvalues, BuildSet(CatalogueRowFor(4).ranges));
    EXPECT_EQ(input->intunevalue, 0);
    EXPECT_EQ(Height(input->notehead), 0.0f);
    EXPECT_THAT(log.texts(), ElementsAre("Forward values set for F"));
}

TEST_F(DrillKeyboardInputTest, CustomDrillReadsTheComponentsToggles) {
    input->levelselector->SetValue(6);
    TickAll();  // all toggles off: nothing drawn, nothing said
    EXPECT_THAT(input->forwardvalues, IsEmpty());
    EXPECT_THAT(log.texts(), IsEmpty());
    input->GSHARP->SetIsOn(true);
    input->clefdropdown->SetValue(1);
    draws->Push(0);
    draws->Push(1);  // as Ab
    TickAll();
    EXPECT_EQ(Height(input->notehead), 2.45f);
    EXPECT_EQ(Height(input->flatsign), 2.45f);
    EXPECT_EQ(input->forwardvalues, BuildSet(CatalogueRowFor(9).ranges));
    EXPECT_THAT(log.texts(), ElementsAre("Forward values set for G#"));
}

TEST_F(DrillKeyboardInputTest, AMissingToggleEndsTheCustomTickWithAWarning) {
    input->levelselector->SetValue(6);
    // A known value to begin with, so that the check after the tick can tell an untouched set from
    // one that was cleared or refilled.
    input->forwardvalues = {262};
    input->ASHARP = nullptr;
    TickAll();
    EXPECT_EQ(input->forwardvalues, std::vector<float>{262});
    EXPECT_THAT(log.texts(), ElementsAre("ChangeNoteCustom: scene link ASHARP is not set"));
}

// The drills on the component's own timers: the first tick 3 s after start,
// then each drill at its period, and only the selected level's drill acting.
TEST_F(DrillKeyboardInputTest, TimersRunTheSelectedLevelsDrillFromThreeSecondsOn) {
    engine::InputField& period = scene().CreateObject("period").AddComponent<engine::InputField>();
    period.SetText("2");
    input->newnotefrequency = &period;
    input->levelselector->SetValue(2);  // every 3.5 s
    // Keeps just the lines that begin with the note message (rfind at position 0 is a starts-with
    // test), so other logging cannot disturb the comparison.
    auto noteLines = [this] {
        std::vector<std::string> out;
        for (const std::string& line : log.texts(engine::LogLevel::Info))
            if (line.rfind("Forward values set for ", 0) == 0) out.push_back(line);
        return out;
    };
    draws->Push(6);  // B at 3 s
    draws->Push(3);  // F at 6.5 s
    // The clock stops at 2.9 s, 3.1 s and then 6.6 s, close on either side of the ticks due at 3 s
    // and 6.5 s.
    StepSeconds(2.9);
    EXPECT_THAT(input->forwardvalues, IsEmpty());
    StepSeconds(0.2);
    EXPECT_THAT(noteLines(), ElementsAre("Forward values set for B"));
    EXPECT_EQ(Height(input->notehead), 3.2f);
    StepSeconds(3.5);
    EXPECT_THAT(noteLines(), ElementsAre("Forward values set for B", "Forward values set for F"));
    EXPECT_EQ(draws->remaining(), 0u);
    // Switch to the custom level: its 2 s timer takes over at its next tick (7 s).
    input->levelselector->SetValue(6);
    input->E->SetIsOn(true);
    draws->Push(0);
    draws->Push(0);
    // Runs from 6.6 s to 7.1 s. The custom timer was also due at 3 s and 5 s, without effect
    // because level 2 was selected then. Its tick at 7 s takes two draws, even for a natural note
    // such as E.
    StepSeconds(0.5);
    EXPECT_THAT(noteLines(), ElementsAre("Forward values set for B", "Forward values set for F", "Forward values set for E"));
    EXPECT_EQ(draws->remaining(), 0u);
}

// A new custom period cancels the pending tick and starts again: 3 s after the
// change, then every new period; the other drills' timers are untouched.
TEST_F(DrillKeyboardInputTest, ChangingTheCustomPeriodFromFourToTwoRestartsOnlyThatTimer) {
    engine.random().UseSeed(5);  // E is the only note on, so every draw gives E
    engine::InputField& period = scene().CreateObject("period").AddComponent<engine::InputField>();
    period.SetTextWithoutNotify("4");
    input->newnotefrequency = &period;
    input->levelselector->SetValue(6);
    input->E->SetIsOn(true);

    std::vector<double> ticks;
    std::size_t seen = 0;
    auto stepUntil = [&](double t) {
        // The small margin absorbs rounding in the summed 0.02 s steps; without it a clock just
        // short of t would run one extra step.
        while (engine.time().timeAsDouble() < t - 1e-9) {
            Step(1, 0.02);
            std::size_t lines = 0;
            for (const std::string& line : log.texts(engine::LogLevel::Info)) lines += line == "Forward values set for E";
            if (lines > seen) ticks.push_back(engine.time().timeAsDouble());
            seen = lines;
        }
    };
    stepUntil(8.0);
    EXPECT_TRUE(input->IsInvoking("ChangeNote1"));
    period.SetText("2");  // between frames, at t = 8.0
    stepUntil(16.0);
    // The timers start in the first 0.02 s step: 3.02, then 4 s later 7.02. The change at 8.0
    // gives 11.0, then 13.0 and 15.0; 17.0 is past the end. An old timer left running would add a
    // tick near 11.02 and fail the size check.
    const std::vector<double> expected = {3.02, 7.02, 11.0, 13.0, 15.0};
    ASSERT_EQ(ticks.size(), expected.size());
    for (std::size_t i = 0; i < ticks.size(); ++i) EXPECT_NEAR(ticks[i], expected[i], 1e-6) << i;
    // Still pending after the restart, so the cancel picked out one method and did not sweep away
    // the component's other timers.
    EXPECT_TRUE(input->IsInvoking("ChangeNote1"));
    EXPECT_TRUE(input->IsInvoking("ScheduledUpdate"));
}

}  // namespace
