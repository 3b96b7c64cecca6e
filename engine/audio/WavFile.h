#pragma once
// Reading and writing sound files through libsndfile (WAV, and whatever else
// it reads: FLAC, AIFF, Ogg). Samples are floats -1..1, interleaved.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Result.h"

namespace engine {

// A sound read whole is held as floats: at most this many samples (all
// channels), 256 MiB. A header can claim 4 GiB of data; what would not fit is
// refused before anything is allocated. 23 minutes of mono at 48 kHz, longer
// than a race runs (900 s unless told otherwise).
inline constexpr std::int64_t kMaxHeldSamples = std::int64_t{1} << 26;
// A recording used as the microphone: every channel is read through to reach
// channel 0, so a rig of many is refused rather than read for minutes; a
// microphone records one or two.
inline constexpr int kMaxRecordingChannels = 8;
// Frames read at a time by whoever reads a file through.
inline constexpr std::size_t kReadBlockFrames = 4096;

struct SoundData {
    int sampleRate = 0;
    int channels = 0;
    std::vector<float> samples;  // frames * channels, interleaved
    int frames() const { return channels > 0 ? static_cast<int>(samples.size() / static_cast<std::size_t>(channels)) : 0; }
    // One channel on its own (0 = the first).
    std::vector<float> Channel(int channel) const;
};

// Reads a sound file a block at a time, for recordings too long to hold whole.
class SoundFileReader {
public:
    // An error names the file and says what is wrong with it. Only a regular
    // file is opened, without blocking: a folder, a FIFO or a device is one
    // error at once.
    static Result<std::unique_ptr<SoundFileReader>> Open(const std::string& path);
    ~SoundFileReader();
    SoundFileReader(const SoundFileReader&) = delete;
    SoundFileReader& operator=(const SoundFileReader&) = delete;

    int sampleRate() const { return m_Rate; }
    int channels() const { return m_Channels; }
    // As the header says; a damaged file may end sooner.
    std::int64_t frames() const { return m_Frames; }
    // Reads up to interleaved.size() / channels() frames; returns how many (0 at the end).
    // An error names the file.
    Result<int> Read(std::span<float> interleaved);

private:
    SoundFileReader() = default;
    std::string m_Path;
    void* m_File = nullptr;  // SNDFILE*
    int m_Fd = -1;           // ours: libsndfile reads it and leaves it open
    int m_Rate = 0;
    int m_Channels = 0;
    std::int64_t m_Frames = 0;
};

// The whole file, all channels: for short sounds (at most kMaxHeldSamples).
// An error names the file and says what is wrong with it.
Result<SoundData> ReadSoundFile(const std::string& path);
// 32-bit float WAV.
Status WriteWav(const std::string& path, std::span<const float> interleaved, int channels, int sampleRate);
Result<std::shared_ptr<AudioClip>> LoadAudioClip(const std::string& path);

}  // namespace engine
