#pragma once
// A component that plays a clip into the mix, reports what it played (the
// latest output samples and their spectrum) and runs filter callbacks on it.
//
// Threads: mixing runs on the audio thread with a sound card. Everything a
// source shares with it sits behind the audio system's mutex; a filter
// callback runs on the audio thread and must share values with the main
// thread through atomics only.
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Spectrum.h"
#include "engine/core/Component.h"

namespace engine {

class AudioMixer;
class AudioSystem;

// Implemented by a component that shapes or makes a source's sound.
class IAudioFilter {
public:
    virtual ~IAudioFilter() = default;
    // Audio thread. `interleaved` holds frames x channels of the source's
    // output so far (silence when it has no clip); change it in place.
    virtual void OnAudioFilterRead(std::span<float> interleaved, int channels) = 0;
};

class AudioSource : public Component {
public:
    // Seconds of output kept for GetOutputData and GetSpectrumData: enough for
    // the largest spectrum (2 x 8192 samples at 48 kHz is 0.34 s).
    static constexpr int kHistoryFrames = 2 * SpectrumAnalyzer::kMaxBins;

    AudioSource() = default;
    ~AudioSource() override;

    void SetClip(std::shared_ptr<AudioClip> clip);
    std::shared_ptr<AudioClip> clip() const;
    void SetLoop(bool loop);
    bool loop() const;
    // 0..1, applied before the output is reported and mixed.
    void SetVolume(float volume);
    float volume() const;
    // The mixer group that scales this source on its way to the speakers
    // (nullptr: straight to the speakers). Not owned.
    void SetOutputMixer(AudioMixer* mixer);
    AudioMixer* outputMixer() const;
    // Marks a sound that only the speakers need (an engine note, a beep),
    // which nothing reads back through GetOutputData: while nobody hears the
    // speakers (AudioSystem::SetSpeakersHeard) it is neither made nor kept in
    // the history, though its clip still plays on in time.
    void SetForSpeakersOnly(bool speakersOnly);

    // From the start of the clip.
    void Play();
    void Stop();
    bool isPlaying() const;
    // Play position in frames of the clip.
    int timeSamples() const;

    // The latest output.size() samples of one output channel, oldest first;
    // zeros where the source has not played that long (or runs without an audio
    // system). False, and all zeros, for a channel the output does not have.
    bool GetOutputData(std::span<float> output, int channel) const;
    // The magnitude spectrum of the latest 2 x bins.size() output samples of one
    // channel (see Spectrum.h for the scale). False, and all zeros, for a bin
    // count the analyzer does not accept or a channel the output does not have.
    // Allocates only the first time it is asked for a size.
    bool GetSpectrumData(std::span<float> bins, int channel, FFTWindow window);

    // Filters run in the order added, on the audio thread, while the source
    // plays (with no clip they get silence to fill). Adding one twice adds it once.
    void AddFilter(IAudioFilter* filter);
    // Under the audio system's lock: once it returns the filter is not running
    // and is never called again, so a filter component removes itself in
    // OnDisable and may then go.
    void RemoveFilter(IAudioFilter* filter);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class AudioSystem;
    std::unique_lock<std::mutex> Lock() const;
    void Detach();
    // Audio system's mutex held. Adds this source's next `frames` frames to
    // `mix`, using `scratch` (frames x channels) as its own buffer.
    // With `speakersHeard` false nothing is added to `mix`, and a source for
    // the speakers only just moves on through its clip.
    void RenderLocked(std::span<float> mix, std::span<float> scratch, int frames, int channels, int rate,
                      bool speakersHeard);
    void CopyHistoryLocked(std::span<float> output, int channel) const;
    // Moves on through the clip for `frames` output frames, writing them to
    // `out` (frames x channels) unless it is empty; the frames written, which
    // are fewer when the clip stops.
    int PlayClipLocked(std::span<float> out, int frames, int channels, int rate);
    // Appends the block (frames x channels, interleaved) to the history of
    // its first `kept` channels; a one-channel block goes to each of them.
    void KeepInHistoryLocked(std::span<const float> interleaved, int channels, int kept);

    AudioSystem* m_System = nullptr;
    std::shared_ptr<AudioClip> m_Clip;
    bool m_Loop = false;
    float m_Volume = 1;
    AudioMixer* m_Mixer = nullptr;
    bool m_SpeakersOnly = false;
    bool m_Playing = false;
    double m_Position = 0;  // clip frames, fractional when the rates differ
    std::vector<IAudioFilter*> m_Filters;

    std::vector<float> m_History[2];  // kHistoryFrames per channel
    std::size_t m_HistoryWrite = 0;
    std::size_t m_HistoryCount = 0;
    int m_OutputChannels = 0;

    SpectrumAnalyzer m_Analyzer;
    std::vector<float> m_SpectrumInput;
};

}  // namespace engine
