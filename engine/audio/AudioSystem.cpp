/*
 * Mixes the registered sources into the output device's buffer and pulls microphone samples in
 * step with that mix. With a device paced by the engine, BeginFrame turns the advance of the
 * unscaled clock into a frame count and has the device render it; BeginFrame leaves other devices
 * to their own pace. Render holds the mutex throughout, so nothing called from it may lock that
 * mutex again.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/audio/SdlAudioDevice.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

AudioSystem::AudioSystem(Engine& engine, std::unique_ptr<IAudioDevice> device)
    : m_Engine(engine), m_Device(std::move(device)), m_Microphone(*this) {
    if (!m_Device) m_Device = std::make_unique<OfflineAudioDevice>();
    // Sized before Open, which hands the device this renderer: Render writes into the buffer
    // without checking its size.
    m_Scratch.assign(static_cast<std::size_t>(kChunk) * m_Device->channels(), 0.0f);
    if (auto opened = m_Device->Open(*this); !opened) {
        Log::Warning("Audio: " + opened.error() + "; playing without sound");
        // The arguments are read from the failed device before it is replaced, so rate and channel
        // count stay as they were.
        m_Device = std::make_unique<OfflineAudioDevice>(m_Device->sampleRate(), m_Device->channels());
        m_Scratch.assign(static_cast<std::size_t>(kChunk) * m_Device->channels(), 0.0f);
        (void)m_Device->Open(*this);
    }
    // A sound card's microphone by default; an offline run hears nothing until told.
    if (!m_Device->pacedByEngine()) m_Microphone.UseCaptureDevice();
    // Start the offline clock where the engine's clock is now.
    m_PacedFrames = static_cast<std::int64_t>(std::floor(m_Engine.time().unscaledTimeAsDouble() * outputSampleRate()));
}

AudioSystem::~AudioSystem() {
    m_Microphone.End();
    m_Device->Close();
}

void AudioSystem::RegisterLocked(AudioSource* source) {
    // A source listed twice would be mixed twice and move through its clip at double speed.
    if (std::find(m_Sources.begin(), m_Sources.end(), source) == m_Sources.end()) m_Sources.push_back(source);
}

void AudioSystem::UnregisterLocked(AudioSource* source) { std::erase(m_Sources, source); }

void AudioSystem::BeginFrame() {
    // Comes before the rendering below, so that a recording in game time can already spend this
    // frame's time.
    m_Microphone.OnFrame(m_Engine.time());
    if (!m_Device->pacedByEngine()) return;
    // The clock is a sum of frame lengths in double; the tiny epsilon keeps
    // 0.02 s x 50 from landing one frame short of 48000.
    const auto due = static_cast<std::int64_t>(
        std::floor(m_Engine.time().unscaledTimeAsDouble() * outputSampleRate() + 1e-6));
    // Counting from the absolute time loses no fractions: at 48 kHz, 0.02 s gives 960 frames, and
    // a clock that stands still gives none.
    if (due > m_PacedFrames) {
        m_Device->RenderFrames(due - m_PacedFrames);
        m_PacedFrames = due;
    }
}

void AudioSystem::SetSpeakersHeard(bool heard) { m_SpeakersHeard.store(heard, std::memory_order_relaxed); }

bool AudioSystem::speakersHeard() const { return m_SpeakersHeard.load(std::memory_order_relaxed); }

void AudioSystem::Render(std::span<float> interleaved, int frames) {
    const int channels = m_Device->channels();
    const int rate = m_Device->sampleRate();
    const bool heard = speakersHeard();
    std::lock_guard lock(m_Mutex);
    int done = 0;
    // The scratch buffer holds kChunk frames, so 2500 frames are rendered as 1024, 1024 and 452.
    while (done < frames) {
        const int n = std::min(kChunk, frames - done);
        const std::size_t count = static_cast<std::size_t>(n) * channels;
        std::span<float> out = interleaved.subspan(static_cast<std::size_t>(done) * channels, count);
        std::fill(out.begin(), out.end(), 0.0f);
        // Captured samples are written first, so a source playing the capture clip can use them in
        // this same chunk.
        m_Microphone.ProduceLocked(n, rate);
        std::span<float> scratch(m_Scratch.data(), count);
        for (AudioSource* source : m_Sources) source->RenderLocked(out, scratch, n, channels, rate, heard);
        if (heard)
            for (float& s : out) s = std::clamp(s, -1.0f, 1.0f);
        done += n;
    }
}

AudioSystem* AudioOf(const Component& component) { return component.engine().FindSystem<AudioSystem>(); }

std::unique_ptr<IAudioDevice> MakeAudioDevice(bool offline, int sampleRate) {
    if (!offline) {
        auto sdl = SdlAudioDevice::Create(sampleRate);
        if (sdl) return std::move(sdl.value());
        Log::Warning("Audio: " + sdl.error() + "; playing without sound");
    }
    return std::make_unique<OfflineAudioDevice>(sampleRate);
}

}  // namespace engine
