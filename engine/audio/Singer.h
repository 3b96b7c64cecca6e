#pragma once
// A synthesized singer for the microphone: a fundamental with harmonics,
// vibrato and breath noise, singing a note sequence given up front or the note
// that a callback chooses while the game runs. Tests, benchmarks and the demo
// mode sing with it. Deterministic: the same notes and seed give the same samples.
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "engine/audio/CaptureSource.h"

namespace engine {

struct SingerVoice {
    // Relative amplitudes of harmonics 1, 2, 3, ...; the waveform is scaled by
    // their sum, so its peak never exceeds the note's amplitude.
    std::vector<float> harmonics{1.0f};
    float vibratoRateHz = 0;   // a singer's vibrato is 5-7 Hz
    float vibratoCents = 0;    // depth either side; above ~50 cents it blurs the note
    float breath = 0;          // breath noise level relative to the amplitude (0.02 is a clean voice)
    float attackSeconds = 0.01f;  // fade between notes; 0 clicks

    // A plain sine: what a tuning fork sings.
    static SingerVoice Pure();
    // A voice-like tone: falling harmonics, 5.5 Hz vibrato of 15 cents, a little breath.
    static SingerVoice Voice();
};

struct SungNote {
    float frequency = 0;  // Hz; 0 is a rest
    float amplitude = 0.5f;  // peak of the waveform, 0..1 of full scale
    float seconds = 1;       // ignored for a chosen note
};

class SynthSinger : public ICaptureSource {
public:
    // Called on the main thread once a frame: the note to sing from now on.
    using Chooser = std::function<SungNote(const Time&)>;

    explicit SynthSinger(SingerVoice voice = SingerVoice::Voice(), std::uint64_t seed = 1);

    // Sings these notes one after the other from the next sample on (once, or
    // over and over), then falls silent.
    void Sing(std::vector<SungNote> notes, bool loop = false);
    // Sings one note until told otherwise.
    void Hold(float frequency, float amplitude);
    void Silence() { Hold(0, 0); }
    void SetChooser(Chooser chooser);

    std::string deviceName() const override { return "Synthesized singer"; }
    void Generate(std::span<float> out, int sampleRate) override;
    void OnFrame(const Time& time) override;

    // Samples generated so far.
    std::int64_t samplesSung() const;

private:
    SungNote CurrentNote(int sampleRate);
    // Generate with the lock held; kHarmonics is the voice's count of harmonics, or 0 for any count.
    template <std::size_t kHarmonics>
    void GenerateLocked(std::span<float> out, int sampleRate);

    SingerVoice m_Voice;
    // The harmonics as the doubles the waveform multiplies by (exactly the floats).
    std::vector<double> m_HarmonicWeights;
    mutable std::mutex m_Mutex;
    std::vector<SungNote> m_Notes;
    bool m_Loop = false;
    std::size_t m_NoteIndex = 0;
    std::int64_t m_NoteStart = 0;  // sample at which the current sequence note began
    SungNote m_Held{0, 0, 0};
    bool m_Sequencing = false;
    Chooser m_Chooser;

    std::int64_t m_Sample = 0;
    // The fundamental's phase as a point on the unit circle, and the turn it
    // takes per sample at the current pitch (refreshed every few samples).
    double m_PhaseCos = 1;
    double m_PhaseSin = 0;
    double m_StepCos = 1;
    double m_StepSin = 0;
    int m_ControlCountdown = 0;
    double m_VibratoPhase = 0;
    float m_Envelope = 0;      // current amplitude, gliding to the note's
    float m_Frequency = 0;     // current frequency (kept through a rest's fade-out)
    std::uint64_t m_Noise;
    float m_NoiseLowpass = 0;
};

}  // namespace engine
