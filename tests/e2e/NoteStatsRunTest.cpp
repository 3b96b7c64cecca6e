// Whole headless races through the real executable, then `notekart stats`
// on the folder they raced in: the note the singer is slow on comes out as
// the slowest, in the table, the CSV and the picture.
#include <gtest/gtest.h>

#include <sstream>

#include "game/stats/NoteStatsStore.h"
#include "tests/support/RunNotekart.h"
#include "tests/support/TempFolder.h"

namespace {

using testing_support::RunNotekart;
using testing_support::TempFolder;

struct CsvRow {
    std::string note, clef;
    int shown = 0, found = 0;
    std::string median;
};

std::vector<CsvRow> ParseStatsCsv(const std::string& text) {
    std::vector<CsvRow> rows;
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "note,clef,shown,found,median_s");
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        CsvRow r;
        std::string shown, found;
        std::getline(fields, r.note, ',');
        std::getline(fields, r.clef, ',');
        std::getline(fields, shown, ',');
        std::getline(fields, found, ',');
        std::getline(fields, r.median, ',');
        r.shown = std::stoi(shown);
        r.found = std::stoi(found);
        rows.push_back(r);
    }
    return rows;
}

TEST(NoteStatsRun, TheNoteTheSingerIsSlowOnIsTheSlowestInNotekartStats) {
    TempFolder dir;
    const std::string data = "--data-dir " + dir.path().string();
    const auto race = RunNotekart("--headless --singer --level 2 --laps 2 --seed 11 --singer-slow E,1.5 " + data);
    ASSERT_EQ(race.exitCode, 0) << race.output;

    const auto csv = RunNotekart("stats --csv " + data + " --plot " + (dir / "chart.png").string());
    ASSERT_EQ(csv.exitCode, 0) << csv.output;
    const auto rows = ParseStatsCsv(csv.output);
    ASSERT_GE(rows.size(), 4u) << csv.output;
    EXPECT_EQ(rows[0].note, "E4") << csv.output;
    EXPECT_EQ(rows[0].clef, "treble");
    // 0.4 s of reaction plus 1.5 s, then up to a pitch check's 0.2 s; every other note without the 1.5 s.
    EXPECT_GE(std::stod(rows[0].median), 1.9) << csv.output;
    int shown = 0;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        EXPECT_LT(std::stod(rows[i].median), 1.0) << rows[i].note;
        EXPECT_EQ(rows[i].found, rows[i].shown) << rows[i].note;
        shown += rows[i].shown;
    }
    EXPECT_GT(shown, 10);
    EXPECT_TRUE(std::filesystem::file_size(dir / "chart.png") > 1000);

    const auto table = RunNotekart("stats " + data);
    ASSERT_EQ(table.exitCode, 0) << table.output;
    std::istringstream lines(table.output);
    std::string header, first;
    std::getline(lines, header);
    std::getline(lines, first);
    EXPECT_EQ(first.substr(0, 2), "E4") << table.output;
}

// Share of the notes shown in race `race` that were written `name`.
double ShareOf(const std::filesystem::path& folder, std::int64_t race, const std::string& name, int* count) {
    auto store = KartGame::Stats::NoteStatsStore::Open(folder / "stats.sqlite",
                                                       KartGame::Stats::NoteStatsStore::Access::ReadOnly);
    EXPECT_TRUE(store);
    if (!store) return 0;
    auto notes = (*store)->Notes(0, race);
    EXPECT_TRUE(notes);
    if (!notes || notes->empty()) return 0;
    int hits = 0;
    for (const auto& n : *notes) hits += n.note.written == name;
    *count = static_cast<int>(notes->size());
    return static_cast<double>(hits) / static_cast<double>(notes->size());
}

TEST(NoteStatsRun, TheWeakNotesLevelDrawsTheSlowNoteMoreOftenThanTheWhiteNotesLevel) {
    TempFolder dir;
    const std::string data = "--data-dir " + dir.path().string();
    const std::string singer = " --headless --singer --laps 3 --seed 5 --singer-slow E,1.5 ";
    ASSERT_EQ(RunNotekart("--level 2" + singer + data).exitCode, 0);
    const auto weak = RunNotekart("--level 7" + singer + data);
    ASSERT_EQ(weak.exitCode, 0) << weak.output;
    int plainCount = 0, weakCount = 0;
    const double plain = ShareOf(dir.path(), 1, "E4", &plainCount);
    const double weakShare = ShareOf(dir.path(), 2, "E4", &weakCount);
    // The same period, so about as many notes; E weighs about 2.35 against
    // about 0.85 for each other white note (WeakNotes.h): near 31 % of the
    // draws instead of level 2's 1 in 7.
    EXPECT_GT(plainCount, 25);
    EXPECT_GT(weakCount, 25);
    EXPECT_GT(weakShare, 2 * plain) << "E4: " << plain << " of " << plainCount << " on level 2, " << weakShare
                                    << " of " << weakCount << " on the weak notes";
    EXPECT_GT(weakShare, 0.2);
}

TEST(NoteStatsRun, AFolderWithoutRacesSaysSoAndAFileThatIsNotOursIsAnErrorNotAChange) {
    TempFolder dir;
    const std::string data = "--data-dir " + dir.path().string();
    const auto none = RunNotekart("stats " + data);
    EXPECT_EQ(none.exitCode, 0) << none.output;
    EXPECT_NE(none.output.find("no notes yet"), std::string::npos) << none.output;
    const auto csv = RunNotekart("stats --csv " + data);
    EXPECT_EQ(csv.output, "note,clef,shown,found,median_s\n");

    TempFolder::Write(dir / "stats.sqlite", "not a database at all, but the player's own text, long enough");
    const auto bad = RunNotekart("stats " + data);
    EXPECT_EQ(bad.exitCode, 1) << bad.output;
    EXPECT_NE(bad.output.find("stats.sqlite"), std::string::npos) << bad.output;
    // Reading never sets a file aside: only the game, which would write into it, does.
    EXPECT_FALSE(std::filesystem::exists(dir / "stats.sqlite.corrupt"));
}

}  // namespace
