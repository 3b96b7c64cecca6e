#pragma once
// A block of sampled sound: `frames` frames of `channels` interleaved float
// samples (-1..1) at `frequency` Hz. The microphone writes into a clip on one
// thread while a source reads it on another, so every sample is an atomic
// float (relaxed: a reader may see a sample from the previous loop, never a
// torn one).
#include <atomic>
#include <memory>
#include <span>
#include <string>

namespace engine {

class AudioClip {
public:
    // frames and channels at least 1, frequency above 0 (asserted).
    AudioClip(std::string name, int frames, int channels, int frequency);
    static std::shared_ptr<AudioClip> Create(std::string name, int frames, int channels, int frequency) {
        return std::make_shared<AudioClip>(std::move(name), frames, channels, frequency);
    }

    const std::string& name() const { return m_Name; }
    int frames() const { return m_Frames; }
    int channels() const { return m_Channels; }
    int frequency() const { return m_Frequency; }
    float lengthSeconds() const { return static_cast<float>(m_Frames) / static_cast<float>(m_Frequency); }

    float Sample(int frame, int channel) const {
        return m_Data[static_cast<std::size_t>(frame) * m_Channels + channel].load(std::memory_order_relaxed);
    }
    void SetSample(int frame, int channel, float value) {
        m_Data[static_cast<std::size_t>(frame) * m_Channels + channel].store(value, std::memory_order_relaxed);
    }
    // One channel of `count` frames from `frame` on, without wrapping (the
    // run must lie inside the clip): the microphone's writes and a source's
    // reads go in runs, the data's address worked out once.
    // (The compiler reloads members around every atomic access: what the
    // loops need is read into locals first.)
    void WriteChannel(int frame, int channel, const float* samples, int count) {
        const auto step = static_cast<std::size_t>(m_Channels);
        std::atomic<float>* to = m_Data.get() + static_cast<std::size_t>(frame) * step + channel;
        for (int i = 0; i < count; ++i, to += step) to->store(samples[i], std::memory_order_relaxed);
    }
    // Into out[0], out[stride], ... .
    void ReadChannel(int frame, int channel, float* out, std::size_t stride, int count) const {
        const auto step = static_cast<std::size_t>(m_Channels);
        const std::atomic<float>* from = m_Data.get() + static_cast<std::size_t>(frame) * step + channel;
        for (int i = 0; i < count; ++i, from += step, out += stride) *out = from->load(std::memory_order_relaxed);
    }
    // Interleaved frames from offsetFrame on, wrapping at the end of the clip.
    void GetData(std::span<float> interleaved, int offsetFrame) const;
    void SetData(std::span<const float> interleaved, int offsetFrame);

private:
    std::string m_Name;
    int m_Frames;
    int m_Channels;
    int m_Frequency;
    std::unique_ptr<std::atomic<float>[]> m_Data;
};

}  // namespace engine
