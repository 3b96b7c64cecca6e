/*
 * These tests drive a singing-controlled kart component from its inputs to its outputs and compare
 * the results with worked values. Some tests set a folded pitch and call the pitch check directly,
 * so matching, grading, acceleration and steering can be read at once. Others step simulated
 * frames with a synthetic singer, so that start-up, the timers, capture, analysis and recovery
 * from a lost microphone run in sequence. Game time matters throughout: Start runs in the first
 * frame and the timers first fire 3 s after it. The last tests build their own engine, to cover a
 * run without audio, a kart without an audio source and refused sample sizes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "game/GameRules.h"
#include "tests/game/voice/VoiceFixture.h"

namespace {

using namespace voice_test;
using KartGame::KartSystems::KeyboardInput;
using engine::LogLevel;

using KartGame::KartSystems::kSteeringLevel;

// Both ends are included, so Range(250, 274) gives 25 values, and a lo above hi gives an empty
// set. Whole numbers of this size are exact as floats.
std::vector<float> Range(int lo, int hi) {
    std::vector<float> v;
    for (int i = lo; i <= hi; ++i) v.push_back(static_cast<float>(i));
    return v;
}

// Log lines about the microphone (the drills warn about their missing links too).
long MicrophoneLines(const engine::LogCapture& log) {
    // The search leaves out the first letter, so that "Microphone" and "microphone" both count.
    const auto lines = log.texts();
    return std::count_if(lines.begin(), lines.end(),
                         [](const std::string& l) { return l.find("icrophone") != std::string::npos; });
}

// Each test begins after the first frame with the default options, so Start has already scheduled
// the timers and read the text fields. Tests that need other options use VoiceFixture directly and
// call Build themselves.
class VoiceInput : public VoiceFixture {
protected:
    void SetUp() override {
        Build();
        Step(1);  // Start
        // Clearing comes last, so lines logged by Build or Start don't count in a test that
        // expects an exact number of lines.
        log.Clear();
    }
    // The pitch check with a chosen folded pitch, as if the analysis had heard it.
    void Hear(float folded) {
        // Writing the folded value skips capture and analysis. The check runs inside this call, so
        // Acceleration and Steering can be read straight after it, without waiting for the 0.2 s
        // timer.
        voice->ammendedPitchValue = folded;
        voice->CheckPitch();
    }
    float MarkerX() const { return marker->transform().localPosition().x; }
};

struct TunerCase {
    int intune, minimum, maximum, tuningnumber, rounded;
    const char* line;  // nullptr: no grade
    float markerX;
};

// Every r here is in forwardvalues. The marker starts at 0.5 and the renderer
// white, so "no grade" shows as both unchanged.
TEST_F(VoiceInput, TheTunerGradesEveryBandAndLeavesTheRestAlone) {
    // The rows pin both sides of the band edges. With d as r minus tuningnumber and centre 262, d
    // from 259 to 265 is in tune, 255 to 258 slightly flat and 266 to 269 slightly sharp; 254 and
    // 270 are very flat and very sharp. The limits are inclusive: 454 is graded with maximum 454
    // but not with 453. For centre 440 the doubling of a folded pitch ends between 227 and 228.
    const TunerCase cases[] = {
        {440, 425, 454, 0, 440, "Note is in tune!", 0.25f},
        {440, 425, 454, 0, 222, "Note is slightly sharp! ", -0.31f},  // doubled to 444
        {440, 425, 454, 0, 227, "Note is very sharp! ", -0.71f},      // 454
        {440, 425, 453, 0, 227, nullptr, 0},                          // 454 above the maximum
        {440, 228, 454, 0, 228, "Note is very flat! ", 1.22f},        // 228 is not doubled
        {440, 229, 454, 0, 228, nullptr, 0},
        {440, 425, 454, 0, 433, "Note is slightly flat! ", 0.83f},
        {440, 425, 454, 0, 432, "Note is very flat! ", 1.22f},
        {440, 433, 454, 0, 432, nullptr, 0},
        {262, 250, 274, 0, 259, "Note is in tune!", 0.25f},
        {262, 250, 274, 0, 265, "Note is in tune!", 0.25f},
        {262, 250, 274, 0, 255, "Note is slightly flat! ", 0.83f},
        {262, 250, 274, 0, 258, "Note is slightly flat! ", 0.83f},
        {262, 250, 274, 0, 266, "Note is slightly sharp! ", -0.31f},
        {262, 250, 274, 0, 269, "Note is slightly sharp! ", -0.31f},
        {262, 254, 274, 0, 254, "Note is very flat! ", 1.22f},
        {262, 255, 274, 0, 254, nullptr, 0},
        {262, 250, 270, 0, 270, "Note is very sharp! ", -0.71f},
        {262, 250, 269, 0, 270, nullptr, 0},
        {440, 425, 454, -2, 438, "Note is in tune!", 0.25f},  // reference 438: d = 440
        {262, 250, 274, 2, 264, "Note is in tune!", 0.25f},
        {262, 250, 274, 2, 257, "Note is slightly flat! ", 0.83f},  // d = 255
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "centre " << c.intune << ", r " << c.rounded << ", offset " << c.tuningnumber);
        tunerRenderer->material.SetColor("_Color", engine::Color::White());
        // Colour, marker and log are reset for each row, or a row without a grade would still show
        // the previous row's result. The odd y and z values show that a grade moves the marker
        // along x alone.
        marker->transform().SetLocalPosition({0.5f, 2.0f, 3.0f});
        log.Clear();
        voice->intunevalue = c.intune;
        voice->minimumvalue = c.minimum;
        voice->maximumvalue = c.maximum;
        voice->tuningnumber = c.tuningnumber;
        // The set holds the rounded pitch itself, so the lookup matches and any missing grade
        // comes from the limits, not from a failed match.
        voice->forwardvalues = {static_cast<float>(c.rounded)};
        // The added 0.2 rounds away again, for example 433.2 to 433, so the grade has to come from
        // the rounded pitch.
        Hear(static_cast<float>(c.rounded) + 0.2f);
        // The kart accelerates fully in graded and ungraded rows alike: being in the forward set
        // decides that, not the tuning.
        EXPECT_EQ(voice->Acceleration(), 1.0f);
        if (!c.line) {
            EXPECT_TRUE(log.texts().empty());
            EXPECT_EQ(tunerRenderer->material.GetColor("_Color"), engine::Color::White());
            EXPECT_EQ(MarkerX(), 0.5f);
            continue;
        }
        EXPECT_EQ(log.texts(LogLevel::Info), std::vector<std::string>{c.line});
        const std::string line = c.line;
        // Green stands for in tune, yellow for slightly off and red for the remaining lines, the
        // "very" ones. Flat and sharp share a colour and differ in the marker's place.
        const engine::Color expected = line == "Note is in tune!" ? engine::Color{0, 1, 0, 1}
                                       : line.find("slightly") != std::string::npos
                                           ? engine::Color{1, 0.9215686f, 0.0156863f, 1}
                                           : engine::Color{1, 0, 0, 1};
        EXPECT_EQ(tunerRenderer->material.GetColor("_Color"), expected);
        EXPECT_EQ(marker->transform().localPosition(), glm::vec3(c.markerX, 2.0f, 3.0f));
    }
}

TEST_F(VoiceInput, ThePitchIsRoundedHalfToEvenBeforeTheLookup) {
    struct Case {
        float folded;
        int set;
    };
    // 260.5 goes down to 260 while 261.5 goes up to 262, since a tie goes to the even neighbour.
    // Rounding halves upwards would give 261 for the first and miss its set.
    for (const Case c : {Case{260.5f, 260}, Case{261.5f, 262}, Case{261.49f, 261}, Case{259.5f, 260}}) {
        voice->forwardvalues = {static_cast<float>(c.set)};
        Hear(c.folded);
        EXPECT_EQ(voice->Acceleration(), 1.0f) << c.folded;
        // The set now holds both neighbours but not the expected value, so a lookup with a
        // tolerance, or one that rounds the other way, would be caught here.
        voice->forwardvalues = {static_cast<float>(c.set + 1), static_cast<float>(c.set - 1)};
        Hear(c.folded);
        EXPECT_EQ(voice->Acceleration(), 0.0f) << c.folded;
    }
}

TEST_F(VoiceInput, NoMatchMeansNoAccelerationAndTheTunerKeepsItsGrade) {
    voice->intunevalue = 262;
    voice->minimumvalue = 250;
    voice->maximumvalue = 274;
    voice->forwardvalues = Range(250, 274);
    // The first note is in the set and on the centre, so it leaves the marker at 0.25. The misses
    // that follow must then leave that value standing.
    Hear(262);
    ASSERT_EQ(MarkerX(), 0.25f);
    log.Clear();
    Hear(300);
    EXPECT_EQ(voice->Acceleration(), 0.0f);
    EXPECT_EQ(MarkerX(), 0.25f);
    EXPECT_TRUE(log.texts().empty());
    Hear(0);  // silence
    EXPECT_EQ(voice->Acceleration(), 0.0f);
}

TEST_F(VoiceInput, TheDownArrowReversesOnlyWhileNoAcceptedPitchSounds) {
    voice->forwardvalues = {262};
    SetDownArrow(engine, true);
    // A frame passes after each change of the key and before the pitch check that depends on it.
    Step(1);
    Hear(300);
    EXPECT_EQ(voice->Acceleration(), -1.0f);
    // The key is still down here: an accepted pitch gives 1 in spite of it, and -1 applies when
    // the pitch matches nothing.
    Hear(262);
    EXPECT_EQ(voice->Acceleration(), 1.0f);
    SetDownArrow(engine, false);
    Step(1);
    Hear(300);
    EXPECT_EQ(voice->Acceleration(), 0.0f);
}

TEST_F(VoiceInput, OnTheSteeringLevelLeftWinsOverRightAndForward) {
    // On this level a turn halves the acceleration and sets the steering to -0.75 for left or 0.75
    // for right. The sets overlap on purpose: 290 is in left (286 to 301) and right (285 to 295),
    // and 392 is in forward and left. 285 lies just below the left set, so right gets its turn.
    level->SetValue(kSteeringLevel);
    voice->forwardvalues = Range(340, 358);
    voice->leftvalues = Range(286, 301);
    voice->rightvalues = Range(285, 295);
    voice->forwardvalues.push_back(392);
    voice->leftvalues.push_back(392);
    struct Case {
        float heard, acceleration, steering;
    };
    for (const Case c : {Case{392, 0.5f, -0.75f},  // forward and left: left
                         Case{350, 1.0f, 0.0f},    // forward only
                         Case{290, 0.5f, -0.75f},  // left and right: left is tested first
                         Case{285, 0.5f, 0.75f},   // right only
                         Case{500, 0.0f, 0.0f}}) {
        Hear(c.heard);
        EXPECT_EQ(voice->Acceleration(), c.acceleration) << c.heard;
        EXPECT_EQ(voice->Steering(), c.steering) << c.heard;
    }
}

TEST_F(VoiceInput, OffTheSteeringLevelSteeringKeepsItsLastValue) {
    voice->leftvalues = {300};
    voice->rightvalues = {310};
    Hear(300);
    EXPECT_EQ(voice->Steering(), 0.0f);  // not the steering level: sets not read
    level->SetValue(kSteeringLevel);
    Hear(310);
    EXPECT_EQ(voice->Steering(), 0.75f);
    // Leaving the steering level freezes the steering at 0.75. Silence afterwards clears the
    // acceleration but does not touch the steering.
    level->SetValue(2);
    Hear(0);
    EXPECT_EQ(voice->Steering(), 0.75f);
    EXPECT_EQ(voice->Acceleration(), 0.0f);
}

TEST_F(VoiceInput, ButtonsAreNeverRaisedByTheVoice) {
    Step(10);
    EXPECT_FALSE(voice->HopPressed());
    EXPECT_FALSE(voice->HopHeld());
    EXPECT_FALSE(voice->BoostPressed());
    EXPECT_FALSE(voice->FirePressed());
}

// ---- timers and listeners ----

TEST_F(VoiceInput, StartUpSchedulesEveryTimer) {
    for (const char* name : {"ChangeNote1", "ChangeNote11", "ChangeNote2", "ChangeNote22", "ChangeNote3",
                             "AutoPilotOff", "ScheduledUpdate", "ChangeNoteCustom", "ChangeNoteWeak"})
        EXPECT_TRUE(voice->IsInvoking(name)) << name;
    EXPECT_EQ(scene().timers().count(), 9u);
    EXPECT_EQ(voice->customPeriod(), 4.0f);
}

// Each timer's first delay and period, as the drills' table gives them. Start
// ran in the first frame, at 0.02 s of game time.
TEST_F(VoiceInput, EveryTimerHasItsFirstDelayAndPeriod) {
    struct Case {
        const char* name;
        double period;
    };
    const Case table[] = {{"ChangeNote1", 5.0},  {"ChangeNote11", 5.0},    {"ChangeNote2", 3.5},
                          {"ChangeNote22", 3.5}, {"ChangeNote3", 2.5},     {"AutoPilotOff", 5.0},
                          {"ScheduledUpdate", 0.2}, {"ChangeNoteCustom", 4.0},  // the field says "4"
                          {"ChangeNoteWeak", 3.5}};  // level 2's period
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        // The due time is absolute game time, not a remaining delay, so the 0.02 s at which Start
        // ran is added to the 3 s.
        auto pending = scene().timers().Find(voice, c.name);
        ASSERT_TRUE(pending.has_value());
        EXPECT_NEAR(pending->due, 0.02 + 3.0, 1e-9);
        EXPECT_NEAR(pending->period, c.period, 1e-9);
    }
}

TEST_F(VoiceInput, ThePitchCheckRunsFromThreeSecondsOnEveryFifthOfASecond) {
    voice->forwardvalues = Range(425, 440);
    singer->Hold(440, 0.5f);
    // SetUp already used one frame of 0.02 s, so this stops at 2.92 s, before the checks fall due
    // at 3.02 s. The zeros below show that nothing is analysed earlier.
    StepSeconds(2.9);  // 2.92 s since start-up
    EXPECT_EQ(voice->ammendedPitchValue, 0.0f);
    EXPECT_EQ(voice->Acceleration(), 0.0f);
    StepSeconds(0.1);  // 3.02 s: the first check ran
    EXPECT_NEAR(voice->ammendedPitchValue, 220.7f, 1.0f);  // 441 Hz halved
    singer->Silence();
    // One period later the next check runs and must bring the value down to zero, not keep the
    // last note.
    StepSeconds(0.2);
    EXPECT_EQ(voice->ammendedPitchValue, 0.0f);
}

TEST_F(VoiceInput, APeriodChangeReschedulesOnlyTheCustomDrill) {
    periodField->SetText("2");
    EXPECT_EQ(voice->customPeriod(), 2.0f);
    EXPECT_TRUE(voice->IsInvoking("ChangeNoteCustom"));
    // The count stays at nine because the new period replaces the old timer. A second timer under
    // the same name would make it ten.
    EXPECT_EQ(scene().timers().count(), 9u);
    periodField->SetText("2,5");  // a comma as the decimal mark
    EXPECT_EQ(voice->customPeriod(), 2.5f);

    periodField->SetText("soon");
    EXPECT_FALSE(voice->IsInvoking("ChangeNoteCustom"));
    EXPECT_EQ(voice->customPeriod(), 0.0f);
    EXPECT_EQ(scene().timers().count(), 8u);  // the other eight untouched
    // Zero and negative numbers are refused like text that is no number: the drill stays stopped
    // and each adds a warning, which with "soon" makes three.
    periodField->SetText("0");
    periodField->SetText("-3");
    EXPECT_FALSE(voice->IsInvoking("ChangeNoteCustom"));
    EXPECT_EQ(log.texts(LogLevel::Warning).size(), 3u);
    EXPECT_TRUE(log.texts(LogLevel::Error).empty());
    periodField->SetText("0.01");  // would run many times a frame
    // Short periods are raised to 0.2 s instead of refused, so this text starts the stopped drill
    // again.
    EXPECT_EQ(voice->customPeriod(), 0.2f);
    periodField->SetText("7");
    EXPECT_EQ(voice->customPeriod(), 7.0f);
    EXPECT_TRUE(voice->IsInvoking("ChangeNoteCustom"));
    EXPECT_EQ(scene().timers().count(), 9u);
}

TEST_F(VoiceInput, TheTuningFieldSetsTheOffsetAndABadTextKeepsIt) {
    EXPECT_EQ(voice->tuningnumber, 0);
    // The offset is the entered pitch minus 440, so 442 gives 2 and 438 gives -2.
    tuningField->SetText("442");
    EXPECT_EQ(voice->tuningnumber, 2);
    tuningField->SetText("438");
    EXPECT_EQ(voice->tuningnumber, -2);
    // A half-typed number is still a whole number and is accepted: 43 - 440 = -397. The three bad
    // texts below, including the fraction 440.5, must leave exactly this value.
    tuningField->SetText("43");
    EXPECT_EQ(voice->tuningnumber, -397);
    tuningField->SetText("");
    tuningField->SetText("440.5");
    tuningField->SetText("x");
    EXPECT_EQ(voice->tuningnumber, -397);
    EXPECT_EQ(log.texts(LogLevel::Warning).size(), 3u);
}

// A row holds the two field texts and what Start should make of them: the tuning offset, whether
// the custom drill is scheduled, and the number of warnings.
struct StartUpTexts {
    const char* name;
    std::string tuning, period;
    int tuningnumber;
    bool custom;
    std::size_t warnings;
};

// It derives from VoiceFixture and not VoiceInput, whose SetUp would build the scene with default
// texts before the parameters could be applied.
class VoiceStartUp : public VoiceFixture, public ::testing::WithParamInterface<StartUpTexts> {};

TEST_P(VoiceStartUp, BadTextsAtStartUpGiveOneClearWarningEach) {
    const auto& p = GetParam();
    VoiceOptions o;
    o.tuningText = p.tuning;
    o.periodText = p.period;
    Build(o);
    Step(1);
    EXPECT_EQ(voice->tuningnumber, p.tuningnumber);
    EXPECT_EQ(voice->IsInvoking("ChangeNoteCustom"), p.custom);
    EXPECT_EQ(log.texts(LogLevel::Warning).size(), p.warnings);
    EXPECT_TRUE(log.texts(LogLevel::Error).empty());
    // A refused text may stop the custom drill but not the pitch check, without which singing
    // would no longer drive the kart.
    EXPECT_TRUE(voice->IsInvoking("ScheduledUpdate"));
    // Ten seconds take in the first firing of the timers at about 3 s and several repeats, so a
    // bad value that does harm later would show here.
    StepSeconds(10);  // and the game runs on
}

// "nan" and "inf" are listed because common number parsers accept them, so a check for parse
// errors alone would let them through as periods. The last argument names each test after its row,
// and GoogleTest needs those names to be unique.
INSTANTIATE_TEST_SUITE_P(Texts, VoiceStartUp,
                         ::testing::Values(StartUpTexts{"Standard", "440", "4", 0, true, 0},
                                           StartUpTexts{"Spaced", " 442 ", "1.5", 2, true, 0},
                                           StartUpTexts{"EmptyTuning", "", "4", 0, true, 1},
                                           StartUpTexts{"BothBad", "A=440", "", 0, false, 2},
                                           StartUpTexts{"ZeroPeriod", "440", "0", 0, false, 1},
                                           StartUpTexts{"NegativePeriod", "440", "-2", 0, false, 1},
                                           StartUpTexts{"NaNPeriod", "440", "nan", 0, false, 1},
                                           StartUpTexts{"InfinitePeriod", "440", "inf", 0, false, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- auto-steering ----

TEST_F(VoiceInput, ReachingTheLastWaypointWrapsToTheFirst) {
    EXPECT_EQ(voice->target, &waypoints[0]->transform());
    auto& kart = voice->transform();
    // At 4.9 units from the waypoint the kart already counts as having arrived, so the index moves
    // on in the next frame.
    kart.SetPosition(waypoints[0]->transform().position() + glm::vec3(0, 0, 4.9f));
    Step(1);
    EXPECT_EQ(voice->num, 1);
    EXPECT_EQ(voice->target, &waypoints[1]->transform());
    kart.SetPosition(waypoints[2]->transform().position());
    Step(1);
    EXPECT_EQ(voice->num, 1);  // only the current waypoint counts
    // The kart still stands at waypoint 2, so making that one current completes it in the next
    // frame, and the index wraps from 2 to 0.
    voice->num = 2;
    Step(1);
    EXPECT_EQ(voice->num, 0);
    EXPECT_EQ(voice->target, &waypoints[0]->transform());
}

TEST_F(VoiceInput, TheKartTurnsTowardsItsTargetExceptOnTheSteeringLevel) {
    auto& kart = voice->transform();
    kart.SetPosition({0, 0, 0});
    voice->target = &waypoints[1]->transform();  // at (50, 0, 50): 45 degrees right of +Z
    Step(1, 0.02);                               // factor 5 x 0.02 = 0.1 of the way
    const glm::quat look = glm::quatLookAtLH(glm::normalize(glm::vec3(50, 0, 50)), glm::vec3(0, 1, 0));
    const glm::quat expected = glm::normalize(glm::mix(glm::quat(1, 0, 0, 0), look, 0.1f));
    // A quaternion and its negative describe the same rotation, so the absolute dot product is
    // compared: 1 means equal, whichever sign came out.
    EXPECT_NEAR(std::fabs(glm::dot(kart.rotation(), expected)), 1.0f, 1e-5f);
    // Each frame covers a tenth of the angle that is left, so the turn slows as it nears the
    // target. After 3 s the rest is below the tolerance, and 45 degrees gives equal x and z of
    // sqrt(0.5).
    StepSeconds(3);
    const glm::vec3 f = kart.forward();
    EXPECT_NEAR(f.x, std::sqrt(0.5f), 1e-3f);
    EXPECT_NEAR(f.z, std::sqrt(0.5f), 1e-3f);

    level->SetValue(kSteeringLevel);
    voice->target = &waypoints[2]->transform();  // behind
    StepSeconds(1);
    EXPECT_NEAR(kart.forward().x, std::sqrt(0.5f), 1e-3f);  // not turned
}

// ---- microphone ----

TEST_F(VoiceInput, TheMicrophoneIsPlayedButNotHeard) {
    float db = 0;
    ASSERT_TRUE(audio->mixer().GetFloat("masterVolume", db));
    EXPECT_EQ(db, 0.0f);  // until the first samples arrive, the next frame
    Step(1);
    ASSERT_TRUE(audio->mixer().GetFloat("masterVolume", db));
    EXPECT_EQ(db, -80.0f);
    singer->Hold(440, 0.8f);
    StepSeconds(0.5);
    // The output must be exactly zero while the singer holds a loud note. The level above 0.5
    // below then proves that the analysis still gets the samples, so the muting comes after the
    // point where they are read.
    for (float s : device->LatestOutput(2048)) ASSERT_EQ(s, 0.0f);
    voice->AnalyzeSound();
    EXPECT_GT(voice->rmsValue, 0.5f);
    EXPECT_EQ(voice->sampleRate(), 48000);
    EXPECT_TRUE(voice->microphoneAvailable());
}

// A restart reloads the scene: the new component captures afresh and hears at once.
TEST_F(VoiceInput, AfterASceneReloadTheNewComponentHearsAgain) {
    singer->Hold(330, 0.5f);
    // The scheduled checks start about 3 s after the component's Start, so 3.5 s is long enough
    // for several, and no direct call to AnalyzeSound is needed.
    StepSeconds(3.5);
    ASSERT_NEAR(voice->pitchValue, 330.0f, 3.0f);
    ASSERT_TRUE(engine.LoadSceneNow("Test").ok());
    ASSERT_NE(voice, nullptr);
    // Zero shows that this is a new component and not the old one with its 330 Hz.
    EXPECT_EQ(voice->pitchValue, 0.0f);
    singer->Hold(392, 0.5f);
    StepSeconds(3.5);
    EXPECT_TRUE(voice->microphoneAvailable());
    EXPECT_NEAR(voice->pitchValue, 392.0f, 3.0f);
    // Still nine and not eighteen: the timers of the unloaded component must not live on.
    EXPECT_EQ(scene().timers().count(), 9u);
}

// The capture loops over a 10 s clip. One that stopped when its clip was full
// would go deaf 10 s into a race (the source would replay the old clip, so
// the first note would seem to sound for ever).
TEST_F(VoiceInput, TheCaptureLoopsOverATenSecondClipAndHearsLongAfterIt) {
    auto clip = voice->gameObject().GetComponent<engine::AudioSource>()->clip();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->frames(), 10 * 48000);
    EXPECT_EQ(clip->frequency(), 48000);
    singer->Hold(330, 0.5f);
    StepSeconds(12.0);
    singer->Hold(392, 0.5f);
    StepSeconds(11.0);  // 23 s: twice round the clip
    voice->AnalyzeSound();
    EXPECT_NEAR(voice->pitchValue, 392.0f, 3.0f);
    // The same capture all along: not ended at the clip's end and started again.
    EXPECT_TRUE(audio->microphone().IsRecording());
    EXPECT_EQ(voice->gameObject().GetComponent<engine::AudioSource>()->clip(), clip);
    // GetPosition counts within the clip and starts over at each wrap, while framesCaptured keeps
    // growing. After 23 s, about 1,104,000 frames, two full rounds of 480,000 lie behind the
    // current position.
    EXPECT_EQ(audio->microphone().framesCaptured(), audio->microphone().GetPosition() + 2 * 10 * 48000);
    EXPECT_EQ(MicrophoneLines(log), 0);
}

// A headset plugged in while the menu is open (game time nearly stopped) is
// found within the retry period of real time, without a restart, and without a
// log line for every attempt.
TEST_F(VoiceFixture, AMicrophonePluggedInDuringTheMenuIsFoundWithoutARestart) {
    VoiceOptions o;
    o.plugged = false;
    Build(o);
    // At this scale 3 s of game time would take 300,000 s, so a retry tied to game time would not
    // come round during the test.
    engine.time().SetTimeScale(0.00001f);
    Step(1);
    EXPECT_FALSE(voice->microphoneAvailable());
    EXPECT_TRUE(status->gameObject().activeSelf());
    StepSeconds(20.0);  // ten retries
    EXPECT_EQ(log.texts().size(), 1u) << "one warning, no line per retry";

    singer->Hold(330, 0.5f);
    headset->Plug(true);
    // Slightly more than the 2 s between two looks, so at least one falls after the headset is
    // plugged in.
    StepSeconds(2.1);
    EXPECT_TRUE(voice->microphoneAvailable());
    EXPECT_FALSE(status->gameObject().activeSelf());
    EXPECT_EQ(log.texts(LogLevel::Info), std::vector<std::string>{"Microphone found: singing drives the kart again"});
    float db = 0;
    ASSERT_TRUE(audio->mixer().GetFloat("masterVolume", db));
    EXPECT_EQ(db, -80.0f);
    StepSeconds(0.5);
    // Analysis is called directly because the pitch timer, which runs on game time, has hardly
    // moved.
    voice->AnalyzeSound();
    EXPECT_NEAR(voice->pitchValue, 330.0f, 3.0f);
}

// Unplugged during a race: the message comes back, the kart coasts (no old
// note replayed from the clip), and singing drives again once it is back.
TEST_F(VoiceFixture, AnUnpluggedMicrophoneShowsTheMessageTheKartCoastsAndItResumesWhenBack) {
    Build();
    // Half of 441 is 220.5, so the measured pitch may round to 220 or 221. Both are accepted to
    // keep the test steady.
    voice->forwardvalues = {220, 221};  // A4 folded
    singer->Hold(441, 0.5f);
    StepSeconds(3.5);
    ASSERT_EQ(voice->Acceleration(), 1.0f);
    log.Clear();

    headset->Plug(false);
    // The checks run at 3.42 s and 3.62 s, and these two frames end at 3.54 s. The acceleration
    // must therefore drop because of the unplugging itself, not at the next check.
    Step(2);
    EXPECT_FALSE(voice->microphoneAvailable());
    EXPECT_EQ(voice->Acceleration(), 0.0f);
    EXPECT_TRUE(status->gameObject().activeSelf());
    ASSERT_EQ(log.texts(LogLevel::Warning).size(), 1u);
    EXPECT_NE(log.texts(LogLevel::Warning)[0].find("disconnected"), std::string::npos);
    StepSeconds(5.0);  // pitch checks keep running on silence
    EXPECT_EQ(voice->Acceleration(), 0.0f);
    EXPECT_EQ(voice->pitchValue, 0.0f);
    EXPECT_EQ(MicrophoneLines(log), 1) << "one warning, no line per retry";

    headset->Plug(true);
    // This covers a wait of up to 2 s for the next look at the devices, and then a pitch check on
    // fresh samples.
    StepSeconds(2.5);
    EXPECT_TRUE(voice->microphoneAvailable());
    EXPECT_FALSE(status->gameObject().activeSelf());
    EXPECT_EQ(voice->Acceleration(), 1.0f);
}

TEST_F(VoiceFixture, WithoutAMicrophoneTheGameSaysSoAndDrivesOn) {
    VoiceOptions o;
    o.microphone = false;
    Build(o);
    Step(1);
    EXPECT_FALSE(voice->microphoneAvailable());
    const auto warnings = log.texts(engine::LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("No microphone"), std::string::npos);
    EXPECT_TRUE(status->gameObject().activeSelf());
    // The player reads the same words as the log, so a change to one text must reach the other.
    EXPECT_EQ(status->text, warnings[0]);
    EXPECT_TRUE(voice->IsInvoking("ScheduledUpdate"));
    SetDownArrow(engine, true);
    // The down arrow takes effect through the scheduled pitch check, which starts at about 3 s and
    // has to run without a microphone too.
    StepSeconds(3.5);
    EXPECT_EQ(voice->Acceleration(), -1.0f);  // the keys still drive
    EXPECT_EQ(voice->dbValue, -160.0f);
}

TEST(VoiceWithoutAudio, ARunWithoutAudioHasNoMicrophoneAndNoCrash) {
    // No audio system is added to this engine, so the component has to cope with its absence from
    // Start onwards.
    engine::Engine engine;
    engine::LogCapture log;
    KeyboardInput* voice = nullptr;
    engine.RegisterScene("S", [&](engine::Scene& s) { voice = &s.CreateObject("Kart").AddComponent<KeyboardInput>(); });
    ASSERT_TRUE(engine.LoadSceneNow("S").ok());
    // 200 frames of 0.02 s make 4 s, enough for the timers to start and for the pitch check to run
    // several times without audio.
    engine.Run(200, 0.02);
    EXPECT_FALSE(voice->microphoneAvailable());
    EXPECT_EQ(voice->Acceleration(), 0.0f);
    EXPECT_EQ(voice->pitchValue, 0.0f);
    EXPECT_EQ(voice->dbValue, -160.0f);
    // No status line in this scene: the component made one, on a canvas, saying why.
    engine::GameObject* shown = engine.activeScene()->Find("microphonestatus");
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(shown->GetComponent<engine::Canvas>(), nullptr);
    ASSERT_NE(shown->GetComponent<engine::Text>(), nullptr);
    EXPECT_EQ(voice->microphonestatus, shown->GetComponent<engine::Text>());
    EXPECT_NE(shown->GetComponent<engine::Text>()->text.find("No microphone"), std::string::npos);
    // Locals are destroyed in reverse order, so the log capture would go before the engine.
    // Unloading here ends the scene while the capture still exists; voice and shown must not be
    // used after it.
    engine.UnloadScene();
}

}  // namespace

namespace {

// The component brings its own audio source when the scene gave it none.
TEST(VoiceOwnSource, AKartWithoutAnAudioSourceGetsOneAndHearsTheSinger) {
    engine::Engine engine;
    engine::LogCapture log;
    auto& audio = engine.AddSystem<engine::AudioSystem>(engine, std::make_unique<engine::OfflineAudioDevice>(44100, 1));
    auto singer = std::make_shared<engine::SynthSinger>(engine::SingerVoice::Pure(), 1);
    singer->Hold(330, 0.5f);
    // The singer is connected before the scene loads, so the component finds a capture source when
    // it starts.
    audio.microphone().UseCaptureSource(singer);
    KeyboardInput* voice = nullptr;
    engine.RegisterScene("S", [&](engine::Scene& s) { voice = &s.CreateObject("Kart").AddComponent<KeyboardInput>(); });
    ASSERT_TRUE(engine.LoadSceneNow("S").ok());
    // This is 0.6 s, long enough to capture samples but short of the first scheduled check, hence
    // the direct call to AnalyzeSound below.
    engine.Run(30, 0.02);
    ASSERT_NE(voice->gameObject().GetComponent<engine::AudioSource>(), nullptr);
    EXPECT_TRUE(voice->gameObject().GetComponent<engine::AudioSource>()->isPlaying());
    voice->AnalyzeSound();
    EXPECT_EQ(voice->sampleRate(), 44100);
    // 330 Hz lies between bin 15 at about 323 Hz and bin 16 at about 344.5 Hz. Neither centre is
    // within 3 Hz, so the pitch has to be interpolated between bins.
    EXPECT_NEAR(voice->pitchValue, 330.0f, 3.0f);  // bins of 21.5 Hz at 44.1 kHz
    // This pitch is low enough not to be halved, so the folded value equals the measured one,
    // unlike the 441 Hz note in the timer test.
    EXPECT_NEAR(voice->ammendedPitchValue, 330.0f, 3.0f);
    engine.UnloadScene();
}

// A spectrum size the platform refuses falls back to the default with a warning.
TEST(VoiceSizes, AnUnacceptedBinSizeFallsBackTo1024) {
    engine::Engine engine;
    engine::LogCapture log;
    engine.AddSystem<engine::AudioSystem>(engine, std::make_unique<engine::OfflineAudioDevice>());
    KeyboardInput* voice = nullptr;
    engine.RegisterScene("S", [&](engine::Scene& s) {
        voice = &s.CreateObject("Kart").AddComponent<KeyboardInput>();
        // 1000 is not a power of two. Both sizes are set while the scene is built, before the
        // first frame runs Start, and are corrected by the time the frames below have run.
        voice->binSize = 1000;
        voice->qSamples = 0;
    });
    ASSERT_TRUE(engine.LoadSceneNow("S").ok());
    engine.Run(5, 0.02);
    EXPECT_EQ(voice->binSize, 1024);
    EXPECT_EQ(voice->qSamples, 1024);
    // Analysing after the correction shows that the replaced sizes work, and with no singer the
    // level sits at its floor of -160 dB.
    voice->AnalyzeSound();
    EXPECT_EQ(voice->dbValue, -160.0f);
    engine.UnloadScene();
}

}  // namespace
