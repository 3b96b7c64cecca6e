// The staff's mark in whole races of the real scene, watched frame by frame
// as a player watches it: green and the note's name only after the note was
// sung right, never on a note not yet found; the streak; the steering word.
#include <gtest/gtest.h>

#include <set>

#include "app/CommandLine.h"
#include "app/HeadlessRace.h"
#include "game/scenes/SampleScene.h"
#include "game/scenes/StaffMark.h"
#include "tests/support/TempFolder.h"

namespace {

struct Watched {
    int marks = 0;           // times a mark appeared
    int greenOnUnfound = 0;  // frames with a green notehead while the note was not found
    int maxStreak = 0;
    std::set<std::string> labels;
    int found = 0;  // notes of the race found
};

Watched Watch(const std::vector<std::string>& extra, const std::filesystem::path& data) {
    std::vector<std::string> args = {"--headless", "--singer", "--laps", "1", "--seed", "4", "--data-dir", data.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    auto options = app::ParseCommandLine(args);
    EXPECT_TRUE(options.ok()) << options.error();
    Watched w;
    if (!options) return w;
    std::FILE* out = std::tmpfile();
    auto race = app::HeadlessRace::Create(*options, out);
    EXPECT_TRUE(race.ok()) << race.error();
    if (!race) return w;
    app::HeadlessRace& r = **race;
    r.Frame();
    r.ChooseAndStart();
    bool was = false;
    while (!r.status().finished && r.engine().time().timeAsDouble() < options->race.maxSeconds) {
        r.Frame();
        const game::SampleSceneObjects* s = game::SampleSceneOf(r.engine());
        auto* mark = r.engine().activeScene()->Find("Staff Mark")->GetComponent<game::StaffMark>();
        const auto* recorder = s->noteStats.recorder;
        const bool green = mark->headPaint->material.color() == game::StaffMark::kFoundColour;
        if (green && !(recorder->current() && recorder->current()->foundAfter)) ++w.greenOnUnfound;
        if (mark->marking() && !was) {
            ++w.marks;
            w.labels.insert(mark->label->text);
        }
        was = mark->marking();
        w.maxStreak = std::max(w.maxStreak, recorder->streak());
    }
    for (const auto& n : game::SampleSceneOf(r.engine())->noteStats.recorder->raceNotes()) w.found += n.foundAfter.has_value();
    std::fclose(out);
    return w;
}

TEST(StaffMarkRun, EachNoteFoundIsMarkedGreenWithItsNameAndNoUnfoundNoteEverIs) {
    testing_support::TempFolder dir;
    const Watched w = Watch({"--level", "2"}, dir.path());
    EXPECT_GT(w.found, 5);
    EXPECT_EQ(w.marks, w.found);
    EXPECT_EQ(w.greenOnUnfound, 0);
    EXPECT_EQ(w.maxStreak, w.found);  // the singer finds every one
    for (const std::string& label : w.labels)
        EXPECT_TRUE(label.size() == 1 && label[0] >= 'A' && label[0] <= 'G') << label;
}

TEST(StaffMarkRun, ASingerWhoNeverHitsTheNoteGetsNoMarkAndNoStreak) {
    testing_support::TempFolder dir;
    const Watched w = Watch({"--level", "2", "--singer-semitones", "6", "--max-seconds", "30"}, dir.path());
    EXPECT_EQ(w.marks, 0);
    EXPECT_EQ(w.maxStreak, 0);
}

TEST(StaffMarkRun, OnTheSteeringStaffTheWordOfTheSungNoteShows) {
    testing_support::TempFolder dir;
    const Watched w = Watch({"--level", "5"}, dir.path());
    EXPECT_GT(w.marks, 0);
    for (const std::string& label : w.labels) EXPECT_TRUE(label == "go" || label == "left" || label == "right") << label;
    EXPECT_TRUE(w.labels.count("go"));
}

}  // namespace
