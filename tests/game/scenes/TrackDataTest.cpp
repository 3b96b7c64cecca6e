// The track file: what a good file gives, and a clear error naming the file
// and the line for every way a file can be wrong.
#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "game/scenes/TrackData.h"
#include "game/scenes/TrackGeometry.h"
#include "tests/support/TempFolder.h"

namespace {

using game::ParseTrack;
using testing::HasSubstr;
using testing::StartsWith;

// Feeds track text to ParseTrack and real paths to LoadTrackFile, then checks either the resulting
// track or the exact place and wording of the error. Most cases start from the small valid text
// that Rectangle builds and change one thing in it, so the expected line number follows from that
// fixed layout. Accepted tracks go on to BuildCentreLine, where lengths and headings are compared
// with values worked out by hand. The last test damages the game's own file at random and asks
// only that each result is a track or an error with a place.
constexpr float kPi = 3.14159265f;

// A 100 x 60 rectangle with corners of radius 10, starting halfway up its
// left side and driven clockwise seen from above. 13 lines; `extra` is line 14 on.
std::string Rectangle(const std::string& extra = "") {
    return "name Box\nroad_width 8\nverge_width 1\nwall_height 1\n"
           "point 0 0 30\npoint 0 0 60 10\npoint 100 0 60 10\npoint 100 0 0 10\npoint 0 0 0 10\n"
           "checkpoint 0\ncheckpoint 100\ncheckpoint 200\nstart 0 0 28 0\n" +
           extra;
}

TEST(TrackDataTest, AGoodFileGivesItsStatementsAndARoundedLoopOfTheRightLength) {
    auto track = ParseTrack(Rectangle("pad 20 4\ntree 50 30 5\nhill 200 0 30 10\ncone 1 2\n"), "box.track");
    ASSERT_TRUE(track.ok()) << track.error();
    EXPECT_EQ(track->name, "Box");
    EXPECT_FLOAT_EQ(track->roadWidth, 8);
    EXPECT_FLOAT_EQ(track->vergeWidth, 1);
    EXPECT_EQ(track->centre.size(), 5u);
    EXPECT_EQ(track->checkpoints.size(), 3u);
    ASSERT_EQ(track->speedPads.size(), 1u);
    EXPECT_FLOAT_EQ(track->speedPads[0].length, 4);
    ASSERT_EQ(track->scenery.size(), 3u);
    EXPECT_FLOAT_EQ(track->scenery[0].height, 5);
    EXPECT_FLOAT_EQ(track->scenery[2].height, 0.8f) << "a cone's default height";
    // Four quarter circles of radius 10 replace 2 x 10 of straight each.
    auto line = game::BuildCentreLine(*track);
    ASSERT_TRUE(line.ok()) << line.error();
    // The sides add up to 320. Each of the four corners removes 20, leaving 240, and the arcs
    // together make one full circle of radius 10, about 62.83, so the loop is about 302.83 units
    // long.
    const float expected = 2 * (100 + 60) - 8 * 10 + 2 * kPi * 10;
    EXPECT_NEAR(line->length(), expected, 0.05f);
    // Sample 0 is point 0; a corner's arc keeps its radius from its centre (10, 50).
    EXPECT_NEAR(glm::length(line->PointAt(0) - glm::vec3(0, 0, 30)), 0, 1e-4f);
    // From (0, 30) the straight runs 20 units to (0, 50), where the arc begins. The whole arc is
    // about 15.71 long, so half of it is 7.85 and the point tested lies about 27.85 units round
    // the loop.
    const float quarter = 20 + 0.25f * kPi * 10;  // halfway round the first corner
    EXPECT_NEAR(glm::length(glm::vec2(line->PointAt(quarter).x - 10, line->PointAt(quarter).z - 50)), 10, 0.05f);
    EXPECT_NEAR(line->YawAt(10), 0, 0.01f) << "the first straight heads +Z";
    // The first corner ends at about 35.7, so distance 80 is well along the top side, near x = 54.
    EXPECT_NEAR(line->YawAt(80), 90, 0.01f) << "then right, along +X";
    EXPECT_NEAR(line->RightAt(10).x, 1, 1e-5f) << "heading +Z, the right is +X";
}

TEST(TrackDataTest, CommentsBlankLinesTabsAndWindowsLineEndsAreFine) {
    std::string text = "# a comment\r\n\r\n" + Rectangle();
    // The index is that of the space after the ten letters of road_width, so a tab becomes the
    // only separator between the word and its value.
    text[text.find("road_width ") + 10] = '\t';
    text += "tree 1 2 # trailing comment\r\n";
    auto track = ParseTrack(text, "t");
    ASSERT_TRUE(track.ok()) << track.error();
    EXPECT_EQ(track->scenery.size(), 1u);
}

TEST(TrackDataTest, EveryMalformedStatementNamesTheFileAndItsLine) {
    struct Case {
        std::string extra;  // appended after the 14 lines of the rectangle
        std::string what;
    };
    const Case cases[] = {
        {"point 1 2\n", "'point' wants x y z"},
        {"point 1 2 3 4 5\n", "'point' wants x y z"},
        {"tree 1 x\n", "'x' is not a number"},
        {"tree 1 2,5\n", "'2,5' is not a number"},
        {"tree 1 nan\n", "'nan' is not a number"},
        {"tree 1 inf\n", "'inf' is not a number"},
        {"tree 1 1e9\n", "'1e9' is not a number (or is too large)"},
        {"tree 1 2 -1\n", "a height must be above 0"},
        {"hill 1 2 0 5\n", "radius and height must be above 0"},
        {"pad 10 0\n", "length must be above 0"},
        {"pad 10\n", "'pad' wants a distance"},
        {"road_width 9\n", "'road_width' is given twice (first on line 2)"},
        {"name Other\n", "'name' is given twice"},
        {"bridge 1 2\n", "unknown statement 'bridge'"},
        {"checkpoint 150\n", "checkpoints go in driving order"},
        {"checkpoint 9999\n", "outside the loop"},
        {"pad 300 4\n", "outside the loop"},
        {"pad -1 4\n", "outside the loop"},
        {"point 0 0 0\n", "repeats the one before it"},
    };
    for (const Case& c : cases) {
        // The path here is only a label for the messages; the text comes from memory and no such
        // file is needed.
        auto track = ParseTrack(Rectangle(c.extra), "assets/tracks/bad.track");
        ASSERT_FALSE(track.ok()) << c.extra;
        EXPECT_THAT(track.error(), StartsWith("assets/tracks/bad.track:14: ")) << c.extra;
        EXPECT_THAT(track.error(), HasSubstr(c.what)) << c.extra;
    }
}

TEST(TrackDataTest, BadNamesAndValuesAreRefusedOnTheirLine) {
    struct Case {
        std::string from, to, what;
        int line;
    };
    const Case cases[] = {
        {"name Box", "name ../../etc", "only letters, digits", 1},
        {"name Box", "name A/B", "only letters, digits", 1},
        {"name Box", "name two words", "one word", 1},
        {"road_width 8", "road_width 0", "must be above 0", 2},
        {"road_width 8", "road_width -3", "must be above 0", 2},
        {"verge_width 1", "verge_width -1", "must not be below 0", 3},
        {"point 0 0 30\n", "point 0 0 30 5\n", "takes no corner radius", 5},
        {"point 0 0 60 10", "point 0 0 60 4", "needs a radius of at least 5.6", 6},
        {"point 0 0 60 10", "point 0 0 60 0", "turns 90.0 degrees", 6},
        // The last corner takes 35 of the 30 units back to the start.
        {"point 0 0 0 10", "point 0 0 0 35", "need 35.0 units of the segment between them, which is 30.0 long", 9},
        {"checkpoint 0", "checkpoint 5", "the first checkpoint is the start/finish line", 10},
    };
    for (const Case& c : cases) {
        std::string text = Rectangle();
        const auto at = text.find(c.from);
        // If Rectangle is reworded and a case no longer matches, this stops the test with the
        // missing text, before replace would throw on npos.
        ASSERT_NE(at, std::string::npos) << c.from;
        text.replace(at, c.from.size(), c.to);
        auto track = ParseTrack(text, "my.track");
        ASSERT_FALSE(track.ok()) << c.to;
        EXPECT_THAT(track.error(), StartsWith("my.track:" + std::to_string(c.line) + ": ")) << c.to;
        EXPECT_THAT(track.error(), HasSubstr(c.what)) << c.to;
    }
}

TEST(TrackDataTest, MissingStatementsAreNamedWithTheFile) {
    struct Case {
        std::string drop, what;
    };
    // Each text includes its newline, so the whole line goes and no blank one is left. Dropping
    // the checkpoint at 200 leaves two, one short of the minimum.
    const Case cases[] = {
        {"name Box\n", "no 'name' line"},
        {"wall_height 1\n", "no 'wall_height' line"},
        {"start 0 0 28 0\n", "no 'start' line"},
        {"checkpoint 200\n", "at least 3 checkpoints"},
    };
    for (const Case& c : cases) {
        std::string text = Rectangle();
        text.erase(text.find(c.drop), c.drop.size());
        auto track = ParseTrack(text, "short.track");
        ASSERT_FALSE(track.ok()) << c.drop;
        // A missing statement has no line of its own, so only the file name is pinned here, not
        // the number after it.
        EXPECT_THAT(track.error(), StartsWith("short.track:")) << c.drop;
        EXPECT_THAT(track.error(), HasSubstr(c.what)) << c.drop;
    }
    // This text has no checkpoints either, so the shortage of points has to be the error that is
    // reported.
    auto two = ParseTrack("name A\nroad_width 5\nwall_height 1\nstart 0 0 0 0\npoint 0 0 0\npoint 0 0 10\n", "two.track");
    ASSERT_FALSE(two.ok());
    EXPECT_THAT(two.error(), HasSubstr("at least 3 points"));
}

TEST(TrackDataTest, HostileBytesAreRefusedNotCrashedOn) {
    std::string nul = Rectangle();
    nul.insert(nul.find("wall_height"), std::string("x\0y\n", 4));
    auto a = ParseTrack(nul, "nul.track");
    ASSERT_FALSE(a.ok());
    EXPECT_THAT(a.error(), StartsWith("nul.track:4: "));
    EXPECT_THAT(a.error(), HasSubstr("NUL"));

    // One byte over the limit. The text would read as a single long comment, so the message must
    // come from the size and not from a bad statement.
    auto big = ParseTrack(std::string(game::kMaxTrackFileBytes + 1, '#'), "big.track");
    ASSERT_FALSE(big.ok());
    EXPECT_THAT(big.error(), HasSubstr("larger than 1 MiB"));

    auto empty = ParseTrack("", "empty.track");
    ASSERT_FALSE(empty.ok());
    EXPECT_THAT(empty.error(), StartsWith("empty.track:"));
}

TEST(TrackDataTest, FilesAreReadFromDiskAndAMissingOneIsNamed) {
    testing_support::TempFolder folder;
    const auto good = folder.path() / "box.track";
    testing_support::TempFolder::Write(good, Rectangle());
    auto track = game::LoadTrackFile(good);
    ASSERT_TRUE(track.ok()) << track.error();
    EXPECT_EQ(track->source, good.string());

    const auto missing = folder.path() / "nowhere.track";
    auto none = game::LoadTrackFile(missing);
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error(), missing.string() + ": no such track file");

    auto dir = game::LoadTrackFile(folder.path());
    ASSERT_FALSE(dir.ok());
    EXPECT_EQ(dir.error(), folder.path().string() + ": a folder, not a track file");

    const auto bad = folder.path() / "bad.track";
    testing_support::TempFolder::Write(bad, Rectangle("pad x 4\n"));
    auto broken = game::LoadTrackFile(bad);
    ASSERT_FALSE(broken.ok());
    EXPECT_THAT(broken.error(), StartsWith(bad.string() + ":14: 'x' is not a number"));
}

// The game's own track: it loads, and one lap takes 30-40 s at the top speeds
// the kart is tuned for (15-20 units/s).
TEST(TrackDataTest, TheGamesTrackLoadsAndIsAnHonestLap) {
    auto track = game::LoadTrackFile(game::DefaultTrackPath());
    ASSERT_TRUE(track.ok()) << track.error();
    EXPECT_EQ(track->name, "Meadow");
    EXPECT_FALSE(std::isdigit(static_cast<unsigned char>(track->name.back())));
    auto line = game::BuildCentreLine(*track);
    ASSERT_TRUE(line.ok());
    // 17.5 is the middle of the 15-20 range, so the two bounds hold the lap between 525 and 700
    // units.
    EXPECT_GE(line->length() / 17.5f, 30.0f);
    EXPECT_LE(line->length() / 17.5f, 40.0f);
    EXPECT_GE(track->checkpoints.size(), 3u);
    EXPECT_GE(track->speedPads.size(), 1u);
    float highest = 0;
    for (const auto& p : track->centre) highest = std::max(highest, p.position.y);
    EXPECT_GT(highest, 1.0f) << "a ramp";
}

}  // namespace

namespace {

// Thousands of damaged copies of the game's own file (bytes changed, lines
// cut, dropped or repeated, numbers blown up): each one parses to a track or
// to one error naming the file and a line inside it. Never a crash, never an
// error without its place.
TEST(TrackDataTest, DamagedCopiesOfTheRealFileGiveATrackOrAPlacedError) {
    std::ifstream in(game::DefaultTrackPath());
    std::stringstream buf;
    buf << in.rdbuf();
    const std::string original = buf.str();
    // Without this check, a file that failed to open would leave every round parsing the same
    // empty text.
    ASSERT_FALSE(original.empty());
    // The seed is fixed, so each run makes the same edits and a failure can be repeated. It must
    // not be 0, because the shifts and XORs below would then give 0 for ever.
    std::uint32_t state = 12345;
    auto next = [&](std::uint32_t n) {
        state ^= state << 13, state ^= state >> 17, state ^= state << 5;
        // Gives a number from 0 to n - 1, and 0 when n is 0, which avoids a division by zero.
        return n ? state % n : 0;
    };
    const char* junk[] = {"1e38", "-0", "nan", "9", "  ", "\t", "#", "\n", "point", "999999", "0.0000001", "\0", "\r"};
    int ok = 0, errors = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text = original;
        const int edits = 1 + static_cast<int>(next(4));
        // An edit can empty the text, and the loop then stops, because the next one would have no
        // character to index.
        for (int e = 0; e < edits && !text.empty(); ++e) {
            const std::size_t at = next(static_cast<std::uint32_t>(text.size()));
            switch (next(5)) {
                case 0: text[at] = static_cast<char>(next(256)); break;
                // Removes up to 39 characters; erase stops at the end of the text when fewer are
                // left.
                case 1: text.erase(at, next(40)); break;
                case 2: {
                    std::string j = junk[next(std::size(junk))];
                    // The "\0" entry turns into an empty string when it is copied from a C string,
                    // so an empty result stands for one NUL byte and is put back as such.
                    text.insert(at, j.empty() ? std::string(1, '\0') : j);
                    break;
                }
                // Repeats up to 59 characters in front of themselves, which can double whole
                // statements or join parts of two.
                case 3: text.insert(at, text.substr(at, next(60))); break;
                case 4: text.resize(at); break;
            }
        }
        // Counted after the edits, since they add and remove newlines. The extra 1 covers a last
        // line without a newline.
        const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
        auto track = game::ParseTrack(text, "damaged.track");
        if (track.ok()) {
            ++ok;
            EXPECT_GE(track->checkpoints.size(), 3u);
            continue;
        }
        ++errors;
        const std::string& e = track.error();
        ASSERT_EQ(e.rfind("damaged.track:", 0), 0u) << e;
        // For "damaged.track:14: ..." atoi reads 14 and stops at the colon. With no number there
        // it gives 0, which the next check refuses.
        const int line = std::atoi(e.c_str() + std::strlen("damaged.track:"));
        EXPECT_GE(line, 1) << e;
        EXPECT_LE(line, lines) << e;
    }
    // These two floors keep the test meaningful: if nearly every copy were refused, or nearly
    // every one accepted, one side of the loop would hardly be tried.
    EXPECT_GT(errors, 500);
    EXPECT_GT(ok, 50) << "many edits land in comments and scenery";
}

}  // namespace
