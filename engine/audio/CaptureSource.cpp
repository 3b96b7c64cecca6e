/*
 * Plays a recording as if it were microphone input. Open reads the first channel of a sound file
 * into memory, and Generate then steps through it, resampling to the rate asked for. In game time,
 * OnFrame deposits each frame's length in a budget and Generate pays for each sample from it, so
 * playback halts when the deposits do. The mutex guards position and budget, which the two sides
 * share.
 */
#include "engine/audio/CaptureSource.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Time.h"

namespace engine {

WavCapture::WavCapture(SoundData recording, Clock clock, bool loop, std::string name)
    : m_Name(std::move(name)),
      // A mono recording is taken as it is, not copied.
      m_Samples(recording.channels == 1 ? std::move(recording.samples) : recording.Channel(0)),
      m_Rate(recording.sampleRate > 0 ? recording.sampleRate : 1),
      m_Clock(clock),
      m_Loop(loop) {}

Result<std::shared_ptr<WavCapture>> WavCapture::Open(const std::string& path, Clock clock, bool loop) {
    auto opened = SoundFileReader::Open(path);
    if (!opened) return Error{opened.error()};
    SoundFileReader& reader = **opened;
    if (reader.channels() > kMaxRecordingChannels)
        return Error{path + ": has " + std::to_string(reader.channels()) + " channels; a recording as the microphone has at most " +
                     std::to_string(kMaxRecordingChannels)};
    // Turns an overlong file away before any samples are read; the loop below still enforces the
    // limit by itself, whatever length the header gave.
    if (reader.frames() > kMaxHeldSamples) {
        char minutes[32];
        std::snprintf(minutes, sizeof minutes, "%.1f", static_cast<double>(kMaxHeldSamples) / reader.sampleRate() / 60.0);
        return Error{path + ": is longer than a recording as the microphone may be (" + std::to_string(kMaxHeldSamples) +
                     " samples, " + minutes + " minutes at its " + std::to_string(reader.sampleRate()) + " Hz)"};
    }
    // Only channel 0 is kept, read a block at a time, so the other channels
    // never take memory.
    SoundData mono;
    mono.sampleRate = reader.sampleRate();
    mono.channels = 1;
    // Grown as the samples come (a header may claim more than the file holds).
    const auto channels = static_cast<std::size_t>(reader.channels());
    std::vector<float> block(kReadBlockFrames * channels);
    while (static_cast<std::int64_t>(mono.samples.size()) < kMaxHeldSamples) {
        auto got = reader.Read(block);
        if (!got) return Error{got.error()};
        if (*got == 0) break;
        const auto room = static_cast<std::size_t>(kMaxHeldSamples) - mono.samples.size();
        const auto n = std::min(static_cast<std::size_t>(*got), room);
        // Samples are interleaved, so with two channels this takes block[0], block[2], block[4]
        // and so on.
        for (std::size_t i = 0; i < n; ++i) mono.samples.push_back(block[i * channels]);
    }
    if (mono.samples.empty()) return Error{path + ": holds no sound"};
    return std::make_shared<WavCapture>(std::move(mono), clock, loop, path);
}

void WavCapture::OnFrame(const Time& time) {
    if (m_Clock != Clock::Game) return;
    std::lock_guard lock(m_Mutex);
    // More than a second unplayed means the device stalled; do not replay it all at once.
    m_GameBudget = std::min(m_GameBudget + static_cast<double>(time.deltaTime()), 1.0);
}

void WavCapture::Generate(std::span<float> out, int sampleRate) {
    std::lock_guard lock(m_Mutex);
    // Recording samples per output sample: 44100 Hz played at 48000 Hz gives 0.91875.
    const double step = static_cast<double>(m_Rate) / sampleRate;
    const double sampleSeconds = 1.0 / sampleRate;
    const double size = static_cast<double>(m_Samples.size());
    for (float& o : out) {
        o = 0.0f;
        if (m_Samples.empty() || m_Position >= size) continue;  // finished (not looping)
        if (m_Clock == Clock::Game) {
            // Half a sample of tolerance keeps rounding from dropping a sample that is due. The
            // budget may end up to half a sample below zero, and the next frame's time makes up
            // for it. The position stays put, so playback resumes where it stopped.
            if (m_GameBudget < sampleSeconds * 0.5) continue;  // game time stands still
            m_GameBudget -= sampleSeconds;
        }
        const auto i = static_cast<std::size_t>(m_Position);
        const float frac = static_cast<float>(m_Position - static_cast<double>(i));
        std::size_t next = i + 1;
        // Past the last sample, a loop blends into its first one and a single pass blends into
        // silence.
        const float b = next < m_Samples.size() ? m_Samples[next] : (m_Loop ? m_Samples[0] : 0.0f);
        // At position 10.25 this is sample 10 plus a quarter of the way to sample 11.
        o = m_Samples[i] + (b - m_Samples[i]) * frac;
        m_Position += step;
        // Keeps the fraction, so the loop does not drift: with 100 samples, 100.4 becomes 0.4.
        if (m_Position >= size && m_Loop) m_Position = std::fmod(m_Position, size);
    }
}

double WavCapture::position() const {
    std::lock_guard lock(m_Mutex);
    return m_Position / m_Rate;
}

bool WavCapture::finished() const {
    std::lock_guard lock(m_Mutex);
    // A looping recording does not finish, as its position wraps before reaching the end.
    return !m_Loop && m_Position >= static_cast<double>(m_Samples.size());
}

}  // namespace engine
