// The ghost in the real scene: the real kart at full throttle on Meadow,
// steered by the voice component along the waypoints. The ghost drives the
// best lap again bit for bit from the start of each lap; a better lap takes
// its place (in memory and in the file), a worse one does not; the split
// times say ahead or behind; the setting hides it; the next start races the
// stored ghost, and a foreign file is refused with one warning.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "engine/core/Log.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/platform/SafeFile.h"
#include "game/ghost/GhostFile.h"
#include "game/kart/KartMovement.h"
#include "game/track/Racer.h"
#include "game/track/TrackManager.h"
#include "game/ui/AddedPreferenceKeys.h"
#include "game/ui/Preferences.h"
#include "tests/game/scenes/GameFixture.h"
#include "tests/support/ScriptedKartInput.h"

namespace {

using testing_support::ScriptedKartInput;

struct StepSeen {
    int lap = 0;
    bool running = false;
    game::GhostPose kart;
    game::GhostPose ghost;
    bool ghostShown = false;
};

// Reads the kart and the ghost at every fixed step, after the scene's own
// components (it is added last), as the ghost's recorder reads the kart.
class StepLog : public engine::Component {
public:
    const game::SampleSceneObjects* g = nullptr;
    std::vector<StepSeen> steps;
    // The recording's buffer at every step: it must never move.
    std::vector<const game::GhostPose*> buffers;

protected:
    void FixedUpdate() override {
        const auto& k = g->kart.object().transform();
        const auto& h = g->ghost.ghost->transform();
        steps.push_back({g->kart.racer->GetCurrentLap(), g->race.trackManager->IsRaceRunning(),
                         {k.position(), k.rotation()}, {h.position(), h.rotation()},
                         g->ghost.ghost->activeSelf()});
        buffers.push_back(g->ghost.race->recording().poses.data());
    }
};

bool SameBits(const game::GhostPose& a, const game::GhostPose& b) {
    return std::memcmp(&a.position, &b.position, sizeof a.position) == 0 &&
           std::memcmp(&a.rotation, &b.rotation, sizeof a.rotation) == 0;
}

class GhostRaceTest : public testing_support::GameFixture {
protected:
    void SetUp() override { InstallSystems(); }
    std::filesystem::path GhostFile() const { return temp / "data" / "BinaryTrackRecordData" / "Meadow.ghost"; }

    ScriptedKartInput* throttle = nullptr;
    StepLog* stepLog = nullptr;
    std::vector<float> splits;
    engine::ScopedConnection splitListener;

    const game::SampleSceneObjects& StartRace(int lapOption) {
        const game::SampleSceneObjects& g = LoadGame();
        throttle = &g.kart.object().AddComponent<ScriptedKartInput>();
        throttle->acceleration = 1;
        g.kart.built.movement->input = throttle;
        stepLog = &scene().CreateObject("StepSeen Log").AddComponent<StepLog>();
        stepLog->g = &g;
        splitListener = g.ghost.race->onSplit.AddListener([this](float s) { splits.push_back(s); });
        Frames(2);
        g.menu.lapsdropdown->SetValue(lapOption);
        TapMenu();
        Seconds(game::kGoSeconds + 0.1);
        return g;
    }
    // Until a fixed step has begun on lap `lap` (the ghost sees a crossing at the step after it).
    void RunUntilLap(const game::SampleSceneObjects& g, int lap) {
        auto seen = [&] { return !stepLog->steps.empty() && stepLog->steps.back().lap >= lap; };
        for (int f = 0; f < 60 * 90 && !seen() && g.race.trackManager->IsRaceRunning(); ++f) Frames(1);
        for (int f = 0; f < 3 && !seen(); ++f) Frames(1);
        ASSERT_GE(g.kart.racer->GetCurrentLap(), lap);
    }
    std::vector<StepSeen> StepsOfLap(int lap) const {
        std::vector<StepSeen> out;
        for (const StepSeen& s : stepLog->steps)
            if (s.lap == lap && s.running) out.push_back(s);
        return out;
    }
    std::vector<std::uint8_t> FileBytes() const {
        auto b = engine::ReadFileBounded(GhostFile(), game::MaxGhostFileBytes());
        return b ? *b : std::vector<std::uint8_t>{};
    }
    // The ghost's poses in `lap` are the kart's in `recorded`, step for step, bit for bit.
    void ExpectGhostDrives(int lap, int recorded) {
        const auto ghost = StepsOfLap(lap);
        const auto kart = StepsOfLap(recorded);
        ASSERT_GT(kart.size(), 1000u);
        ASSERT_GE(ghost.size(), 1000u);
        std::size_t compared = 0;
        for (std::size_t i = 0; i < ghost.size() && i < kart.size(); ++i, ++compared) {
            ASSERT_TRUE(ghost[i].ghostShown) << "lap " << lap << " step " << i;
            ASSERT_TRUE(SameBits(ghost[i].ghost, kart[i].kart)) << "lap " << lap << " step " << i;
        }
        EXPECT_GE(compared, std::min(ghost.size(), kart.size()));
    }
};

TEST_F(GhostRaceTest, TheGhostDrivesTheBestLapAgainAndOnlyABetterLapReplacesIt) {
    const game::SampleSceneObjects& g = StartRace(3);  // four laps
    const auto& racer = *g.kart.racer;
    EXPECT_EQ(g.ghost.race->best(), nullptr);
    RunUntilLap(g, 2);
    for (const StepSeen& s : StepsOfLap(1)) EXPECT_FALSE(s.ghostShown) << "no ghost before a lap was driven";
    // The first lap is the ghost, and its file.
    ASSERT_NE(g.ghost.race->best(), nullptr);
    const auto lap1 = StepsOfLap(1);
    ASSERT_EQ(g.ghost.race->best()->poses.size(), lap1.size());
    auto stored = game::LoadGhost(GhostFile(), "Meadow", 0.02f);
    ASSERT_TRUE(stored.ok()) << stored.error();
    ASSERT_TRUE(stored->has_value());
    EXPECT_EQ((*stored)->lapSeconds, racer.GetLapTimes()[0]);
    for (std::size_t i = 0; i < lap1.size(); ++i) ASSERT_TRUE(SameBits((*stored)->poses[i], lap1[i].kart)) << i;

    RunUntilLap(g, 3);
    ExpectGhostDrives(2, 1);
    ASSERT_LT(racer.GetLapTimes()[1], racer.GetLapTimes()[0]) << "the flying lap beats the one from the line";
    EXPECT_EQ(g.ghost.race->best()->lapSeconds, racer.GetLapTimes()[1]) << "the better lap replaced it";
    const auto fileAfterLap2 = FileBytes();
    auto second = game::DecodeGhost(fileAfterLap2);
    ASSERT_TRUE(second.ok()) << second.error();
    EXPECT_EQ(second->lapSeconds, racer.GetLapTimes()[1]);
    // Ahead of the standing-start lap at every checkpoint and at the line.
    ASSERT_EQ(splits.size(), g.race.trackManager->checkpoints.size());
    for (float s : splits) EXPECT_LT(s, 0);

    // A slower third lap: it is the second lap the ghost drives, and it stays.
    throttle->acceleration = 0;  // a lift off the throttle on the main straight
    splits.clear();
    Seconds(2);
    throttle->acceleration = 1;
    RunUntilLap(g, 4);
    ExpectGhostDrives(3, 2);
    ASSERT_GT(racer.GetLapTimes()[2], racer.GetLapTimes()[1]);
    EXPECT_EQ(FileBytes(), fileAfterLap2) << "a worse lap leaves the file alone";
    ASSERT_FALSE(splits.empty());
    EXPECT_GT(splits.back(), 0) << "behind at the line";
    EXPECT_NEAR(splits.back(), racer.GetLapTimes()[2] - racer.GetLapTimes()[1], 1e-5f);
    for (int f = 0; f < 60 * 90 && g.race.trackManager->IsRaceRunning(); ++f) Frames(1);
    ASSERT_FALSE(g.race.trackManager->IsRaceRunning());
    ExpectGhostDrives(4, 2);
    Frames(1);
    EXPECT_FALSE(g.ghost.ghost->activeSelf()) << "gone when the race is over";

    // Recording never moved its buffer: no allocation in any step.
    std::set<const game::GhostPose*> buffers(stepLog->buffers.begin(), stepLog->buffers.end());
    EXPECT_LE(buffers.size(), 2u) << "two buffers, swapped when a lap is better";
    EXPECT_EQ(log.texts(engine::LogLevel::Warning), std::vector<std::string>{});
}

TEST_F(GhostRaceTest, TheSplitShowsGreenAheadRedBehindForTwoSeconds) {
    game::GhostLap slow;
    {
        // A stored ghost that stands still on the line: the kart is ahead everywhere.
        const game::SampleSceneObjects& g = LoadGame();
        slow.trackName = "Meadow";
        slow.stepSeconds = 0.02f;
        slow.lapSeconds = 500;
        slow.poses.assign(25000 / 2, {g.track.startPosition, glm::quat(1, 0, 0, 0)});
        slow.poses.resize(game::kMaxGhostPoses);
        slow.checkpointSteps = {10000, 11000, 12000};
        ASSERT_TRUE(game::SaveGhost(GhostFile(), slow).ok());
    }
    const game::SampleSceneObjects& g = StartRace(0);
    RunUntilLap(g, 1);
    engine::Text& label = *g.ghost.split;
    EXPECT_FALSE(label.gameObject().activeSelf());
    const auto* first = g.race.trackManager->checkpoints[1];
    for (int f = 0; f < 60 * 60 && g.race.trackManager->NextCheckpointOf(g.kart.racer) == first; ++f) Frames(1);
    Frames(1);
    ASSERT_EQ(splits.size(), 1u);
    EXPECT_TRUE(label.gameObject().activeSelf());
    EXPECT_EQ(label.text, game::SplitText(splits[0]));
    EXPECT_EQ(label.text[0], '-');
    EXPECT_GT(label.color.g, 0.8f);
    EXPECT_LT(label.color.r, 0.5f);
    Seconds(game::kSplitShownSeconds - 0.2);
    EXPECT_TRUE(label.gameObject().activeSelf());
    Seconds(0.3);
    EXPECT_FALSE(label.gameObject().activeSelf()) << "two seconds, then gone";

    const struct {
        float seconds;
        const char* text;
    } texts[] = {{-0.4f, "-0.40"}, {1.046f, "+1.05"}, {0.004f, "0.00"}, {-0.004f, "0.00"}, {-12.345f, "-12.35"}};
    for (const auto& t : texts) EXPECT_EQ(game::SplitText(t.seconds), t.text) << t.seconds;
}

TEST_F(GhostRaceTest, TheNextStartRacesTheStoredGhostUnlessTheSettingIsOff) {
    {
        const game::SampleSceneObjects& g = StartRace(0);
        RunUntilLap(g, 2);
    }
    const auto recorded = StepsOfLap(1);
    ASSERT_TRUE(std::filesystem::is_regular_file(GhostFile()));

    // A restart: lap 1 of the new race has the stored ghost from its start.
    const game::SampleSceneObjects& g = StartRace(0);
    EXPECT_TRUE(g.menu.ghostenabled->isOn()) << "on unless turned off";
    RunUntilLap(g, 2);
    const auto lap = StepsOfLap(1);
    ASSERT_GT(lap.size(), 1000u);
    for (std::size_t i = 0; i < lap.size() && i < recorded.size(); ++i) {
        ASSERT_TRUE(lap[i].ghostShown) << i;
        ASSERT_TRUE(SameBits(lap[i].ghost, recorded[i].kart)) << i;
    }

    // Turned off in the menu: kept, and no ghost in the next race.
    g.menu.ghostenabled->SetIsOn(false);
    EXPECT_FALSE(Preferences(engine.GetSystem<engine::PreferenceStore>()).Get(AddedPreferenceKeys::ghost));
    const game::SampleSceneObjects& off = StartRace(0);
    EXPECT_FALSE(off.menu.ghostenabled->isOn());
    RunUntilLap(off, 1);
    Seconds(10);
    for (const StepSeen& s : StepsOfLap(1)) EXPECT_FALSE(s.ghostShown);
}

TEST_F(GhostRaceTest, AForeignOrCutFileIsRefusedWithOneWarningAndTheNextLapReplacesIt) {
    for (const char* what : {"foreign", "cut", "other track"}) {
        SCOPED_TRACE(what);
        std::filesystem::create_directories(GhostFile().parent_path());
        game::GhostLap other;
        other.trackName = std::string(what) == "other track" ? "Ridge" : "Meadow";
        other.stepSeconds = 0.02f;
        other.lapSeconds = 1;  // better than any lap: only a refused file lets a real lap in
        other.poses.assign(100, {});
        auto bytes = game::EncodeGhost(other);
        if (std::string(what) == "cut") bytes.resize(bytes.size() - 3);
        if (std::string(what) == "foreign") bytes = {'G', 'I', 'F', '8', '9', 'a'};
        ASSERT_TRUE(engine::WriteFileAtomically(GhostFile(), bytes).ok());
        log.Clear();
        const game::SampleSceneObjects& g = StartRace(0);
        const auto warnings = log.texts(engine::LogLevel::Warning);
        ASSERT_EQ(warnings.size(), 1u) << testing::PrintToString(warnings);
        EXPECT_NE(warnings[0].find(GhostFile().string()), std::string::npos) << warnings[0];
        EXPECT_EQ(g.ghost.race->best(), nullptr);
        RunUntilLap(g, 2);
        auto stored = game::LoadGhost(GhostFile(), "Meadow", 0.02f);
        ASSERT_TRUE(stored.ok()) << stored.error();
        ASSERT_TRUE(stored->has_value());
        EXPECT_EQ((*stored)->lapSeconds, g.kart.racer->GetLapTimes()[0]);
    }
}

}  // namespace
