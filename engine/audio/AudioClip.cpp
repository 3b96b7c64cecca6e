/*
 * Allocates a clip's interleaved storage and copies blocks in and out of it as a ring. Both copies
 * fold the start frame into the clip once, then step sample by sample and return to the first at
 * the end, so a block longer than the clip goes round more than once.
 */
#include "engine/audio/AudioClip.h"

#include "engine/core/Assert.h"

namespace engine {

AudioClip::AudioClip(std::string name, int frames, int channels, int frequency)
    : m_Name(std::move(name)), m_Frames(frames), m_Channels(channels), m_Frequency(frequency) {
    NK_ASSERT(frames >= 1 && channels >= 1 && frequency > 0, "an audio clip needs frames, channels and a rate");
    const std::size_t n = static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels);
    m_Data = std::make_unique<std::atomic<float>[]>(n);
    // A clip reads as silence until something is written to it.
    for (std::size_t i = 0; i < n; ++i) m_Data[i].store(0.0f, std::memory_order_relaxed);
}

void AudioClip::GetData(std::span<float> interleaved, int offsetFrame) const {
    const std::size_t total = static_cast<std::size_t>(m_Frames) * m_Channels;
    // The second remainder folds negative offsets too: with 100 frames, -30 gives -30 + 100 = 70,
    // and 130 gives 30.
    std::size_t at = (static_cast<std::size_t>(((offsetFrame % m_Frames) + m_Frames) % m_Frames)) * m_Channels;
    for (float& out : interleaved) {
        out = m_Data[at].load(std::memory_order_relaxed);
        if (++at == total) at = 0;
    }
}

void AudioClip::SetData(std::span<const float> interleaved, int offsetFrame) {
    const std::size_t total = static_cast<std::size_t>(m_Frames) * m_Channels;
    std::size_t at = (static_cast<std::size_t>(((offsetFrame % m_Frames) + m_Frames) % m_Frames)) * m_Channels;
    for (float in : interleaved) {
        m_Data[at].store(in, std::memory_order_relaxed);
        if (++at == total) at = 0;
    }
}

}  // namespace engine
