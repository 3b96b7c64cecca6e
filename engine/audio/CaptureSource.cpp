#include "engine/audio/CaptureSource.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"

namespace engine {

WavCapture::WavCapture(SoundData recording, Clock clock, bool loop, std::string name)
    : m_Name(std::move(name)),
      m_Samples(recording.Channel(0)),
      m_Rate(recording.sampleRate > 0 ? recording.sampleRate : 1),
      m_Clock(clock),
      m_Loop(loop) {}

Result<std::shared_ptr<WavCapture>> WavCapture::Open(const std::string& path, Clock clock, bool loop) {
    auto data = ReadSoundFile(path);
    if (!data) return Error{data.error()};
    if (data->frames() < 1) return Error{path + ": holds no sound"};
    return std::make_shared<WavCapture>(std::move(*data), clock, loop, path);
}

void WavCapture::OnFrame(const Time& time) {
    if (m_Clock != Clock::Game) return;
    std::lock_guard lock(m_Mutex);
    // More than a second unplayed means the device stalled; do not replay it all at once.
    m_GameBudget = std::min(m_GameBudget + static_cast<double>(time.deltaTime()), 1.0);
}

void WavCapture::Generate(std::span<float> out, int sampleRate) {
    std::lock_guard lock(m_Mutex);
    const double step = static_cast<double>(m_Rate) / sampleRate;
    const double sampleSeconds = 1.0 / sampleRate;
    const double size = static_cast<double>(m_Samples.size());
    for (float& o : out) {
        o = 0.0f;
        if (m_Samples.empty() || m_Position >= size) continue;  // finished (not looping)
        if (m_Clock == Clock::Game) {
            if (m_GameBudget < sampleSeconds * 0.5) continue;  // game time stands still
            m_GameBudget -= sampleSeconds;
        }
        const auto i = static_cast<std::size_t>(m_Position);
        const float frac = static_cast<float>(m_Position - static_cast<double>(i));
        std::size_t next = i + 1;
        const float b = next < m_Samples.size() ? m_Samples[next] : (m_Loop ? m_Samples[0] : 0.0f);
        o = m_Samples[i] + (b - m_Samples[i]) * frac;
        m_Position += step;
        if (m_Position >= size && m_Loop) m_Position = std::fmod(m_Position, size);
    }
}

double WavCapture::position() const {
    std::lock_guard lock(m_Mutex);
    return m_Position / m_Rate;
}

bool WavCapture::finished() const {
    std::lock_guard lock(m_Mutex);
    return !m_Loop && m_Position >= static_cast<double>(m_Samples.size());
}

}  // namespace engine
