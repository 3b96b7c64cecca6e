// The game's tracks as data: every file in assets/tracks/ loads without a
// word of warning and is a race worth driving (length, checkpoints, pads,
// scenery, a name that keeps its record files apart); a track is found by
// its name or its file's base name in any case, and nothing else; a broken
// file in the folder is left out with one warning, never hiding the rest.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "engine/core/Log.h"
#include "engine/platform/PreferenceStore.h"
#include "game/scenes/TrackCatalogue.h"
#include "game/scenes/TrackData.h"
#include "game/scenes/TrackGeometry.h"
#include "game/ui/Preferences.h"
#include "tests/support/TempFolder.h"

namespace {

using testing::HasSubstr;

// Checks the game's track files and the code that lists and finds them. Real files go through
// ListTracks, LoadTrackFile and BuildCentreLine, and their names, lengths and contents are held to
// fixed bounds. Lookups then run FindTrack over that same list, and the last test points
// ListTracks at a temporary folder of sound and unsound entries. Where log output matters, the
// LogCapture is made before the listing, so that it holds what the listing says.
TEST(TrackCatalogueTest, EveryTrackOfTheGameLoadsWithoutAWarningAndIsARace) {
    engine::LogCapture log;
    const auto tracks = game::ListTracks();
    std::vector<std::string> files;
    for (const auto& t : tracks) files.push_back(t.fileName);
    // The comparison is ordered, so it pins the list to alphabetical file names as well as to
    // these three files.
    EXPECT_EQ(files, (std::vector<std::string>{"harbour", "meadow", "ridge"}));
    for (const auto& t : tracks) {
        SCOPED_TRACE(t.fileName);
        auto data = game::LoadTrackFile(t.path);
        ASSERT_TRUE(data.ok()) << data.error();
        EXPECT_EQ(data->name, t.name);
        // A lap count is put straight after the name, as in Meadow1.dat. If a name could end in a
        // digit, "Box1" over 1 lap and "Box" over 11 laps would both give "Box11" and share one
        // record.
        EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(t.name.back()))) << "record files are named name + laps";
        auto line = game::BuildCentreLine(*data);
        ASSERT_TRUE(line.ok()) << line.error();
        RecordProperty(t.fileName + "_length", std::to_string(line->length()));
        EXPECT_GE(line->length(), 400.0f);
        EXPECT_LE(line->length(), 900.0f);
        EXPECT_GE(data->checkpoints.size(), 4u);
        EXPECT_GE(data->speedPads.size(), 1u);
        EXPECT_GE(data->scenery.size(), 10u);
    }
    EXPECT_EQ(log.texts(), std::vector<std::string>{});
}

// What sets each new track apart: Ridge climbs and falls, Harbour turns tight.
TEST(TrackCatalogueTest, RidgeHasHeightAndHarbourHasHairpinsAndALongStraight) {
    auto ridge = game::LoadTrackFile(game::TrackFolder() / "ridge.track");
    ASSERT_TRUE(ridge.ok()) << ridge.error();
    float low = 1e9f, high = -1e9f;
    for (const auto& p : ridge->centre) low = std::min(low, p.position.y), high = std::max(high, p.position.y);
    EXPECT_GE(high - low, 5.0f) << "a climb to a crest";

    auto harbour = game::LoadTrackFile(game::TrackFolder() / "harbour.track");
    ASSERT_TRUE(harbour.ok()) << harbour.error();
    float tightest = 1e9f, longest = 0;
    const auto& c = harbour->centre;
    for (std::size_t i = 0; i < c.size(); ++i) {
        // A radius of 0 marks a point with no rounded corner. Counting it would make the tightest
        // corner 0 and let the check below pass on a track with no hairpin.
        if (c[i].cornerRadius > 0) tightest = std::min(tightest, c[i].cornerRadius);
        // The modulo joins the last point back to point 0, so the closing side is measured too.
        // The distance runs from point to point and includes what the corner arcs cut off at
        // either end.
        longest = std::max(longest, glm::length(c[(i + 1) % c.size()].position - c[i].position));
    }
    EXPECT_LE(tightest, 15.0f);
    EXPECT_GE(longest, 150.0f);
    const bool padOnTheStraight = std::any_of(harbour->speedPads.begin(), harbour->speedPads.end(),
                                              [](const game::TrackMarker& m) { return m.distance < 190; });
    EXPECT_TRUE(padOnTheStraight);
}

TEST(TrackCatalogueTest, ATrackIsFoundByItsNameOrItsFileNameInAnyCase) {
    const auto tracks = game::ListTracks();
    const struct {
        const char* words;
        const char* file;  // nullptr: no track
    } cases[] = {
        {"meadow", "meadow"}, {"Meadow", "meadow"}, {"MEADOW", "meadow"}, {"ridge", "ridge"},
        {"Harbour", "harbour"}, {"hArBoUr", "harbour"}, {"", nullptr}, {"mead", nullptr},
        {"meadow.track", nullptr}, {"meadows", nullptr}, {"../tracks/meadow", nullptr},
    };
    // The refused words show that the match is on the whole name: a beginning ("mead"), a longer
    // word ("meadows"), a name with its extension, a path and an empty string all find nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        auto found = game::FindTrack(c.words, tracks);
        if (c.file) {
            ASSERT_TRUE(found.ok()) << found.error();
            EXPECT_EQ(found->fileName, c.file);
        } else {
            ASSERT_FALSE(found.ok());
            // The error lists the tracks in the order of the list passed in, so a change to the
            // sorting or to the set of tracks fails here too.
            EXPECT_THAT(found.error(), HasSubstr("(the tracks: harbour, meadow, ridge)"));
        }
    }
}

TEST(TrackCatalogueTest, ABrokenFileIsLeftOutWithOneWarningAndOtherFilesAreIgnored) {
    testing_support::TempFolder folder;
    const std::string good = "name Box\nroad_width 8\nwall_height 1\n"
                             "point 0 0 0\npoint 0 0 60 10\npoint 60 0 60 10\npoint 60 0 0 10\npoint 0 0 0\n";
    std::ifstream meadow(game::DefaultTrackPath());
    std::stringstream text;
    text << meadow.rdbuf();
    // A copy of the real track under another file name separates the two names: fileName must come
    // from the file ("a") and name from the statement inside it ("Meadow").
    testing_support::TempFolder::Write(folder / "a.track", text.str());
    testing_support::TempFolder::Write(folder / "b.track", good);  // no checkpoints, no start
    // The contents are a valid track, so only the extension can keep this file out of the list. It
    // must also cause no warning, since the count below leaves room for two.
    testing_support::TempFolder::Write(folder / "c.txt", text.str());
    // A folder that carries the track extension is not passed over like c.txt; it gets a warning
    // of its own.
    std::filesystem::create_directories(folder / "d.track");
    engine::LogCapture log;
    const auto tracks = game::ListTracks(folder.path());
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks[0].fileName, "a");
    EXPECT_EQ(tracks[0].name, "Meadow");
    const auto warnings = log.texts();
    ASSERT_EQ(warnings.size(), 2u) << "one each for b.track and the folder";
    EXPECT_THAT(warnings[0], HasSubstr("b.track"));
    EXPECT_THAT(warnings[1], HasSubstr("d.track"));

    // A folder that does not exist gives an empty list. The warnings were copied out above, so
    // nothing this call logs can disturb those checks.
    EXPECT_TRUE(game::ListTracks(folder / "none").empty());
}

}  // namespace
