/*
 * Writes small recordings into a temporary folder and reads them back, both as raw samples and as
 * an audio clip. A round trip must keep the samples, rate and channel count exactly, and input
 * that cannot be used must come back as a failed result.
 */
#include "engine/audio/WavFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

class WavFileTest : public ::testing::Test {
protected:
    testing_support::TempFolder folder;
    // Initialised from folder, so it must stay declared after it.
    fs::path dir = folder.path();
};

TEST_F(WavFileTest, WritesAndReadsBackExactly) {
    // Interleaved by frame: six values over two channels make three frames, and channel 0 is every
    // second value from the first.
    const std::vector<float> stereo = {0.0f, 1.0f, -0.5f, 0.25f, 0.125f, -1.0f};
    const auto path = (dir / "two.wav").string();
    ASSERT_TRUE(engine::WriteWav(path, stereo, 2, 44100).ok());
    auto read = engine::ReadSoundFile(path);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->sampleRate, 44100);
    EXPECT_EQ(read->channels, 2);
    EXPECT_EQ(read->frames(), 3);
    EXPECT_EQ(read->samples, stereo);
    EXPECT_EQ(read->Channel(0), (std::vector<float>{0.0f, -0.5f, 0.125f}));
    EXPECT_EQ(read->Channel(1), (std::vector<float>{1.0f, 0.25f, -1.0f}));
    // Only channels 0 and 1 exist; asking past them gives an empty list.
    EXPECT_TRUE(read->Channel(2).empty());

    auto clip = engine::LoadAudioClip(path);
    ASSERT_TRUE(clip.ok());
    EXPECT_EQ((*clip)->frames(), 3);
    EXPECT_EQ((*clip)->channels(), 2);
    EXPECT_EQ((*clip)->frequency(), 44100);
    // Frame 2, channel 1 is interleaved index 2 * 2 + 1 = 5, the last value.
    EXPECT_FLOAT_EQ((*clip)->Sample(2, 1), -1.0f);
}

TEST_F(WavFileTest, ErrorsNameTheFile) {
    const auto missing = (dir / "missing.wav").string();
    auto a = engine::ReadSoundFile(missing);
    ASSERT_FALSE(a.ok());
    EXPECT_NE(a.error().find(missing), std::string::npos);

    const auto text = (dir / "notes.wav").string();
    std::ofstream(text) << "this is not a sound file\n";
    auto b = engine::ReadSoundFile(text);
    ASSERT_FALSE(b.ok());
    EXPECT_NE(b.error().find(text), std::string::npos);

    EXPECT_FALSE(engine::ReadSoundFile(dir.string()).ok());  // a folder
    // Missing parent folders are not created; the write fails.
    EXPECT_FALSE(engine::WriteWav((dir / "no" / "such" / "dir.wav").string(), std::vector<float>{0.0f}, 1, 48000).ok());
}

TEST_F(WavFileTest, AnEmptyRecordingIsNoClip) {
    const auto path = (dir / "empty.wav").string();
    ASSERT_TRUE(engine::WriteWav(path, {}, 1, 48000).ok());
    auto read = engine::ReadSoundFile(path);
    // Zero frames is still a readable sound file; only making a clip of it fails.
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read->frames(), 0);
    EXPECT_FALSE(engine::LoadAudioClip(path).ok());
}

}  // namespace
