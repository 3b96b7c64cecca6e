/*
 * Renders output in chunks when told to and copies each chunk into a one-second ring, from which
 * the latest frames can be read back. RenderFrames moves the write index and the running total
 * that LatestOutput uses to find the newest frames and to tell how many are real.
 */
#include "engine/audio/AudioDevice.h"

#include <algorithm>

#include "engine/core/Assert.h"

namespace engine {

OfflineAudioDevice::OfflineAudioDevice(int sampleRate, int channels)
    : m_Rate(sampleRate), m_Channels(channels) {
    NK_ASSERT(sampleRate > 0 && channels >= 1, "an audio device needs a rate and channels");
    m_Block.resize(static_cast<std::size_t>(kChunk) * m_Channels);
    m_Tap.assign(static_cast<std::size_t>(m_Rate) * m_Channels, 0.0f);
}

Status OfflineAudioDevice::Open(IAudioRenderer& renderer) {
    m_Renderer = &renderer;
    return Ok{};
}

void OfflineAudioDevice::RenderFrames(std::int64_t frames) {
    // With no renderer open, before Open or after Close, the request is dropped and the total does
    // not move.
    while (frames > 0 && m_Renderer) {
        const int n = static_cast<int>(std::min<std::int64_t>(frames, kChunk));
        std::span<float> block(m_Block.data(), static_cast<std::size_t>(n) * m_Channels);
        m_Renderer->Render(block, n);
        // Into the ring in at most two runs, not a sample and a wrap test at a time.
        for (std::size_t done = 0; done < block.size();) {
            const std::size_t run = std::min(block.size() - done, m_Tap.size() - m_TapWrite);
            std::copy_n(block.begin() + static_cast<std::ptrdiff_t>(done), run,
                        m_Tap.begin() + static_cast<std::ptrdiff_t>(m_TapWrite));
            m_TapWrite += run;
            if (m_TapWrite == m_Tap.size()) m_TapWrite = 0;
            done += run;
        }
        frames -= n;
        m_Rendered += n;
    }
}

std::vector<float> OfflineAudioDevice::LatestOutput(int frames, int channel) const {
    std::vector<float> out(static_cast<std::size_t>(std::max(frames, 0)), 0.0f);
    if (channel < 0 || channel >= m_Channels) return out;
    const std::size_t tapFrames = m_Tap.size() / m_Channels;
    // Before a full second has been rendered, only m_Rendered frames are real; after that the
    // ring's size is the limit.
    const std::size_t have = static_cast<std::size_t>(std::min<std::int64_t>(m_Rendered, static_cast<std::int64_t>(tapFrames)));
    const std::size_t want = std::min(out.size(), have);
    const std::size_t writeFrame = m_TapWrite / m_Channels;
    for (std::size_t i = 0; i < want; ++i) {
        // Counts back from the write position, adding tapFrames so the unsigned sum cannot go
        // below zero: with 48000 frames, writeFrame 1000 and want 1024, reading starts at frame
        // 47976.
        const std::size_t frame = (writeFrame + tapFrames - want + i) % tapFrames;
        out[out.size() - want + i] = m_Tap[frame * m_Channels + channel];
    }
    return out;
}

}  // namespace engine
