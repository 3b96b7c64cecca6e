#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"

namespace engine {

AudioSource::~AudioSource() { Detach(); }

std::unique_lock<std::mutex> AudioSource::Lock() const {
    if (m_System) return std::unique_lock<std::mutex>(m_System->mutex());
    return {};
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    auto lock = Lock();
    m_Clip = std::move(clip);
    m_Position = 0;
}
std::shared_ptr<AudioClip> AudioSource::clip() const {
    auto lock = Lock();
    return m_Clip;
}
void AudioSource::SetLoop(bool loop) {
    auto lock = Lock();
    m_Loop = loop;
}
bool AudioSource::loop() const {
    auto lock = Lock();
    return m_Loop;
}
void AudioSource::SetVolume(float volume) {
    auto lock = Lock();
    m_Volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}
float AudioSource::volume() const {
    auto lock = Lock();
    return m_Volume;
}
void AudioSource::SetOutputMixer(AudioMixer* mixer) {
    auto lock = Lock();
    m_Mixer = mixer;
}
void AudioSource::SetForSpeakersOnly(bool speakersOnly) {
    auto lock = Lock();
    m_SpeakersOnly = speakersOnly;
}

AudioMixer* AudioSource::outputMixer() const {
    auto lock = Lock();
    return m_Mixer;
}
void AudioSource::Play() {
    auto lock = Lock();
    m_Playing = true;
    m_Position = 0;
}
void AudioSource::Stop() {
    auto lock = Lock();
    m_Playing = false;
    m_Position = 0;
}
bool AudioSource::isPlaying() const {
    auto lock = Lock();
    return m_Playing;
}
int AudioSource::timeSamples() const {
    auto lock = Lock();
    return static_cast<int>(m_Position);
}

void AudioSource::AddFilter(IAudioFilter* filter) {
    if (!filter) return;
    auto lock = Lock();
    if (std::find(m_Filters.begin(), m_Filters.end(), filter) == m_Filters.end()) m_Filters.push_back(filter);
}
void AudioSource::RemoveFilter(IAudioFilter* filter) {
    auto lock = Lock();
    std::erase(m_Filters, filter);
}

void AudioSource::OnEnable() {
    AudioSystem* system = engine().FindSystem<AudioSystem>();
    if (!system) return;  // no audio in this run: the source is silent
    std::lock_guard lock(system->mutex());
    m_OutputChannels = system->outputChannels();
    for (auto& h : m_History) h.assign(static_cast<std::size_t>(kHistoryFrames), 0.0f);
    m_HistoryWrite = 0;
    m_HistoryCount = 0;
    system->RegisterLocked(this);
    m_System = system;
}

void AudioSource::OnDisable() { Detach(); }
void AudioSource::OnDestroy() { Detach(); }

void AudioSource::Detach() {
    if (!m_System) return;
    std::lock_guard lock(m_System->mutex());
    m_System->UnregisterLocked(this);
    m_System = nullptr;
}

void AudioSource::RenderLocked(std::span<float> mix, std::span<float> scratch, int frames, int channels, int rate,
                               bool speakersHeard) {
    const bool makeSound = speakersHeard || !m_SpeakersOnly;
    if (makeSound) std::fill(scratch.begin(), scratch.end(), 0.0f);
    if (m_Playing && m_Clip) {
        const AudioClip& clip = *m_Clip;
        const double step = static_cast<double>(clip.frequency()) / rate;
        const double length = clip.frames();
        const int clipChannels = clip.channels();
        for (int f = 0; f < frames && m_Playing; ++f) {
            const int at = static_cast<int>(m_Position);
            if (makeSound)
                for (int c = 0; c < channels; ++c)
                    scratch[static_cast<std::size_t>(f) * channels + c] = clip.Sample(at, std::min(c, clipChannels - 1));
            m_Position += step;
            if (m_Position >= length) {
                if (m_Loop) {
                    m_Position = std::fmod(m_Position, length);
                } else {
                    m_Playing = false;
                    m_Position = 0;
                }
            }
        }
    }
    if (!makeSound) return;
    if (m_Playing)
        for (IAudioFilter* filter : m_Filters) filter->OnAudioFilterRead(scratch, channels);
    if (m_Volume != 1.0f)
        for (float& s : scratch) s *= m_Volume;

    for (int f = 0; f < frames; ++f) {
        for (int c = 0; c < std::min(channels, 2); ++c)
            m_History[c][m_HistoryWrite] = scratch[static_cast<std::size_t>(f) * channels + c];
        if (++m_HistoryWrite == static_cast<std::size_t>(kHistoryFrames)) m_HistoryWrite = 0;
    }
    m_HistoryCount = std::min<std::size_t>(m_HistoryCount + static_cast<std::size_t>(frames), kHistoryFrames);

    const float gain = m_Mixer ? m_Mixer->gain() : 1.0f;
    if (gain != 0.0f && speakersHeard)
        for (std::size_t i = 0; i < mix.size(); ++i) mix[i] += scratch[i] * gain;
}

void AudioSource::CopyHistoryLocked(std::span<float> output, int channel) const {
    const std::size_t want = std::min(output.size(), m_HistoryCount);
    const std::size_t zeros = output.size() - want;
    std::fill(output.begin(), output.begin() + static_cast<std::ptrdiff_t>(zeros), 0.0f);
    const std::vector<float>& h = m_History[channel];
    std::size_t from = (m_HistoryWrite + kHistoryFrames - want) % kHistoryFrames;
    for (std::size_t i = 0; i < want; ++i) {
        output[zeros + i] = h[from];
        if (++from == static_cast<std::size_t>(kHistoryFrames)) from = 0;
    }
}

bool AudioSource::GetOutputData(std::span<float> output, int channel) const {
    auto lock = Lock();
    const bool valid = channel >= 0 && channel < std::min(std::max(m_OutputChannels, 1), 2);
    if (!m_System || !valid || m_History[0].empty()) {
        std::fill(output.begin(), output.end(), 0.0f);
        return m_System == nullptr && channel == 0;  // a silent run: channel 0 exists and is quiet
    }
    CopyHistoryLocked(output, channel);
    return true;
}

bool AudioSource::GetSpectrumData(std::span<float> bins, int channel, FFTWindow window) {
    if (!SpectrumAnalyzer::IsValidBinCount(static_cast<int>(bins.size()))) {
        std::fill(bins.begin(), bins.end(), 0.0f);
        return false;
    }
    m_SpectrumInput.resize(bins.size() * 2);
    if (!GetOutputData(m_SpectrumInput, channel)) {
        std::fill(bins.begin(), bins.end(), 0.0f);
        return false;
    }
    m_Analyzer.Compute(m_SpectrumInput, bins, window);
    return true;
}

}  // namespace engine
