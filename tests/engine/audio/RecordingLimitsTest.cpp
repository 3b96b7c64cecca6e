// Recordings from outside: a header may claim anything, and the path may name
// something that is not a file. What cannot be held is refused from the
// header before any allocation; what is not a regular file is refused at once,
// never waited on.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "engine/audio/CaptureSource.h"
#include "engine/audio/WavFile.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using testing::HasSubstr;

namespace {

void Put32(std::ofstream& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xff));
}
void Put16(std::ofstream& out, std::uint16_t v) {
    out.put(static_cast<char>(v & 0xff));
    out.put(static_cast<char>(v >> 8));
}

// A 16-bit PCM header that claims `dataBytes` of samples, the file then made
// `fileBytes` long with a hole (sparse: no disk is spent on it).
void WriteClaimingHeader(const fs::path& path, int channels, std::uint32_t dataBytes, std::uintmax_t fileBytes) {
    {
        std::ofstream out(path, std::ios::binary);
        const auto ch = static_cast<std::uint16_t>(channels);
        out << "RIFF";
        Put32(out, 0xffffffffu);
        out << "WAVEfmt ";
        Put32(out, 16);
        Put16(out, 1);  // PCM
        Put16(out, ch);
        Put32(out, 48000);
        Put32(out, 48000u * 2u * ch);
        Put16(out, static_cast<std::uint16_t>(2 * ch));
        Put16(out, 16);
        out << "data";
        Put32(out, dataBytes);
    }
    fs::resize_file(path, fileBytes);
}

template <class T>
std::string ErrorOf(const engine::Result<T>& r) {
    return r.ok() ? std::string("(opened)") : r.error();
}

class RecordingLimitsTest : public ::testing::Test {
protected:
    testing_support::TempFolder folder;
    fs::path dir = folder.path();
};

TEST_F(RecordingLimitsTest, AHeaderClaimingMoreThanCanBeHeldIsRefusedBeforeReading) {
    struct Case {
        const char* what;
        int channels;
        std::uint32_t dataBytes;
        const char* asMicrophone;  // WavCapture's refusal
    };
    const Case cases[] = {
        // 4 GiB of mono claimed, in an 8 GB file: 12 hours at 48 kHz.
        {"4 GiB of mono", 1, 0xfffffffeu, "is longer than a recording as the microphone may be (67108864 samples, 23.3 minutes at its 48000 Hz)"},
        {"4 GiB over 32 channels", 32, 0xffffffc0u, "has 32 channels; a recording as the microphone has at most 8"},
    };
    for (const Case& c : cases) {
        const auto path = dir / "huge.wav";
        WriteClaimingHeader(path, c.channels, c.dataBytes, std::uintmax_t{8} << 30);

        auto capture = engine::WavCapture::Open(path.string(), engine::WavCapture::Clock::Game, false);
        ASSERT_FALSE(capture.ok()) << c.what;
        EXPECT_EQ(capture.error(), path.string() + ": " + c.asMicrophone) << c.what;

        auto whole = engine::ReadSoundFile(path.string());
        ASSERT_FALSE(whole.ok()) << c.what;
        EXPECT_EQ(whole.error(), path.string() + ": holds more than 67108864 samples, more than a sound read whole may be")
            << c.what;

        // Streamed, the same file is fine: it is read a block at a time (as `analyze` does).
        auto reader = engine::SoundFileReader::Open(path.string());
        ASSERT_TRUE(reader.ok()) << c.what << ": " << reader.error();
        EXPECT_EQ((*reader)->frames(), c.dataBytes / (2u * static_cast<unsigned>(c.channels))) << c.what;
        std::vector<float> block(static_cast<std::size_t>(4096 * c.channels), 1.0f);
        auto got = (*reader)->Read(block);
        ASSERT_TRUE(got.ok()) << c.what;
        EXPECT_EQ(*got, 4096) << c.what;
        EXPECT_EQ(block[0], 0.0f) << c.what << ": the hole reads as silence";
    }
}

// Channel 0 is what the microphone hears; it is read a block (4096 frames)
// at a time, so a recording longer than a block crosses block edges.
TEST_F(RecordingLimitsTest, AManyChannelRecordingGivesItsChannel0AcrossBlocks) {
    constexpr int kChannels = 8, kFrames = 10000;
    std::vector<float> interleaved(static_cast<std::size_t>(kChannels * kFrames), -0.75f);
    for (int i = 0; i < kFrames; ++i) interleaved[static_cast<std::size_t>(i * kChannels)] = static_cast<float>(i) / kFrames;
    const auto path = (dir / "eight.wav").string();
    ASSERT_TRUE(engine::WriteWav(path, interleaved, kChannels, 8000).ok());

    auto capture = engine::WavCapture::Open(path, engine::WavCapture::Clock::Real, false);
    ASSERT_TRUE(capture.ok()) << capture.error();
    std::vector<float> heard(kFrames + 10, 9.0f);
    (*capture)->Generate(heard, 8000);
    for (int i = 0; i < kFrames; ++i)
        ASSERT_EQ(heard[static_cast<std::size_t>(i)], static_cast<float>(i) / kFrames) << "frame " << i;
    EXPECT_EQ(heard[kFrames], 0.0f) << "after the end, silence";
    EXPECT_TRUE((*capture)->finished());
}

// Every way of opening a recording (whole, streamed, as the microphone)
// refuses what is not a regular file, and never waits on it.
TEST_F(RecordingLimitsTest, WhatIsNotARegularFileIsOneErrorAtOnce) {
    const auto fifo = dir / "pipe.wav";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto folderLink = dir / "folder-link.wav";
    fs::create_directory_symlink(dir, folderLink);
    const auto fifoLink = dir / "fifo-link.wav";
    fs::create_symlink(fifo, fifoLink);
    struct Case {
        fs::path path;
        std::string message;
    };
    const Case cases[] = {
        {dir, "a folder, not a sound file"},
        {folderLink, "a folder, not a sound file"},
        {fifo, "a named pipe (FIFO), not a sound file"},
        {fifoLink, "a named pipe (FIFO), not a sound file"},
        {"/dev/null", "a device, not a sound file"},
        {dir / "missing.wav", "no such sound file"},
    };
    using Opener = std::function<std::string(const std::string&)>;
    const std::pair<const char*, Opener> openers[] = {
        {"ReadSoundFile", [](const std::string& p) { return ErrorOf(engine::ReadSoundFile(p)); }},
        {"SoundFileReader", [](const std::string& p) { return ErrorOf(engine::SoundFileReader::Open(p)); }},
        {"WavCapture", [](const std::string& p) {
             return ErrorOf(engine::WavCapture::Open(p, engine::WavCapture::Clock::Game, false));
         }},
    };
    for (const auto& [name, open] : openers)
        for (const Case& c : cases) {
            auto result = std::async(std::launch::async, open, c.path.string());
            if (result.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
                // A writer lets a reader stuck on the FIFO go, so the test ends.
                const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
                ADD_FAILURE() << name << " waited on " << c.path;
                result.wait();
                if (writer >= 0) ::close(writer);
                continue;
            }
            EXPECT_EQ(result.get(), c.path.string() + ": " + c.message) << name;
        }
}

}  // namespace
