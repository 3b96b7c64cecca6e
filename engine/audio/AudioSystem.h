#pragma once
// The engine's audio: the output device, the mix of every playing source,
// the master mixer group and the microphone. An engine system: with the
// offline device, each frame's BeginFrame renders exactly the frames that the
// unscaled clock has advanced (first the microphone's samples, then the mix).
//
// Install: engine.AddSystem<engine::AudioSystem>(engine, std::make_unique<engine::OfflineAudioDevice>());
#include <atomic>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/Microphone.h"
#include "engine/core/System.h"

namespace engine {

class AudioSource;
class Component;
class Engine;

class AudioSystem : public EngineSystem, private IAudioRenderer {
public:
    // Opens the device; if it cannot be opened the system falls back to the
    // offline device (silent, but the microphone analysis still works) and logs why.
    AudioSystem(Engine& engine, std::unique_ptr<IAudioDevice> device);
    ~AudioSystem() override;

    int outputSampleRate() const { return m_Device->sampleRate(); }
    int outputChannels() const { return m_Device->channels(); }
    IAudioDevice& device() { return *m_Device; }
    // The master group: scene sources routed to it are scaled by its "masterVolume".
    AudioMixer& mixer() { return m_Mixer; }
    Microphone& microphone() { return m_Microphone; }

    // False when nobody hears the speakers (a headless run): the output is
    // then not mixed, and sources marked for the speakers only
    // (AudioSource::SetForSpeakersOnly) are not rendered. What the game
    // analyses, a source's history, is the same either way. True by default.
    void SetSpeakersHeard(bool heard);
    bool speakersHeard() const;

    void BeginFrame() override;

    // ---- for AudioSource and Microphone ----
    std::mutex& mutex() { return m_Mutex; }
    void RegisterLocked(AudioSource* source);
    void UnregisterLocked(AudioSource* source);

private:
    void Render(std::span<float> interleaved, int frames) override;

    static constexpr int kChunk = 1024;
    Engine& m_Engine;
    std::unique_ptr<IAudioDevice> m_Device;
    AudioMixer m_Mixer;
    std::mutex m_Mutex;
    Microphone m_Microphone;
    std::vector<AudioSource*> m_Sources;
    std::vector<float> m_Scratch;
    std::int64_t m_PacedFrames = 0;
    std::atomic<bool> m_SpeakersHeard{true};  // read once per block on the audio thread
};

// The engine's audio system, or nullptr in a run without audio.
AudioSystem* AudioOf(const Component& component);

// A real sound card through SDL, or the offline device when there is none
// (or when asked for it: headless runs and tests).
std::unique_ptr<IAudioDevice> MakeAudioDevice(bool offline, int sampleRate = 48000);

}  // namespace engine
