// Whole races on the small test track: scripted karts on real bodies drive
// through real trigger boxes; the track manager counts, times, stops and
// keeps records in a real folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <optional>

#include "game/track/KartRepositionTrigger.h"
#include "game/track/TrackRecord.h"
#include "game/ui/PreferenceKeys.h"
#include "tests/game/track/RaceFixture.h"

namespace {

using namespace race_testing;
using KartGame::Track::TrackRecord;
using KartGame::Track::TrackRecordStore;

void ExpectNear(glm::vec3 got, glm::vec3 want, const char* what) {
    EXPECT_LT(glm::length(got - want), 1e-4f) << what << ": " << got.x << ", " << got.y << ", " << got.z;
}

float Sum(const std::vector<float>& v) { return std::accumulate(v.begin(), v.end(), 0.0f); }

TEST_F(RaceFixture, KartsWaitWithoutControlUntilTheStart) {
    LoadRace();
    Step(30);
    EXPECT_FALSE(karts[0].movement->IsControlled());
    EXPECT_FALSE(manager->IsRaceRunning());
    EXPECT_EQ(karts[0].racer->GetCurrentLap(), 0);
    BeginRace();
    EXPECT_TRUE(manager->IsRaceRunning());
    EXPECT_TRUE(karts[0].movement->IsControlled());
    EXPECT_FLOAT_EQ(finishsign->transform().position().y, 10.0f);
    EXPECT_FLOAT_EQ(finishsign->transform().position().x, 3.0f);
    StepSeconds(0.5);
    EXPECT_EQ(karts[0].racer->GetCurrentLap(), 1) << "the first crossing, 0.4 s after the start";
}

TEST_F(RaceFixture, AThreeLapRaceStopsAtTheFourthCrossingWithTimesTakenBeforeTheLapCloses) {
    LoadRace();
    BeginRace();
    StepSeconds(9.3);  // crossings at 0.4, 3.4, 6.4 s; the fourth at 9.4 s
    EXPECT_TRUE(manager->IsRaceRunning());
    EXPECT_EQ(karts[0].racer->GetCurrentLap(), 3);
    StepSeconds(0.2);
    EXPECT_FALSE(manager->IsRaceRunning());
    Kart& k = karts[0];
    EXPECT_EQ(k.racer->GetCurrentLap(), 4) << "total + 1 after the last crossing";
    ASSERT_EQ(k.racer->GetLapTimes().size(), 3u);
    for (float lap : k.racer->GetLapTimes()) EXPECT_NEAR(lap, kLoopSeconds, kStepTolerance);
    EXPECT_FALSE(k.movement->IsControlled());
    EXPECT_TRUE(k.racer->isTimerPaused());
    EXPECT_FLOAT_EQ(finishsign->transform().position().y, 0.5f);

    // Read off the timer before the crossing moved it: the lap record is a
    // real lap, not the 0 of the lap just begun.
    const auto& laps = k.racer->GetLapTimes();
    const float best = *std::min_element(laps.begin(), laps.end());
    EXPECT_FLOAT_EQ(manager->SessionBestLap(), best);
    EXPECT_FLOAT_EQ(manager->HistoricalBestLap(), best);
    EXPECT_NEAR(manager->SessionBestRace(), Sum(laps), 1e-4f);
    EXPECT_NEAR(manager->HistoricalBestRace(), 3 * kLoopSeconds, 3 * kStepTolerance);

    // Counted once, reported, and saved: the lap to lap count 1, the race to 3.
    EXPECT_EQ(preferences->GetInt("LapsCompleted", 0), 1);
    EXPECT_EQ(engine::PreferenceStore(temp.path() / "preferences.json").GetInt("LapsCompleted", 0), 1)
        << "saved at once";
    EXPECT_THAT(log.texts(), testing::Contains("Coroutine called."));
    TrackRecordStore store(temp.path());
    TrackRecord lap = store.Load("Test", 1).value();
    EXPECT_EQ(lap.laps, 1);
    EXPECT_FLOAT_EQ(lap.time, best);
    EXPECT_EQ(lap.name, "Kart");
    EXPECT_EQ(lap.trackName, "Test");
    TrackRecord race = store.Load("Test", 3).value();
    EXPECT_EQ(race.laps, 3);
    EXPECT_FLOAT_EQ(race.time, manager->HistoricalBestRace());

    // Crossings after the stop do nothing, and wait for nothing.
    k.movement->teleport = glm::vec3(0, 0.5f, -5);
    Step(2);
    k.movement->teleport = glm::vec3(0, 0.5f, 0);
    Step(3);
    EXPECT_EQ(k.racer->GetCurrentLap(), 4);
    EXPECT_EQ(scene().routineCount(), 0u);
}

TEST_F(RaceFixture, FirstRunCreatesTheFolderAndTwoEmptyFilesAndShowsNoTimes) {
    LoadRace();
    EXPECT_EQ(std::filesystem::file_size(RecordFile("Test", 1)), 0u);
    EXPECT_EQ(std::filesystem::file_size(RecordFile("Test", 3)), 0u);
    EXPECT_EQ(manager->SessionBestLap(), -1.0f);
    EXPECT_EQ(manager->SessionBestRace(), -1.0f);
    EXPECT_EQ(manager->HistoricalBestLap(), -1.0f);
    EXPECT_EQ(manager->HistoricalBestRace(), -1.0f);
}

TEST_F(RaceFixture, ASkippedCheckpointBlocksTheCreditUntilItIsDriven) {
    TrackOptions narrow;
    narrow.checkpoint2Width = 4;  // x from -2 to 2
    InstallPlatform();
    Load([&](engine::Scene& s) {
        BuildTrack(s, narrow);
        AddKart(s, "Kart", {6, 0.5f, -5});  // a lane that misses checkpoint 2
    });
    BeginRace();
    StepSeconds(0.5);
    ASSERT_EQ(karts[0].racer->GetCurrentLap(), 1);
    karts[0].movement->laneAtLoop = 6.0f;
    StepSeconds(3.0);  // to 3.5 s: through the line again (3.4 s), checkpoint 2 skipped
    EXPECT_EQ(karts[0].racer->GetCurrentLap(), 1);
    EXPECT_EQ(manager->NextCheckpointOf(karts[0].racer), checkpoints[2]);
    karts[0].movement->laneAtLoop = 0.0f;  // from the loop that starts at 6 s, through checkpoint 2
    StepSeconds(5.0);  // to 8.5 s: the line and checkpoint 1 again (not expected), then checkpoint 2 at 8.1 s
    EXPECT_EQ(karts[0].racer->GetCurrentLap(), 1);
    EXPECT_EQ(manager->NextCheckpointOf(karts[0].racer), checkpoints[0]);
    StepSeconds(1.0);  // the line at 9.4 s
    EXPECT_EQ(karts[0].racer->GetCurrentLap(), 2);
    ASSERT_EQ(karts[0].racer->GetLapTimes().size(), 1u);
    EXPECT_NEAR(karts[0].racer->GetLapTimes()[0], 3 * kLoopSeconds, kStepTolerance) << "three loops for one lap";
}

TEST_F(RaceFixture, ACrossingBeforeTheStartIsReplayedOnceWhenTheRaceStarts) {
    LoadRace({}, {0, 0.5f, 0});  // parked on the start/finish line
    Step(5);
    EXPECT_EQ(karts[0].racer->GetCurrentLap(), 0);
    EXPECT_EQ(scene().routineCount(), 1u);
    // Out and back in during the countdown: still one replay waiting.
    karts[0].movement->teleport = glm::vec3(0, 0.5f, -5);
    Step(2);
    karts[0].movement->teleport = glm::vec3(0, 0.5f, 0);
    Step(2);
    EXPECT_EQ(scene().routineCount(), 1u);
    EXPECT_EQ(karts[0].racer->GetCurrentLap(), 0);
    BeginRace();
    Step(1);
    EXPECT_EQ(karts[0].racer->GetCurrentLap(), 1) << "replayed: lap 1 begins";
    EXPECT_EQ(manager->NextCheckpointOf(karts[0].racer), checkpoints[1]);
    EXPECT_EQ(scene().routineCount(), 0u);
}

TEST_F(RaceFixture, WithTwoRacersTheFirstIsFrozenAndTheSecondFinishesItsLastLap) {
    InstallPlatform();
    Load([&](engine::Scene& s) {
        BuildTrack(s, {});
        AddKart(s, "Fast", {-5, 0.5f, -5}, 10.0f);   // 3 s a loop
        AddKart(s, "Slow", {5, 0.5f, -5}, 7.5f);     // 4 s a loop
    });
    BeginRace();
    StepSeconds(9.6);  // the fast kart's fourth crossing at 9.4 s
    Kart& fast = karts[0];
    Kart& slow = karts[1];
    EXPECT_EQ(fast.racer->GetCurrentLap(), 4);
    EXPECT_FALSE(fast.movement->IsControlled());
    EXPECT_TRUE(manager->IsRaceRunning()) << "the slow kart is still on its laps";
    EXPECT_TRUE(slow.movement->IsControlled());
    const float fastRace = fast.racer->GetRaceTime();
    StepSeconds(1.0);
    EXPECT_FLOAT_EQ(fast.racer->GetRaceTime(), fastRace) << "frozen";
    // The slow kart crosses at 4/7.5 = 0.533 s, then every 4 s: its fourth at 12.53 s.
    StepSeconds(1.8);  // to 12.4 s
    EXPECT_TRUE(manager->IsRaceRunning());
    EXPECT_EQ(slow.racer->GetCurrentLap(), 3);
    StepSeconds(0.3);
    EXPECT_FALSE(manager->IsRaceRunning());
    ASSERT_EQ(slow.racer->GetLapTimes().size(), 3u) << "the last lap of the second kart counts";
    EXPECT_NEAR(slow.racer->GetRaceTime(), 12.0f, 3 * kStepTolerance);
    EXPECT_NEAR(manager->HistoricalBestRace(), fastRace, 1e-4f) << "the faster race is the record";
    EXPECT_EQ(preferences->GetInt("LapsCompleted", 0), 1) << "one race, however many karts";
}

TEST_F(RaceFixture, ARequestBeforeTheFirstCrossingGoesToTheLastCheckpointAndKeepsControlOff) {
    LoadRace();
    Step(2);
    ASSERT_TRUE(checkpoints[2]->hasResetPose());
    ExpectNear(checkpoints[2]->ResetPosition(), {0, 0, 16}, "the ground top under checkpoint 2");
    karts[0].movement->transform().SetRotation(glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0)));
    manager->ReplaceMovable(karts[0].movement);
    Step(1);
    ExpectNear(karts[0].movement->transform().position(), {0, 0, 16}, "on the reset pose");
    const glm::quat r = karts[0].movement->transform().rotation();
    EXPECT_GT(std::abs(glm::dot(r, checkpoints[2]->ResetRotation())), 0.99999f);
    EXPECT_FALSE(karts[0].movement->IsControlled()) << "uncontrolled during the countdown, uncontrolled after";

    // A kart whose centre rests half a unit above the road lands resting on it.
    repositioner->restHeight = 0.5f;
    manager->ReplaceMovable(karts[0].movement);
    Step(1);
    ExpectNear(karts[0].movement->transform().position(), {0, 0.5f, 16}, "resting on the road");
}

TEST_F(RaceFixture, AControlledKartIsPutBackAtTheCheckpointBeforeItsNextAndKeepsControl) {
    LoadRace();
    BeginRace();
    StepSeconds(1.4);  // past the line (0.4 s), before checkpoint 1 (1.2 s)... and through it
    ASSERT_EQ(manager->NextCheckpointOf(karts[0].racer), checkpoints[2]);
    manager->ReplaceMovable(karts[0].movement);
    EXPECT_TRUE(karts[0].movement->IsControlled()) << "given back at once by the instant repositioner";
    Step(1);
    EXPECT_NEAR(karts[0].movement->transform().position().z, 8.0f, 1e-4f) << "checkpoint 1, the last one passed";
    // Each request gives control back once: the listener is gone afterwards.
    EXPECT_EQ(repositioner->OnRepositionComplete.listenerCount(), 0u);
}

TEST_F(RaceFixture, TheResetButtonAsksForThePlayersKart) {
    InstallPlatform();
    KartGame::Track::KartRepositionTrigger* trigger = nullptr;
    Load([&](engine::Scene& s) {
        BuildTrack(s, {});
        Kart& k = AddKart(s, "Kart", {0, 0.5f, -5});
        trigger = &k.movement->gameObject().AddComponent<KartGame::Track::KartRepositionTrigger>();
        trigger->movable.Set(k.movement);
        trigger->trackManager = manager;
    });
    Step(2);
    input->Tap(engine::InputButton::Reset);
    Step(2);
    EXPECT_NEAR(karts[0].movement->transform().position().z, 16.0f, 1e-4f);
}

// A scene lap total of 0 with no dropdown to replace it would stop the race at
// the first crossing, before any lap: it counts as one lap.
TEST_F(RaceFixture, ASceneLapTotalOfZeroWithoutADropdownRacesOneLap) {
    InstallPlatform();
    Load([&](engine::Scene& s) {
        TrackOptions zero;
        zero.sceneLapTotal = 0;
        BuildTrack(s, zero);
        manager->lapsdropdown = nullptr;
        AddKart(s, "Kart", {0, 0.5f, -5});
    });
    EXPECT_EQ(manager->raceLapTotal, 1);
    BeginRace();
    StepSeconds(1.0);
    EXPECT_TRUE(manager->IsRaceRunning()) << "the start line only began the lap";
    StepSeconds(2.6);
    EXPECT_FALSE(manager->IsRaceRunning());
    EXPECT_EQ(karts[0].racer->GetLapTimes().size(), 1u);
}

TEST_F(RaceFixture, AOneLapRaceKeepsTheRaceRecordInTheLapFile) {
    TrackOptions one;
    one.dropdownIndex = 0;
    LoadRace(one);
    EXPECT_EQ(manager->raceLapTotal, 1);
    BeginRace();
    StepSeconds(3.6);
    ASSERT_FALSE(manager->IsRaceRunning());
    TrackRecord saved = TrackRecordStore(temp.path()).Load("Test", 1).value();
    EXPECT_EQ(saved.laps, 1);
    EXPECT_FLOAT_EQ(saved.time, karts[0].racer->GetRaceTime());
}

TEST_F(RaceFixture, TheDropdownsLapCountDecidesWhichBestRaceIsShownAndBeaten) {
    // Stored: a 3-lap record (the scene's count) and a slow 2-lap record (the player's choice).
    TrackRecordStore store(temp.path());
    TrackRecord three;
    three.trackName = "Test";
    three.laps = 3;
    three.time = 8.5f;
    three.name = "Ghost";
    TrackRecord two = three;
    two.laps = 2;
    two.time = 7.0f;
    ASSERT_TRUE(store.Save(three).ok());
    ASSERT_TRUE(store.Save(two).ok());

    TrackOptions choice;
    choice.dropdownIndex = 1;  // 2 laps
    LoadRace(choice);
    EXPECT_EQ(manager->raceLapTotal, 2);
    EXPECT_FLOAT_EQ(manager->HistoricalBestRace(), 7.0f) << "the record of the count that will be driven";
    BeginRace();
    StepSeconds(6.6);  // two laps of 3 s beat 7 s
    ASSERT_FALSE(manager->IsRaceRunning());
    EXPECT_NEAR(store.Load("Test", 2).value().time, 6.0f, 2 * kStepTolerance);
    EXPECT_EQ(store.Load("Test", 3).value(), three) << "the 3-lap record is untouched";
}

TEST_F(RaceFixture, ChangingTheLapsLogsAndTakesEffectAtOnce) {
    LoadRace();
    log.Clear();
    lapsdropdown->SetValue(0);
    EXPECT_EQ(log.texts(engine::LogLevel::Info), (std::vector<std::string>{"0", "3"}));
    EXPECT_EQ(manager->raceLapTotal, 1);
    // Lowered below the lap being driven: the racer stops at its next crossing.
    lapsdropdown->SetValue(2);
    BeginRace();
    StepSeconds(3.6);  // lap 2 begun at 3.4 s
    ASSERT_EQ(karts[0].racer->GetCurrentLap(), 2);
    lapsdropdown->SetValue(0);
    StepSeconds(3.0);
    EXPECT_FALSE(manager->IsRaceRunning());
    EXPECT_EQ(manager->SessionBestRace(), -1.0f) << "lap 2 is not the total 1: no race time is offered";
}

TEST_F(RaceFixture, WarnsAboutFewCheckpointsAndMissingGround) {
    TrackOptions two;
    two.checkpointCount = 2;
    InstallPlatform();
    Load([&](engine::Scene& s) {
        BuildTrack(s, two);
        auto& air = s.CreateObject("Floating");
        air.transform().SetPosition({0, 50, 0});
        air.AddComponent<engine::BoxCollider>().isTrigger = true;
        air.AddComponent<KartGame::Track::Checkpoint>().groundLayers = engine::LayerMask::Layer(kGroundLayer);
    });
    Step(1);
    EXPECT_THAT(log.texts(engine::LogLevel::Warning),
                testing::Contains("There are currently 2 checkpoints set on the Track Manager.  A minimum of 3 is "
                                  "recommended but kart control will not be enabled with 0."));
    EXPECT_THAT(log.texts(engine::LogLevel::Error),
                testing::Contains("This checkpoint is not above ground and has no set reset position."));
}

TEST_F(RaceFixture, ADataFolderThatCannotBeWrittenLosesNoRaceStep) {
    dataFolder = temp.path() / "blocked";
    testing_support::TempFolder::Write(*dataFolder, "a file, not a folder");
    LoadRace();
    const auto errors = log.texts(engine::LogLevel::Error);
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("blocked"), std::string::npos) << errors[0];
    BeginRace();
    StepSeconds(9.6);
    EXPECT_FALSE(manager->IsRaceRunning());
    EXPECT_EQ(preferences->GetInt("LapsCompleted", 0), 1) << "the race is still counted";
    EXPECT_GT(manager->HistoricalBestRace(), 0.0f) << "the records live on in memory";
    EXPECT_GE(log.texts(engine::LogLevel::Error).size(), errors.size() + 1) << "the failed save is reported";
}

TEST_F(RaceFixture, ACheckpointWithoutGroundLeavesTheKartWhereItIs) {
    InstallPlatform();
    Load([&](engine::Scene& s) {
        BuildTrack(s, {});
        // The last checkpoint hangs over nothing.
        checkpoints[2]->transform().SetPosition({0, 30, 16});
        AddKart(s, "Kart", {0, 0.5f, -5});
    });
    Step(2);
    ASSERT_FALSE(checkpoints[2]->hasResetPose());
    manager->ReplaceMovable(karts[0].movement);
    Step(1);
    EXPECT_NEAR(karts[0].movement->transform().position().z, -5.0f, 1e-5f) << "not sent to the world's origin";
    EXPECT_THAT(log.texts(engine::LogLevel::Warning), testing::Contains(testing::HasSubstr("no reset position")));
}

TEST_F(RaceFixture, AKartThatIsNotInTheRaceIsIgnoredWithOneWarning) {
    LoadRace();
    BeginRace();
    // Arrives after the start step registered the racers.
    Kart& late = AddKart(scene(), "Late", {5, 0.5f, -5});
    late.movement->EnableControl();
    StepSeconds(7);  // through the line three times
    EXPECT_EQ(late.racer->GetCurrentLap(), 0);
    EXPECT_EQ(karts[0].racer->GetCurrentLap(), 3);
    int warnings = 0;
    for (const auto& w : log.texts(engine::LogLevel::Warning)) warnings += w.find("Late is not in the race") != std::string::npos;
    EXPECT_EQ(warnings, 1);
    manager->ReplaceMovable(late.movement);  // nothing to put it back to: ignored, not a crash
    manager->ReplaceMovable(nullptr);
}

TEST_F(RaceFixture, TheNextRaceStartsWithNoSessionTimesAndTheStoredOnes) {
    LoadRace();
    BeginRace();
    StepSeconds(9.6);
    ASSERT_FALSE(manager->IsRaceRunning());
    const float lap = manager->HistoricalBestLap();
    const float race = manager->HistoricalBestRace();
    ASSERT_TRUE(engine.LoadSceneNow("Test").ok());  // a restart reloads the scene
    EXPECT_EQ(manager->SessionBestLap(), -1.0f);
    EXPECT_EQ(manager->SessionBestRace(), -1.0f);
    EXPECT_FLOAT_EQ(manager->HistoricalBestLap(), lap);
    EXPECT_FLOAT_EQ(manager->HistoricalBestRace(), race);
    // A slower race keeps the stored records as they were.
    karts[0].movement->velocity.z = 5.0f;
    BeginRace();
    StepSeconds(19);
    ASSERT_FALSE(manager->IsRaceRunning());
    EXPECT_EQ(preferences->GetInt("LapsCompleted", 0), 2);
    TrackRecordStore store(temp.path());
    EXPECT_FLOAT_EQ(store.Load("Test", 1).value().time, lap);
    EXPECT_FLOAT_EQ(store.Load("Test", 3).value().time, race);
}

TEST_F(RaceFixture, ATimeEqualToTheStoredRecordIsNotANewRecord) {
    LoadRace();
    BeginRace();
    StepSeconds(9.6);
    ASSERT_FALSE(manager->IsRaceRunning());
    // The same times, held by someone else: the next race drives them again
    // exactly (fixed steps, the same moves), so every offer ties.
    TrackRecordStore store(temp.path());
    TrackRecord lap = store.Load("Test", 1).value(), race = store.Load("Test", 3).value();
    lap.name = race.name = "Earlier";
    ASSERT_TRUE(store.Save(lap).ok());
    ASSERT_TRUE(store.Save(race).ok());
    ASSERT_TRUE(engine.LoadSceneNow("Test").ok());
    BeginRace();
    StepSeconds(9.6);
    ASSERT_FALSE(manager->IsRaceRunning());
    ASSERT_EQ(manager->SessionBestRace(), race.time) << "the second race must tie the first";
    EXPECT_EQ(store.Load("Test", 1).value().name, "Earlier");
    EXPECT_EQ(store.Load("Test", 3).value().name, "Earlier");
}

TEST_F(RaceFixture, ARaceStoppedBeforeAnyLapSavesNothing) {
    LoadRace();
    BeginRace();
    manager->StopRace();
    Step(2);
    EXPECT_TRUE(log.texts(engine::LogLevel::Error).empty());
    std::vector<std::string> files;
    for (const auto& f : std::filesystem::directory_iterator(RecordFile("Test", 1).parent_path()))
        files.push_back(f.path().filename().string());
    std::sort(files.begin(), files.end());
    // The records' lock file is made when they are first read; no other file may appear.
    EXPECT_EQ(files, (std::vector<std::string>{"Test1.dat", "Test3.dat", "records.lock"}));
    EXPECT_EQ(std::filesystem::file_size(RecordFile("Test", 1)), 0u) << "no default record over the stored one";
    EXPECT_EQ(std::filesystem::file_size(RecordFile("Test", 3)), 0u);
}

// A total lowered below a racer's lap freezes that racer at its next
// crossing, while another racer still short of the new total drives on.
TEST_F(RaceFixture, ARacerPastALoweredTotalIsFrozenWhileAnotherDrivesOn) {
    InstallPlatform();
    Load([&](engine::Scene& s) {
        BuildTrack(s, {});
        AddKart(s, "Fast", {-5, 0.5f, -5}, 10.0f);  // crossings at 0.4, 3.4, 6.4, 9.4 s
        AddKart(s, "Slow", {5, 0.5f, -5}, 5.0f);    // crossings at 1, 7, 13 s
    });
    BeginRace();
    StepSeconds(6.5);
    Kart& fast = karts[0];
    Kart& slow = karts[1];
    ASSERT_EQ(fast.racer->GetCurrentLap(), 3);
    ASSERT_EQ(slow.racer->GetCurrentLap(), 1);
    lapsdropdown->SetValue(1);  // 2 laps
    StepSeconds(3.1);           // past the fast kart's crossing at 9.4 s
    EXPECT_EQ(fast.racer->GetCurrentLap(), 4);
    EXPECT_FALSE(fast.movement->IsControlled()) << "lap 3 of 2: done";
    EXPECT_TRUE(fast.racer->isTimerPaused());
    EXPECT_TRUE(manager->IsRaceRunning()) << "the slow kart is on its lap 2";
    EXPECT_TRUE(slow.movement->IsControlled());
    StepSeconds(3.6);  // past 13 s
    EXPECT_FALSE(manager->IsRaceRunning());
}

// The ground under a checkpoint: the nearest hit of a ray from half the
// box's height above its centre, down for the box's height, on the ground
// layers, trigger volumes ignored.
TEST_F(RaceFixture, ACheckpointsResetPointIsTheNearestGroundWithinItsBox) {
    struct Ground {
        float top;
        bool trigger = false;
    };
    struct Case {
        const char* name;
        std::vector<Ground> grounds;
        std::optional<float> resetY;  // none: no ground found
    };
    // The checkpoint's box: centre y = 1, height 2, so the ray runs from y = 2 down to y = 0.
    const Case cases[] = {
        {"the nearer of two", {{0.2f}, {0.7f}}, 0.7f},
        {"the nearer of two, made the other way round", {{0.7f}, {0.2f}}, 0.7f},
        {"above the centre, inside the box", {{1.6f}}, 1.6f},
        {"below the box", {{-0.2f}}, std::nullopt},
        {"a trigger on a ground layer is not ground", {{0.2f}, {0.7f, true}}, 0.2f},
    };
    InstallPlatform();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KartGame::Track::Checkpoint* checkpoint = nullptr;
        Load([&](engine::Scene& s) {
            int i = 0;
            for (const Ground& g : c.grounds)
                Box(s, "Ground " + std::to_string(i++), {0, g.top - 0.1f, 0}, {10, 0.2f, 10}, g.trigger, kGroundLayer);
            auto& o = Box(s, "Checkpoint", {0, 1, 0}, {4, 2, 1}, true);
            checkpoint = &o.AddComponent<KartGame::Track::Checkpoint>();
            checkpoint->groundLayers = engine::LayerMask::Layer(kGroundLayer);
        });
        Step(1);
        EXPECT_EQ(checkpoint->hasResetPose(), c.resetY.has_value());
        if (c.resetY) {
            EXPECT_NEAR(checkpoint->ResetPosition().y, *c.resetY, 0.02f);
        }
        TearDown();
        log.Clear();
    }
}

TEST_F(RaceFixture, ACheckpointCountsOnlyRacersOnItsKartLayers) {
    struct Case {
        int kartLayer;
        engine::LayerMask kartLayers;
        int expected;
    };
    const Case cases[] = {
        {0, engine::LayerMask::Layer(0), 1},
        {5, engine::LayerMask::Layer(0), 0},
        {5, engine::LayerMask::Layer(0) | engine::LayerMask::Layer(5), 1},
    };
    InstallPlatform();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kartLayer);
        KartGame::Track::Checkpoint* checkpoint = nullptr;
        Load([&](engine::Scene& s) {
            karts.clear();
            auto& o = Box(s, "Checkpoint", {0, 1, 0}, {4, 2, 1}, true);
            checkpoint = &o.AddComponent<KartGame::Track::Checkpoint>();
            checkpoint->kartLayers = c.kartLayers;
            AddKart(s, "Kart", {0, 0.5f, -5}).movement->gameObject().SetLayer(c.kartLayer);
        });
        int hits = 0;
        auto listener = checkpoint->OnKartHitCheckpoint.AddListener(
            [&](KartGame::Track::IRacer* racer, KartGame::Track::Checkpoint*) { hits += racer == karts[0].racer; });
        Step(1);
        karts[0].movement->teleport = glm::vec3(0, 0.5f, 0);
        Step(2);
        EXPECT_EQ(hits, c.expected);
        listener.Disconnect();
        TearDown();
    }
}

}  // namespace
