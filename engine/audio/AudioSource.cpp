/*
 * Plays a clip into the mix and keeps the latest output in a per-channel ring, from which samples
 * and spectra are read. Control calls and queries take the audio system's mutex through Lock,
 * while the methods ending in Locked expect it to be held already. OnEnable prepares the history
 * and registers the source, and Detach undoes the registration. A rendered block goes from the
 * clip through filters and volume into the history, and only then through the mixer's gain to the
 * speakers.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"

namespace engine {

AudioSource::~AudioSource() { Detach(); }

// Returns an empty lock while the source is not registered with a system. The caller must keep the
// result in a local for as long as it touches shared state.
std::unique_lock<std::mutex> AudioSource::Lock() const {
    if (m_System) return std::unique_lock<std::mutex>(m_System->mutex());
    return {};
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    auto lock = Lock();
    m_Clip = std::move(clip);
    // The old position could lie past the end of a shorter clip, and PlayClipLocked reads at the
    // position before it checks the length.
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
    // clamp passes NaN through, and one NaN volume would turn every rendered sample into NaN.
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
    // Calling this on a source that is already playing starts it again from the first frame.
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
    // A filter added twice still runs once per block; filters run in the order they were added.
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
    // The history is sized and cleared before registration, because KeepInHistoryLocked writes to
    // it without checking its size. It also drops what was heard before a disable.
    for (auto& h : m_History) h.assign(static_cast<std::size_t>(kHistoryFrames), 0.0f);
    m_HistoryWrite = 0;
    m_HistoryCount = 0;
    system->RegisterLocked(this);
    m_System = system;
}

void AudioSource::OnDisable() { Detach(); }
void AudioSource::OnDestroy() { Detach(); }

// Reached from disable, destroy and the destructor, so a repeated call has to do nothing. The
// guard holds its own reference to the mutex, which lets m_System be cleared before the unlock.
void AudioSource::Detach() {
    if (!m_System) return;
    std::lock_guard lock(m_System->mutex());
    m_System->UnregisterLocked(this);
    m_System = nullptr;
}

// Adds one block to mix, using scratch as working space. scratch must span exactly frames x
// channels, since the history takes its frame count from that length.
void AudioSource::RenderLocked(std::span<float> mix, std::span<float> scratch, int frames, int channels, int rate,
                               bool speakersHeard) {
    const bool makeSound = speakersHeard || !m_SpeakersOnly;
    if (makeSound && !speakersHeard && m_Filters.empty() && m_Volume == 1.0f && (!m_Clip || m_Clip->channels() == 1)) {
        // Nobody hears it and nothing changes it (a microphone's source in a
        // headless race): every channel's history is the clip itself, made
        // once, one channel wide.
        std::span<float> mono = scratch.first(static_cast<std::size_t>(frames));
        const int played = m_Playing && m_Clip ? PlayClipLocked(mono, frames, 1, rate) : 0;
        std::fill(mono.begin() + played, mono.end(), 0.0f);
        KeepInHistoryLocked(mono, 1, std::min(channels, 2));
        return;
    }
    int made = 0;  // frames of scratch written from the clip
    // An empty span makes the clip advance without writing, so a speakers-only source that nobody
    // hears stays in time. Its history is left as it was.
    if (m_Playing && m_Clip) made = PlayClipLocked(makeSound ? scratch : std::span<float>{}, frames, channels, rate);
    if (!makeSound) return;
    // Clears whatever the clip did not fill: all of scratch when stopped, or the tail when the
    // clip ended inside the block.
    std::fill(scratch.begin() + static_cast<std::ptrdiff_t>(made) * channels, scratch.end(), 0.0f);
    if (m_Playing)
        for (IAudioFilter* filter : m_Filters) filter->OnAudioFilterRead(scratch, channels);
    if (m_Volume != 1.0f)
        for (float& s : scratch) s *= m_Volume;

    // Taken after filters and volume but before the mixer's gain, so muting the mixer does not
    // silence GetOutputData or the spectrum.
    KeepInHistoryLocked(scratch, channels, std::min(channels, 2));

    const float gain = m_Mixer ? m_Mixer->gain() : 1.0f;
    if (gain != 0.0f && speakersHeard)
        for (std::size_t i = 0; i < mix.size(); ++i) mix[i] += scratch[i] * gain;
}

// Appends a block to the ring of each kept channel. All channels share one write index, which
// therefore moves only after the inner loop has served every channel.
void AudioSource::KeepInHistoryLocked(std::span<const float> interleaved, int channels, int kept) {
    const auto frames = static_cast<int>(interleaved.size() / static_cast<std::size_t>(channels));
    // In runs up to the history's end; a one-channel block goes to every kept channel.
    for (int f = 0; f < frames;) {
        // With 10 slots left before the ring's end, a 64-frame block is split into 10 frames there
        // and the rest from the start.
        const int run = std::min(frames - f, kHistoryFrames - static_cast<int>(m_HistoryWrite));
        for (int c = 0; c < kept; ++c) {
            float* to = m_History[c].data() + m_HistoryWrite;
            const int from = channels == 1 ? 0 : c;
            const float* in = interleaved.data() + static_cast<std::size_t>(f) * channels + from;
            if (channels == 1)
                std::copy_n(in, run, to);
            else
                for (int i = 0; i < run; ++i) to[i] = in[static_cast<std::size_t>(i) * channels];
        }
        f += run;
        m_HistoryWrite += static_cast<std::size_t>(run);
        if (m_HistoryWrite == static_cast<std::size_t>(kHistoryFrames)) m_HistoryWrite = 0;
    }
    // Stops growing once the ring is full; until then it tells readers how much of the ring is
    // real sound.
    m_HistoryCount = std::min<std::size_t>(m_HistoryCount + static_cast<std::size_t>(frames), kHistoryFrames);
}

// Writes up to frames frames from the current position, moves the position and clears m_Playing
// when an unlooped clip ends. Returns the number of frames written, which is 0 for an empty out
// even though the position has moved.
int AudioSource::PlayClipLocked(std::span<float> out, int frames, int channels, int rate) {
    const AudioClip& clip = *m_Clip;
    // Clip frames per output frame: a 24000 Hz clip at a 48000 Hz output steps by 0.5, so each
    // clip frame is used twice. The nearest earlier frame is taken, without interpolation.
    const double step = static_cast<double>(clip.frequency()) / rate;
    const double length = clip.frames();
    const int clipChannels = clip.channels();
    auto put = [&](int f, int at) {
        // Output channels beyond the clip's own repeat its last channel.
        for (int c = 0; c < channels; ++c)
            out[static_cast<std::size_t>(f) * channels + c] = clip.Sample(at, std::min(c, clipChannels - 1));
    };
    int f = 0;
    // A clip at the output's rate from a whole frame (a recording played
    // back): the position stays whole, so it goes in runs up to the clip's
    // end, where a step of one frame at a time would wrap or stop.
    while (f < frames && m_Playing && step == 1.0 && m_Position == std::floor(m_Position)) {
        const int at = static_cast<int>(m_Position);
        const int run = std::min(frames - f, clip.frames() - at);
        if (!out.empty() && clipChannels == 1) {  // a microphone's clip: one sample to every channel
            float* to = out.data() + static_cast<std::size_t>(f) * channels;
            clip.ReadChannel(at, 0, to, static_cast<std::size_t>(channels), run);
            for (int i = 0; i < run; ++i, to += channels)
                for (int c = 1; c < channels; ++c) to[c] = to[0];
        } else if (!out.empty()) {
            for (int i = 0; i < run; ++i) put(f + i, at + i);
        }
        f += run;
        m_Position += run;
        if (m_Position >= length) {
            m_Position = 0;
            m_Playing = m_Loop;
        }
    }
    // Handles other rates and fractional positions. After the run loop it has nothing left to do,
    // since that loop ends only when the block is full, playback stops or its conditions do not
    // hold.
    for (; f < frames && m_Playing; ++f) {
        const int at = static_cast<int>(m_Position);
        if (!out.empty()) put(f, at);
        m_Position += step;
        if (m_Position >= length) {
            if (m_Loop) {
                // Keeps the fraction across the loop point so the timing does not drift: with
                // length 100 and step 1.5, position 99 goes to 100.5 and then to 0.5.
                m_Position = std::fmod(m_Position, length);
            } else {
                m_Playing = false;
                m_Position = 0;
            }
        }
    }
    return out.empty() ? 0 : f;
}

// Fills output oldest first, ending at the newest sample. When less has been recorded than asked
// for, the zeros go in front.
void AudioSource::CopyHistoryLocked(std::span<float> output, int channel) const {
    const std::size_t want = std::min(output.size(), m_HistoryCount);
    const std::size_t zeros = output.size() - want;
    std::fill(output.begin(), output.begin() + static_cast<std::ptrdiff_t>(zeros), 0.0f);
    const std::vector<float>& h = m_History[channel];
    // Adding the ring's size first keeps the unsigned difference from going below zero: with the
    // write index at 1 and want 3, it reads the last two slots and then slot 0.
    std::size_t from = (m_HistoryWrite + kHistoryFrames - want) % kHistoryFrames;
    for (std::size_t i = 0; i < want; ++i) {
        output[zeros + i] = h[from];
        if (++from == static_cast<std::size_t>(kHistoryFrames)) from = 0;
    }
}

bool AudioSource::GetOutputData(std::span<float> output, int channel) const {
    auto lock = Lock();
    // At most two channels have a history, however many the output has.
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
    // A spectrum of N bins needs 2N samples, so 1024 bins read the latest 2048. The buffer is a
    // member, so repeated calls at one size reuse its memory, but two threads must not call this
    // on the same source at once.
    m_SpectrumInput.resize(bins.size() * 2);
    if (!GetOutputData(m_SpectrumInput, channel)) {
        std::fill(bins.begin(), bins.end(), 0.0f);
        return false;
    }
    // GetOutputData has released the lock by now, so the transform works on a private copy and
    // does not hold up the audio thread.
    m_Analyzer.Compute(m_SpectrumInput, bins, window);
    return true;
}

}  // namespace engine
