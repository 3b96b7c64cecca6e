#pragma once
// A corpus of sung and played notes for judging pitch detection, synthesized
// at test time so that it needs no data files: instruments whose strongest
// harmonic is not the fundamental (a clarinet's third, a brass or reed tone's
// fifth), and voice-like tones with vibrato and breath, every note from C3 to
// C6, at levels from -30 to -6 dB of full scale (the peak of the waveform).
// The tests of the detector and the accuracy program in bench/ share it.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/Singer.h"

namespace corpus {

struct Instrument {
    std::string name;
    engine::SingerVoice voice;
};

inline engine::SingerVoice Voiced(std::vector<float> harmonics, float vibratoCents, float breath) {
    engine::SingerVoice v;
    v.harmonics = std::move(harmonics);
    v.vibratoRateHz = vibratoCents > 0 ? 5.5f : 0.0f;
    v.vibratoCents = vibratoCents;
    v.breath = breath;
    v.attackSeconds = 0.02f;
    return v;
}

// Harmonic amplitudes 1, 2, 3, ... relative to each other (the waveform is
// scaled so that its peak is the note's level).
inline std::vector<Instrument> Instruments() {
    return {
        // Odd harmonics, the third twice the fundamental: a low clarinet.
        {"clarinet", Voiced({0.45f, 0.03f, 1.0f, 0.04f, 0.5f, 0.03f, 0.3f, 0.02f, 0.15f}, 0, 0.01f)},
        // The fifth harmonic the strongest: a reed or a bright brass tone.
        {"reed", Voiced({0.3f, 0.45f, 0.6f, 0.8f, 1.0f, 0.6f, 0.35f, 0.2f}, 0, 0.01f)},
        // A trumpet-like spectrum: the third strongest, rich above.
        {"trumpet", Voiced({0.35f, 0.7f, 1.0f, 0.85f, 0.6f, 0.45f, 0.3f, 0.2f, 0.1f}, 5, 0.01f)},
        // A plucked string's bright spectrum: second and fifth above the fundamental.
        {"guitar", Voiced({0.5f, 0.9f, 0.55f, 0.3f, 0.7f, 0.25f, 0.15f}, 0, 0.005f)},
        // Voices: falling harmonics, vibrato, breath.
        {"voice", Voiced({1.0f, 0.55f, 0.3f, 0.16f, 0.08f, 0.04f}, 15, 0.02f)},
        // An open "ah": the first formant lifts the second and third harmonics.
        {"voice-ah", Voiced({0.6f, 1.0f, 0.9f, 0.4f, 0.25f, 0.15f, 0.1f}, 30, 0.03f)},
        // A wide operatic vibrato.
        {"voice-vibrato", Voiced({1.0f, 0.7f, 0.45f, 0.25f, 0.12f}, 45, 0.02f)},
        // A breathy, hushed voice: noise a fifth of the tone's level.
        {"voice-breathy", Voiced({1.0f, 0.4f, 0.2f, 0.1f}, 25, 0.2f)},
        // A horn whose fundamental is nearly missing: the second harmonic six times louder.
        {"horn", Voiced({0.15f, 1.0f, 0.8f, 0.6f, 0.45f, 0.3f, 0.2f}, 8, 0.02f)},
    };
}

// Semitones from A4 of C3 .. C6.
inline constexpr int kLowestNote = -21;   // C3, 130.81 Hz
inline constexpr int kHighestNote = 15;   // C6, 1046.50 Hz
inline constexpr float kLevelsDb[] = {-30.0f, -24.0f, -18.0f, -12.0f, -6.0f};

inline double NoteHz(int semitonesFromA4, double referenceA = 440.0) {
    return referenceA * std::exp2(semitonesFromA4 / 12.0);
}
// Pitch class 0 (C) .. 11 (B) of a note counted from A4.
inline int PitchClass(int semitonesFromA4) { return ((semitonesFromA4 + 9) % 12 + 12) % 12; }

inline float AmplitudeOfDb(float dbfs) { return std::pow(10.0f, dbfs / 20.0f); }

// `seconds` of one instrument holding one note at `rate`.
inline std::vector<float> Play(const Instrument& instrument, double hz, float dbfs, double seconds, int rate,
                               std::uint64_t seed = 7) {
    engine::SynthSinger singer(instrument.voice, seed);
    singer.Hold(static_cast<float>(hz), AmplitudeOfDb(dbfs));
    std::vector<float> samples(static_cast<std::size_t>(seconds * rate));
    singer.Generate(samples, rate);
    return samples;
}

}  // namespace corpus
