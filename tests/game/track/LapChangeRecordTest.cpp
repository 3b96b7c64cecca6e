// The pause menu shows the laps dropdown mid-race: a total changed while the
// race runs must compare, and save, against the record of the new total.
#include <gtest/gtest.h>

#include "game/track/TrackRecord.h"
#include "tests/game/track/RaceFixture.h"

namespace {

using namespace race_testing;
using KartGame::Track::TrackRecord;
using KartGame::Track::TrackRecordStore;

TrackRecord Stored(int laps, float time) {
    TrackRecord r;
    r.trackName = "Test";
    r.laps = laps;
    r.time = time;
    r.name = "Ghost";
    return r;
}

struct LapChange {
    int fromIndex, toIndex;  // dropdown indices: i + 1 laps
    double raceSeconds;      // until the single kart's last crossing has passed
    float twoLapFile, threeLapFile;
};

// Stored before each race: 5.5 s for two laps, 9.5 s for three. One loop takes 3 s.
const LapChange kLapChanges[] = {
    // Lowered 3 -> 2 in lap 1: two laps in 6 s do not beat 5.5 s; on the
    // 3-lap record they would have looked like a new best and overwritten the 2-lap file.
    {2, 1, 6.6, 5.5f, 9.5f},
    // Raised 2 -> 3 in lap 1: three laps in 9 s beat 9.5 s; against the 2-lap 5.5 s they never would.
    {1, 2, 9.6, 5.5f, 9.0f},
};

class LapChangeRace : public RaceFixture, public testing::WithParamInterface<LapChange> {};

TEST_P(LapChangeRace, ComparesWithTheRecordOfTheNewTotal) {
    const LapChange& c = GetParam();
    TrackRecordStore store(temp.path());
    ASSERT_TRUE(store.Save(Stored(2, 5.5f)).ok());
    ASSERT_TRUE(store.Save(Stored(3, 9.5f)).ok());

    TrackOptions options;
    options.dropdownIndex = c.fromIndex;
    LoadRace(options);
    BeginRace();
    StepSeconds(1.0);
    ASSERT_EQ(karts[0].racer->GetCurrentLap(), 1);
    lapsdropdown->SetValue(c.toIndex);
    EXPECT_FLOAT_EQ(manager->HistoricalBestRace(), c.toIndex == 1 ? 5.5f : 9.5f)
        << "the record shown is the new total's at once";
    StepSeconds(c.raceSeconds - 1.0);
    ASSERT_FALSE(manager->IsRaceRunning());
    EXPECT_NEAR(store.Load("Test", 2).value().time, c.twoLapFile, 3 * kStepTolerance);
    EXPECT_NEAR(store.Load("Test", 3).value().time, c.threeLapFile, 3 * kStepTolerance);
}

INSTANTIATE_TEST_SUITE_P(BothDirections, LapChangeRace, testing::ValuesIn(kLapChanges),
                         [](const testing::TestParamInfo<LapChange>& info) {
                             return info.param.toIndex < info.param.fromIndex ? "Lowered" : "Raised";
                         });

TEST_F(RaceFixture, ARecordSetBeforeTheTotalChangesIsKeptUnderItsOwnTotal) {
    TrackOptions two;
    two.dropdownIndex = 1;
    InstallPlatform();
    Load([&](engine::Scene& s) {
        BuildTrack(s, two);
        AddKart(s, "Fast", {-5, 0.5f, -5}, 10.0f);  // 2 laps home at 6.4 s, in 6 s
        AddKart(s, "Slow", {5, 0.5f, -5}, 7.5f);    // crossings at 0.53 s, then every 4 s
    });
    BeginRace();
    StepSeconds(7.0);
    ASSERT_FALSE(karts[0].movement->IsControlled()) << "the fast kart is home";
    lapsdropdown->SetValue(2);  // the slow kart now drives three laps
    StepSeconds(6.0);
    ASSERT_FALSE(manager->IsRaceRunning()) << "the fast kart stays home: the race ends with the slow one";
    EXPECT_EQ(karts[0].racer->GetLapTimes().size(), 2u);
    TrackRecordStore store(temp.path());
    const TrackRecord twoLaps = store.Load("Test", 2).value();
    EXPECT_EQ(twoLaps.name, "Fast");
    EXPECT_NEAR(twoLaps.time, 6.0f, 2 * kStepTolerance);
    const TrackRecord threeLaps = store.Load("Test", 3).value();
    EXPECT_EQ(threeLaps.name, "Slow");
    EXPECT_NEAR(threeLaps.time, 12.0f, 3 * kStepTolerance);
}

}  // namespace
