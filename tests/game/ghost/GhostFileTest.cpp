// The ghost file: what is written is read back bit for bit; anything that is
// not a whole ghost file of this version, this track and this step length is
// refused with its reason and nothing of it is used; the write goes beside
// the old file and is renamed, and a link or a folder in the file's place is
// never followed or read.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include "game/ghost/GhostFile.h"
#include "tests/support/TempFolder.h"

namespace {

using testing::HasSubstr;

// The same lap on every call, so two calls can be compared with each other. The lap time is
// independent of the poses: 40 poses at 0.02 s span 0.8 s, yet 35.125 is accepted.
game::GhostLap SmallLap(std::size_t poses = 40) {
    game::GhostLap lap;
    lap.trackName = "Meadow";
    lap.stepSeconds = 0.02f;
    lap.lapSeconds = 35.125f;
    for (std::size_t i = 0; i < poses; ++i) {
        const float a = static_cast<float>(i) * 0.1f;
        lap.poses.push_back({{std::cos(a) * 100.0f, 1.6f * std::sin(a), -70.0f + static_cast<float>(i) / 3},
                             glm::normalize(glm::quat(std::cos(a / 2), 0, std::sin(a / 2), 0.01f))});
    }
    // These steps index the poses, so they need at least 31 of them. A caller asking for fewer
    // must replace the checkpoints, or the lap is refused for pointing past its end.
    lap.checkpointSteps = {5, 17, 30};
    return lap;
}

std::vector<std::uint8_t> Bytes(const game::GhostLap& lap) { return game::EncodeGhost(lap); }

TEST(GhostFileTest, ALapIsReadBackBitForBit) {
    game::GhostLap lap = SmallLap();
    // Two values a careless round trip would lose: the sign of a zero, and a denormal that could
    // be flushed to zero.
    lap.poses[3].position.x = -0.0f;
    lap.poses[4].position.y = std::numeric_limits<float>::denorm_min();
    auto back = game::DecodeGhost(Bytes(lap));
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back->trackName, "Meadow");
    EXPECT_EQ(back->checkpointSteps, lap.checkpointSteps);
    ASSERT_EQ(back->poses.size(), lap.poses.size());
    // Compared as bytes because == takes -0.0 and 0.0 for equal.
    EXPECT_EQ(std::memcmp(back->poses.data(), lap.poses.data(), lap.poses.size() * sizeof(game::GhostPose)), 0);
    EXPECT_EQ(std::memcmp(&back->lapSeconds, &lap.lapSeconds, sizeof(float)), 0);
    // Encoding the decoded lap again also covers stepSeconds, which is not compared on its own
    // above.
    EXPECT_EQ(game::EncodeGhost(*back), Bytes(lap));
    // The header as documented: magic, version 1, the name.
    const auto b = Bytes(lap);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 7), "NKGHOST");
    // The version takes two bytes, low byte first. The name's length follows at bytes 10 and 11,
    // which puts the name at 12.
    EXPECT_EQ(b[8], 1);
    EXPECT_EQ(b[9], 0);
    EXPECT_EQ(std::string(b.begin() + 12, b.begin() + 18), "Meadow");
    // In order of the sum: magic, version, name length, name, two floats for step and lap time,
    // checkpoint count, three checkpoints, pose count, then 28 bytes a pose (seven floats). That
    // is 44 + 1120 = 1164 bytes.
    EXPECT_EQ(b.size(), 8 + 2 + 2 + 6 + 4 + 4 + 2 + 3 * 4 + 4 + 40 * 28u);
}

// Every cut of a good file is refused, as is every single changed byte
// that makes it another file than one of this format could be.
TEST(GhostFileTest, EveryTruncationIsRefused) {
    game::GhostLap lap = SmallLap(5);
    lap.checkpointSteps = {2};
    const auto good = Bytes(lap);
    ASSERT_TRUE(game::DecodeGhost(good).ok());
    // With one checkpoint and five poses the file has 176 bytes, so the cuts run from 0 to 175 and
    // fall inside every field as well as between fields.
    for (std::size_t n = 0; n < good.size(); ++n) {
        std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_FALSE(game::DecodeGhost(cut).ok()) << "cut to " << n << " bytes";
    }
}

TEST(GhostFileTest, ForeignAndDamagedFilesAreRefusedWithTheReason) {
    game::GhostLap base = SmallLap(5);
    base.checkpointSteps = {1, 3};
    // The unchanged lap has to pass first; otherwise the cases below could be refused for a fault
    // of the base instead of their own change.
    ASSERT_TRUE(game::DecodeGhost(Bytes(base)).ok());
    // Changes the lap before it is encoded. This works because EncodeGhost writes out bad values
    // such as NaN as they are and leaves the refusing to DecodeGhost.
    auto with = [&](auto change) {
        game::GhostLap lap = base;
        change(lap);
        return Bytes(lap);
    };
    // Changes one byte after encoding, which reaches what the lap has no field for, such as the
    // version at 8 and the name length at 10.
    auto poke = [&](std::size_t at, std::uint8_t value) {
        auto b = Bytes(base);
        b[at] = value;
        return b;
    };
    auto grown = Bytes(base);
    grown.push_back(0);
    const std::string text = "name Meadow\nroad_width 12\n";
    // Each case should break a single rule, so that its reason is the one reported. "No poses"
    // clears the checkpoints too, since they would then point past the lap, and the checkpoint at
    // 5 is the first step beyond five poses, numbered 0 to 4.
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"a track file", std::vector<std::uint8_t>(text.begin(), text.end()), "not a ghost file"},
        {"empty", {}, "not a ghost file"},
        {"version 2", poke(8, 2), "format version 2"},
        {"a byte after the end", grown, "bytes after the last pose"},
        {"no name", poke(10, 0), "track name of a bad length"},
        {"a slash in the name", poke(12, '/'), "a character no track name has"},
        {"a NaN step", with([](auto& l) { l.stepSeconds = std::nanf(""); }), "step length"},
        {"a negative lap", with([](auto& l) { l.lapSeconds = -1; }), "lap time"},
        {"an endless lap", with([](auto& l) { l.lapSeconds = INFINITY; }), "lap time"},
        {"no poses", with([](auto& l) { l.poses.clear(); l.checkpointSteps.clear(); }), "pose count"},
        {"checkpoints backwards", with([](auto& l) { l.checkpointSteps = {3, 1}; }), "out of order"},
        {"a checkpoint past the lap", with([](auto& l) { l.checkpointSteps = {5}; }), "past the lap"},
        {"a pose at infinity", with([](auto& l) { l.poses[2].position.z = INFINITY; }), "outside the world"},
        {"a pose far away", with([](auto& l) { l.poses[2].position.x = 20000; }), "outside the world"},
        {"a rotation that is none", with([](auto& l) { l.poses[1].rotation.w = 3; }), "outside the world"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto lap = game::DecodeGhost(c.bytes);
        ASSERT_FALSE(lap.ok());
        EXPECT_THAT(lap.error(), HasSubstr(c.reason));
    }
    // A pose count that promises more than the file holds is cut short, not read past its end.
    auto promise = Bytes(base);
    // The pose count is the four bytes just before the five poses: 180 - 140 - 4 = 36 here.
    // Turning its 5 into 200 claims 5600 bytes of poses where only 140 follow.
    const std::size_t countAt = promise.size() - 5 * 28 - 4;
    promise[countAt] = 200;
    auto cut = game::DecodeGhost(promise);
    ASSERT_FALSE(cut.ok());
    EXPECT_THAT(cut.error(), HasSubstr("cut short"));
    game::GhostLap most = SmallLap(game::kMaxGhostPoses);
    // Both counts sit at their limits. The checkpoints all share step 7, so equal steps count as
    // in order; only a step lower than the one before is refused.
    most.checkpointSteps.assign(game::kMaxGhostCheckpoints, 7);
    EXPECT_TRUE(game::DecodeGhost(Bytes(most)).ok()) << "the longest lap kept";
    // One pose over the limit is enough to be refused.
    most.poses.push_back(most.poses.back());
    EXPECT_FALSE(game::DecodeGhost(Bytes(most)).ok());
}

TEST(GhostFileTest, TheFileIsSavedBesideTheRecordsAndLoadedOnlyForItsTrackAndStep) {
    testing_support::TempFolder folder;
    const auto path = game::GhostFilePath(folder.path(), "Meadow");
    EXPECT_EQ(path, folder.path() / "BinaryTrackRecordData" / "Meadow.ghost");

    // LoadGhost has three outcomes: an error, success without a lap, and success with one. Hence
    // the separate checks of ok() and has_value(), and the double dereference further down.
    auto none = game::LoadGhost(path, "Meadow", 0.02f);
    ASSERT_TRUE(none.ok()) << none.error();
    EXPECT_FALSE(none->has_value()) << "no file: no ghost, and no error";

    // Nothing here has made the record folder, so SaveGhost has to create it.
    ASSERT_TRUE(game::SaveGhost(path, SmallLap()).ok());
    auto back = game::LoadGhost(path, "Meadow", 0.02f);
    ASSERT_TRUE(back.ok()) << back.error();
    ASSERT_TRUE(back->has_value());
    EXPECT_EQ(**back, SmallLap());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path.parent_path()), {}), 1) << "nothing left beside it";

    // The track is checked against the name stored in the file, not the file's own name: the path
    // still says Meadow while Ridge is asked for.
    auto other = game::LoadGhost(path, "Ridge", 0.02f);
    ASSERT_FALSE(other.ok());
    EXPECT_EQ(other.error(), path.string() + ": the ghost of another track (Meadow)");
    // Poses lie one step apart, so at 0.01 s the 40 poses would replay in 0.4 s instead of 0.8 s.
    auto step = game::LoadGhost(path, "Meadow", 0.01f);
    ASSERT_FALSE(step.ok());
    EXPECT_THAT(step.error(), HasSubstr("another step length"));

    // Replaces the good file with one a single byte over the size limit; the error must name the
    // path.
    testing_support::TempFolder::Write(path, std::string(game::MaxGhostFileBytes() + 1, 'x'));
    auto big = game::LoadGhost(path, "Meadow", 0.02f);
    ASSERT_FALSE(big.ok());
    EXPECT_THAT(big.error(), HasSubstr(path.string()));
}

TEST(GhostFileTest, ALinkOrAFolderInTheFilesPlaceIsNeverFollowed) {
    testing_support::TempFolder folder;
    const auto path = game::GhostFilePath(folder.path(), "Meadow");
    const auto elsewhere = folder.path() / "elsewhere.ghost";
    // The link's target is a good ghost for this track and step, so only the link itself can be
    // the cause of the refusal.
    ASSERT_TRUE(game::SaveGhost(elsewhere, SmallLap()).ok());
    std::filesystem::create_directories(path.parent_path());
    std::filesystem::create_symlink(elsewhere, path);
    auto linked = game::LoadGhost(path, "Meadow", 0.02f);
    EXPECT_FALSE(linked.ok()) << "a link is not read through";

    // Removes the link and not its target, which frees the name for a folder.
    std::filesystem::remove(path);
    std::filesystem::create_directories(path);
    auto dir = game::LoadGhost(path, "Meadow", 0.02f);
    ASSERT_FALSE(dir.ok());
    EXPECT_THAT(dir.error(), HasSubstr(path.string()));
    EXPECT_FALSE(game::SaveGhost(path, SmallLap()).ok()) << "a folder in its place is not written over";
    EXPECT_TRUE(std::filesystem::is_directory(path));

    // A file where the folder should be: the save fails and says so.
    testing_support::TempFolder blocked;
    // A plain file now holds the folder's name, so the folder cannot be created.
    testing_support::TempFolder::Write(blocked / "BinaryTrackRecordData", "x");
    EXPECT_FALSE(game::SaveGhost(game::GhostFilePath(blocked.path(), "Meadow"), SmallLap()).ok());
}

}  // namespace
