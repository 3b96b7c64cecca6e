#pragma once
// The kart's engine sound, made sample by sample on the audio thread from four
// stroke sounds fired in turn, paced by the kart's speed.
//
// Threads: Update (main thread) writes the smoothed speed fraction, its
// change and the pause gate; the filter callback (audio thread) reads them.
// Those three are relaxed atomics: single values, no lock, no data race.
// Everything else belongs to the callback once the component is awake. The
// callback is attached to the AudioSource on the same object while this
// component is enabled and detached in OnDisable, under the mixer's lock, so
// it is never running when the component goes (a restart reloads the scene
// while the audio thread plays on).
#include <array>
#include <atomic>
#include <memory>
#include <span>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Random.h"
#include "game/kart/IKartInfo.h"
#include "game/util/RequireInterface.h"

namespace KartGame::KartSystems {

class EngineAudio : public engine::Component, public engine::IAudioFilter {
public:
    // One stroke's sound: a clip of our own, or a built-in tone when it has none.
    struct Stroke {
        // Samples of the built-in tone.
        static constexpr int k_ToneSamples = 4096;

        std::shared_ptr<engine::AudioClip> clip;  // optional
        float gain = 1;
        std::vector<float> buffer;  // built by Init
        int position = 0;           // the next sample to play

        // Without a clip: 4096 samples of sin(i / 44100 x 440) + 0.05 x a random
        // integer from {-1, 0}; with one, all the clip's samples from its start.
        void Init(engine::IRandom& random);
        // The next sample times the gain, or 0 once the buffer is played out.
        float Sample();
        void Reset() { position = 0; }
    };

    static constexpr int k_RandomValues = 97;

    // Must implement IKartInfo; taken at wake-up.
    InterfaceLink<IKartInfo> kartInfo;
    // The kart's speed as a fraction of its top speed, rewritten every frame.
    float RPM = 0;
    float minRPM = 900;    // revolutions per minute at standstill
    float maxRPM = 10000;  // revolutions per minute at top speed
    // Strength of the random irregularity of the strokes (a fraction of an interval).
    float lumpyCamFactor = 0.05f;
    float minVolume = 0.2f;  // at minRPM
    float maxVolume = 1.2f;  // at maxRPM
    // Per-sample step of the cross-fade into a new stroke (10 samples at 0.1).
    float strokeDamping = 0.1f;
    // In firing order.
    Stroke intake, compression, combustion, exhaust;
    // Map the speed fraction to its cube before use.
    bool usePow = false;

    // Audio thread: mixes the engine into a block of interleaved samples. Stereo
    // only; any other channel count leaves the block as it is.
    void OnAudioFilterRead(std::span<float> data, int channels) override;

    // The callback's own state, for tests and tools; read it only while the
    // callback is not running (offline device, or detached).
    int currentStroke() const { return m_Stroke; }
    double soundTime() const { return m_Time; }
    double nextStrokeTime() const { return m_NextStrokeTime; }
    const std::array<float, k_RandomValues>& randomBuffer() const { return m_RandomBuffer; }
    float smoothedRPM() const { return m_LastRPM.load(std::memory_order_relaxed); }
    float deltaRPM() const { return m_DeltaRPM.load(std::memory_order_relaxed); }
    float masterGate() const { return m_Volume.load(std::memory_order_relaxed); }

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

private:
    Stroke& StrokeAt(int index);

    IKartInfo* m_KartInfo = nullptr;
    engine::AudioSource* m_Source = nullptr;
    // Sound time in double: in float the per-sample step falls below the
    // clock's resolution after about 8.5 minutes at 48 kHz and the engine falls silent.
    double m_NextStrokeTime = 0;
    double m_Time = 0;
    double m_SecondsPerSample = 1.0 / 48000;
    int m_Stroke = 0;
    std::array<float, k_RandomValues> m_RandomBuffer{};
    std::atomic<float> m_DeltaRPM{0};
    std::atomic<float> m_LastRPM{0};
    float m_LastSampleL = 0;
    float m_LastSampleR = 0;
    float m_Damper = 1;
    std::atomic<float> m_Volume{1};
};

}  // namespace KartGame::KartSystems
