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
    // An error names the file and says what is wrong with it.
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
    int m_Rate = 0;
    int m_Channels = 0;
    std::int64_t m_Frames = 0;
};

// An error names the file and says what is wrong with it.
Result<SoundData> ReadSoundFile(const std::string& path);
// 32-bit float WAV.
Status WriteWav(const std::string& path, std::span<const float> interleaved, int channels, int sampleRate);
Result<std::shared_ptr<AudioClip>> LoadAudioClip(const std::string& path);

}  // namespace engine
