// The trace of a run: rows as a program reads them, the real voice component
// hearing a real (synthesized) microphone, and a write that fails.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/ui/Controls.h"
#include "game/trace/TraceRecorder.h"
#include "game/voice/KeyboardInput.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TempFolder.h"

namespace {

// Splits at every comma and knows no quoting, which is enough for these rows. Empty fields are
// kept, so a field's index is its column.
std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, ',')) out.push_back(field);
    // getline reports no field after a final comma, so "a," would give one field. The missing
    // empty one is added here, without which a row with an empty last column would come out one
    // short.
    if (!line.empty() && line.back() == ',') out.emplace_back();
    return out;
}

// Returns the header as the first line; a file that cannot be opened gives no lines.
std::vector<std::string> Lines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

TEST(TraceRow, FormatsEveryColumnAndLeavesUnknownOnesEmpty) {
    game::TraceRow full{12.34, 12.5, "C#4", 277, 1.0f, -0.75f, 17.25f, 2, 5};
    // Both times and the seventh column have three decimals, while 1.0 is written as 1 and -0.75
    // as it is.
    EXPECT_EQ(game::FormatTraceRow(full), "12.340,12.500,C#4,277,1,-0.75,17.250,2,5");
    game::TraceRow empty;
    // With only the time set, the other eight columns still leave their commas, so the row splits
    // into nine fields like the header.
    empty.time = 0.02;
    EXPECT_EQ(game::FormatTraceRow(empty), "0.020,,,,,,,,");
    EXPECT_EQ(Split(game::FormatTraceRow(empty)).size(), Split(game::kTraceHeader).size());
}

class TraceRecorderTest : public testing_support::SceneFixture {
protected:
    testing_support::TempFolder folder;
    std::shared_ptr<engine::SynthSinger> singer = std::make_shared<engine::SynthSinger>(engine::SingerVoice::Pure(), 2);
};

TEST_F(TraceRecorderTest, OneRowPerFixedStepWithWhatTheSourcesSay) {
    auto& audio = engine.AddSystem<engine::AudioSystem>(engine, std::make_unique<engine::OfflineAudioDevice>(48000, 2));
    // From here on the microphone hears the synthesized singer.
    audio.microphone().UseCaptureSource(singer);
    singer->Hold(440, 0.4f);
    const auto path = folder.path() / "run.csv";
    auto file = game::TraceFile::Open(path.string());
    ASSERT_TRUE(file.ok()) << file.error();
    Load([&](engine::Scene& s) {
        auto& kart = s.CreateObject("Kart");
        kart.AddComponent<engine::AudioSource>();
        auto& voice = kart.AddComponent<KartGame::KartSystems::KeyboardInput>();
        voice.masterMixer = &audio.mixer();
        auto at = [&s](const char* name, float y) {
            auto& o = s.CreateObject(name);
            o.transform().SetPosition({0, y, 0});
            return &o.transform();
        };
        auto& recorder = s.CreateObject("Trace").AddComponent<game::TraceRecorder>();
        // The recorder gets a bare pointer, so `file` has to stay alive for as long as the scene
        // is stepped.
        recorder.file = file->get();
        recorder.microphone = &audio.microphone();
        recorder.voice = &voice;
        // The same component is the source of the heard pitch and of the kart's input.
        recorder.input = &voice;
        // The sharp stands at the height of the note and the flat is far above it, so with the
        // treble clef in view the staff reads F#4 in every row.
        recorder.staff.notehead = at("notehead", 2.65f);
        recorder.staff.sharpsign = at("sharpsign", 2.65f);
        recorder.staff.flatsign = at("flatsign", 10);
        recorder.staff.trebleclef = at("trebleclef", 1.16f);
    });
    Step(250, 0.02);  // 5 s: the first pitch check runs at 3 s
    // Closed before reading, so that rows still held in a buffer reach the file.
    ASSERT_TRUE((*file)->Close().ok());

    const std::vector<std::string> lines = Lines(path);
    // The header and one row for each of the 250 steps.
    ASSERT_EQ(lines.size(), 251u);
    EXPECT_EQ(lines[0], game::kTraceHeader);
    // Below any real position, so the first row passes the check that the microphone does not run
    // backwards.
    double lastMic = -1;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> f = Split(lines[i]);
        ASSERT_EQ(f.size(), 9u) << lines[i];
        // The first row is stamped 0.02 and not 0, because a row carries the time at the end of
        // its step.
        EXPECT_NEAR(std::stod(f[0]), 0.02 * static_cast<double>(i), 1e-6) << lines[i];
        // The microphone keeps pace with the clock (from the capture's start, within a frame).
        const double mic = std::stod(f[1]);
        EXPECT_GE(mic, lastMic);
        EXPECT_NEAR(mic, std::stod(f[0]), 0.05) << lines[i];
        lastMic = mic;
        EXPECT_EQ(f[2], "F#4");
        const double t = std::stod(f[0]);
        const int heard = std::stoi(f[3]);
        // Rows from 2.9 to 3.25 s are left unchecked, as the first pitch check falls among them
        // and its exact row does not matter.
        if (t > 3.25) {
            // 440 Hz reads within a few hertz; just above 440 it folds to 220.
            EXPECT_TRUE((heard >= 437 && heard <= 440) || (heard >= 220 && heard <= 222)) << lines[i];
        } else if (t < 2.9) {
            EXPECT_EQ(heard, 0) << "no pitch check before 3 s";
        }
        EXPECT_EQ(f[4], "0") << "no drill ran: nothing is accepted";
        EXPECT_EQ(f[5], "0");
        // Nothing in this scene supplies the last three columns, so they have to be empty and not
        // 0, which would look like a measured value.
        EXPECT_EQ(f[6], "");
        EXPECT_EQ(f[7], "");
        EXPECT_EQ(f[8], "");
    }
}

TEST(TraceFile, AFailedWriteIsReportedNotLost) {
    // On Linux this device opens normally and refuses every write for want of space, so the
    // failure comes after Open has succeeded.
    auto file = game::TraceFile::Open("/dev/full");
    ASSERT_TRUE(file.ok());
    // Enough rows to overflow a usual output buffer, so that writes already fail during the loop
    // and not just at the end.
    for (int i = 0; i < 10000; ++i) {
        game::TraceRow row;
        row.time = 0.02 * i;
        (*file)->Write(row);
    }
    // Write reports nothing to its caller here, so Close has to carry the error, along with the
    // path.
    const engine::Status closed = (*file)->Close();
    ASSERT_FALSE(closed.ok());
    EXPECT_NE(closed.error().find("/dev/full"), std::string::npos) << closed.error();

    // A path that cannot be opened fails at once, without waiting for Close.
    auto missing = game::TraceFile::Open("/nonexistent-folder/run.csv");
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().find("/nonexistent-folder/run.csv"), std::string::npos);
}

}  // namespace
