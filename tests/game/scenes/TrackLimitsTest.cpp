// Track files that every statement of is fine, but whose whole the game could
// not run: too far out, too long, too many triggers. Each is refused with the
// file and the line where it went too far, before anything big is allocated.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "game/scenes/TrackData.h"
#include "game/scenes/TrackGeometry.h"

namespace {

using testing::HasSubstr;
using testing::StartsWith;

// Five header lines, then a square loop of half-side `half` round (cx, cz),
// driven `laps` times (4 point lines a lap after the first point on line 6),
// then three checkpoints, the start and `extra`.
std::string Square(float half, int laps = 1, float cx = 0, float cz = 0, const std::string& extra = "") {
    auto n = [](float v) { return std::to_string(static_cast<int>(v)); };
    std::string text = "name Square\nroad_width 8\nverge_width 1\nwall_height 1\n# the loop\n";
    text += "point " + n(cx - half) + " 0 " + n(cz) + "\n";
    for (int lap = 0; lap < laps; ++lap) {
        text += "point " + n(cx - half) + " 0 " + n(cz + half) + " 10\n";
        text += "point " + n(cx + half) + " 0 " + n(cz + half) + " 10\n";
        text += "point " + n(cx + half) + " 0 " + n(cz - half) + " 10\n";
        text += "point " + n(cx - half) + " 0 " + n(cz - half) + " 10\n";
    }
    text += "checkpoint 0\ncheckpoint 20\ncheckpoint 40\n";
    text += "start " + n(cx - half) + " 0 " + n(cz - 2) + " 0\n";
    return text + extra;
}

std::string Repeat(const std::string& line, int times, float first = 0, float step = 0) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        std::string l = line;
        const auto at = l.find('@');
        if (at != std::string::npos) l.replace(at, 1, std::to_string(first + step * static_cast<float>(i)));
        text += l + "\n";
    }
    return text;
}

// Line numbers in Square(half, 1): points 6-10, checkpoints 11-13, start 14, extra from 15.
TEST(TrackLimitsTest, TracksTheGameCannotRunAreRefusedAtTheLineThatGoesTooFar) {
    std::string high = Square(100);
    high.replace(high.find("point -100 0 0"), 14, "point -100 10001 0");
    std::string outside = Square(100);
    outside.replace(outside.find("start -100 0 -2 0"), 17, "start 1 0 10001 0");
    struct Case {
        const char* what;
        std::string text;
        int line;
        const char* message;
    };
    const Case cases[] = {
        // What crashed Bullet's tree walk: 528,000 units of wall, over 2^21 triangles.
        {"a square at +-66000", Square(66000), 6, "'point' reaches beyond 10000 units from the origin"},
        // What allocated 3.2 GB: 1,999 laps of a 792,000-unit square.
        {"1999 loops round +-99000", Square(99000, 1999), 6, "'point' reaches beyond 10000"},
        // The same inside the world (12,800 units a lap) passes 20,000 at the
        // third corner of the second lap.
        {"loops round a square inside the world", Square(1600, 1999), 13,
         "the centre line is longer than 20000 units by this point"},
        {"one lap of a +-6000 square", Square(6000), 9, "the centre line is longer than 20000 units"},
        {"a point too high", high, 6, "'point' reaches beyond"},
        {"the start outside", outside, 14, "'start' reaches beyond"},
        {"a tree outside", Square(100, 1, 0, 0, "tree -10001 5\n"), 15, "'tree' reaches beyond 10000"},
        {"a tree taller than the world", Square(100, 1, 0, 0, "tree 1 5 20000\n"), 15, "'tree' reaches beyond"},
        {"a hill whose foot passes the edge", Square(100, 1, 0, 0, "hill 9990 0 20 5\n"), 15, "'hill' reaches beyond"},
        {"257 checkpoints", Square(1000, 1, 0, 0, Repeat("checkpoint @", 254, 60, 10)), 15 + 253,
         "more than 256 checkpoints"},
        {"257 speed pads", Square(1000, 1, 0, 0, Repeat("pad @ 2", 257, 100, 10)), 15 + 256, "more than 256 speed pads"},
    };
    for (const Case& c : cases) {
        auto track = game::ParseTrack(c.text, "far.track");
        ASSERT_FALSE(track.ok()) << c.what;
        EXPECT_THAT(track.error(), StartsWith("far.track:" + std::to_string(c.line) + ": ")) << c.what;
        EXPECT_THAT(track.error(), HasSubstr(c.message)) << c.what;
    }
}

// Up to each limit is a track: 19,000 units of loop near the world's edge,
// with 256 checkpoints and 256 pads, whose meshes stay far inside what
// Bullet's mesh tree can number.
TEST(TrackLimitsTest, ATrackAtTheLimitsLoadsAndBuildsItsMeshes) {
    const std::string text = Square(2400, 1, 7000, 0, Repeat("checkpoint @", 253, 60, 10) + Repeat("pad @ 2", 256, 100, 10));
    auto track = game::ParseTrack(text, "edge.track");
    ASSERT_TRUE(track.ok()) << track.error();
    EXPECT_EQ(track->checkpoints.size(), game::kMaxTrackTriggers);
    EXPECT_EQ(track->speedPads.size(), game::kMaxTrackTriggers);
    auto line = game::BuildCentreLine(*track);
    ASSERT_TRUE(line.ok()) << line.error();
    EXPECT_GT(line->length(), 19000.0f);
    EXPECT_LE(line->length(), game::kMaxTrackLength);
    const auto meshes = game::BuildTrackMeshes(*track, *line);
    for (const auto* mesh : {&meshes.road, &meshes.kerbs, &meshes.leftWall, &meshes.rightWall})
        EXPECT_LT((*mesh)->indices.size() / 3, std::size_t{1} << 21);
    EXPECT_GT(meshes.leftWall->indices.size() / 3, 70000u) << "6 triangles a sample, every 1.5 units";
}

}  // namespace
