#pragma once
// Reading and writing sound files through libsndfile (WAV, and whatever else
// it reads: FLAC, AIFF, Ogg). Samples are floats -1..1, interleaved.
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

// An error names the file and says what is wrong with it.
Result<SoundData> ReadSoundFile(const std::string& path);
// 32-bit float WAV.
Status WriteWav(const std::string& path, std::span<const float> interleaved, int channels, int sampleRate);
Result<std::shared_ptr<AudioClip>> LoadAudioClip(const std::string& path);

}  // namespace engine
