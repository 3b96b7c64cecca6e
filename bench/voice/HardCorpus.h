#pragma once
// A harder corpus than tests/support/PitchCorpus.h, generated, never recorded:
// what a cheap headset hears in a room. Each note is one instrument's tone,
// through a room (chorus where the instrument has it, then a small reverb),
// scaled to a quiet peak (-30 to -40 dBFS) and buried in pink noise 10-20 dB
// under the note's RMS.
//
// Instruments: voices with a ±50 cent vibrato, a breathy voice, a reed and a
// clarinet (the strongest harmonic not the fundamental), decaying notes
// (piano with stretched, faster-dying upper partials; guitar and harp as
// plucked strings, Karplus-Strong).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "engine/audio/Singer.h"
#include "tests/support/WhiteNoise.h"

namespace hard_corpus {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The same seed, the same corpus.
using Noise = testing_support::WhiteNoise;

inline std::vector<float> Sung(const engine::SingerVoice& voice, double hz, std::size_t n, int rate,
                               std::uint64_t seed) {
    engine::SynthSinger singer(voice, seed);
    singer.Hold(static_cast<float>(hz), 0.5f);
    std::vector<float> out(n);
    singer.Generate(out, rate);
    return out;
}

// A struck string: partials k at k f sqrt(1 + B k^2), each decaying faster than the one below.
inline std::vector<float> Piano(double hz, std::size_t n, int rate) {
    std::vector<float> out(n);
    const double b = 0.0004;
    const double seconds = 1.6 * std::clamp(261.63 / hz, 0.35, 2.0);  // low strings ring longer
    for (int k = 1; k <= 10; ++k) {
        const double f = k * hz * std::sqrt(1.0 + b * k * k);
        if (f > 0.45 * rate) break;
        const double amplitude = 1.0 / k;
        const double tau = seconds / (0.6 + 0.4 * k);
        for (std::size_t i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) / rate;
            out[i] += static_cast<float>(amplitude * std::exp(-t / tau) * std::sin(kTwoPi * f * t));
        }
    }
    return out;
}

// A plucked string (Karplus-Strong): a burst of noise going round a loop of
// one period, averaged as it goes; `brightness` 1 keeps the highs, lower
// dulls them (a harp's softer pluck).
//
// The loop is `delay` samples, the two-point average (half a sample) and a
// first-order allpass that supplies the rest of the period (0.1 to 1.1 of a
// sample, where its delay is flat enough at the fundamental), so the string
// is in tune to a fraction of a cent at every note. A whole-sample loop is
// off by up to half a sample, which at C6 and 48 kHz is over 15 cents.
inline std::vector<float> Pluck(double hz, std::size_t n, int rate, float brightness, float decay,
                                std::uint64_t seed) {
    const double period = rate / hz;
    const auto delay = static_cast<std::size_t>(std::max(1.0, std::floor(period - 0.6)));
    const double fraction = period - 0.5 - static_cast<double>(delay);
    const auto c = static_cast<float>((1.0 - fraction) / (1.0 + fraction));
    std::vector<float> out(n, 0.0f);
    const std::size_t burst = std::min(n, delay + 1);
    Noise noise{seed};
    float smooth = 0;
    for (std::size_t i = 0; i < burst; ++i) {
        smooth += brightness * (noise.Next() - smooth);
        out[i] = smooth;
    }
    // A string has no offset: the burst's mean would ring on for ever, at 0 Hz.
    float mean = 0;
    for (std::size_t i = 0; i < burst; ++i) mean += out[i] / static_cast<float>(burst);
    for (std::size_t i = 0; i < burst; ++i) out[i] -= mean;
    float averagedBefore = 0;
    for (std::size_t i = burst; i < n; ++i) {
        const float averaged = decay * 0.5f * (out[i - delay] + out[i - delay - 1]);
        out[i] = c * averaged + averagedBefore - c * out[i - 1];
        averagedBefore = averaged;
    }
    return out;
}

// A chorus: the tone plus a copy delayed by 15 ms ± 5 ms at 0.8 Hz.
inline void Chorus(std::vector<float>& x, int rate) {
    const std::vector<float> dry = x;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double delay = (0.015 + 0.005 * std::sin(kTwoPi * 0.8 * t)) * rate;
        const double from = static_cast<double>(i) - delay;
        if (from < 0) continue;
        const auto j = static_cast<std::size_t>(from);
        const float f = static_cast<float>(from - static_cast<double>(j));
        const float wet = dry[j] + f * (dry[std::min(j + 1, dry.size() - 1)] - dry[j]);
        x[i] = 0.7f * dry[i] + 0.5f * wet;
    }
}

// A small room (Schroeder): four combs in parallel, two allpasses after, 35 % wet.
inline void Reverb(std::vector<float>& x, int rate) {
    const double combs[] = {0.0297, 0.0371, 0.0411, 0.0437};
    std::vector<float> wet(x.size(), 0.0f);
    for (double seconds : combs) {
        std::vector<float> line(static_cast<std::size_t>(seconds * rate), 0.0f);
        std::size_t at = 0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            const float out = line[at];
            line[at] = x[i] + 0.78f * out;
            at = (at + 1) % line.size();
            wet[i] += 0.25f * (1.0f - 0.78f) * out;  // unit gain at the combs' peaks
        }
    }
    for (double seconds : {0.005, 0.0017}) {
        std::vector<float> line(static_cast<std::size_t>(seconds * rate), 0.0f);
        std::size_t at = 0;
        for (float& w : wet) {
            const float delayed = line[at];
            const float in = w;
            line[at] = in + 0.7f * delayed;
            w = delayed - 0.7f * in;
            at = (at + 1) % line.size();
        }
    }
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = 0.65f * x[i] + 0.35f * wet[i];
}

// Scales to a peak of `dbfs` and adds pink noise (Paul Kellet's filter of
// white noise) `snrDb` under the note's RMS over its first second.
inline void QuietAndNoisy(std::vector<float>& x, float dbfs, float snrDb, int rate, std::uint64_t seed) {
    float peak = 0;
    for (float s : x) peak = std::max(peak, std::fabs(s));
    if (peak <= 0) return;
    const float gain = std::pow(10.0f, dbfs / 20.0f) / peak;
    for (float& s : x) s *= gain;
    const std::size_t span = std::min(x.size(), static_cast<std::size_t>(rate));
    double energy = 0;
    for (std::size_t i = 0; i < span; ++i) energy += static_cast<double>(x[i]) * x[i];
    const double rms = std::sqrt(energy / static_cast<double>(span));
    std::vector<float> pink(x.size());
    Noise noise{seed};
    float b0 = 0, b1 = 0, b2 = 0;
    double pinkEnergy = 0;
    for (float& p : pink) {
        const float white = noise.Next();
        b0 = 0.99765f * b0 + white * 0.0990460f;
        b1 = 0.96300f * b1 + white * 0.2965164f;
        b2 = 0.57000f * b2 + white * 1.0526913f;
        p = b0 + b1 + b2 + white * 0.1848f;
        pinkEnergy += static_cast<double>(p) * p;
    }
    const double pinkRms = std::sqrt(pinkEnergy / static_cast<double>(pink.size()));
    const auto scale = static_cast<float>(rms * std::pow(10.0, -snrDb / 20.0) / pinkRms);
    for (std::size_t i = 0; i < x.size(); ++i) x[i] += scale * pink[i];
}

struct Instrument {
    std::string name;
    bool chorus;
    // The dry tone of `n` samples at `hz`.
    std::vector<float> (*play)(double hz, std::size_t n, int rate, std::uint64_t seed);
};

inline engine::SingerVoice VoiceOf(std::vector<float> harmonics, float vibratoCents, float breath) {
    engine::SingerVoice v;
    v.harmonics = std::move(harmonics);
    v.vibratoRateHz = 5.5f;
    v.vibratoCents = vibratoCents;
    v.breath = breath;
    v.attackSeconds = 0.03f;
    return v;
}

inline std::vector<Instrument> Instruments() {
    return {
        {"voice-vib50", true,
         [](double hz, std::size_t n, int rate, std::uint64_t seed) {
             return Sung(VoiceOf({1.0f, 0.6f, 0.35f, 0.2f, 0.1f}, 50, 0.03f), hz, n, rate, seed);
         }},
        {"voice-breathy", true,
         [](double hz, std::size_t n, int rate, std::uint64_t seed) {
             return Sung(VoiceOf({1.0f, 0.4f, 0.2f, 0.1f}, 25, 0.35f), hz, n, rate, seed);
         }},
        {"reed", false,
         [](double hz, std::size_t n, int rate, std::uint64_t seed) {
             return Sung(VoiceOf({0.3f, 0.45f, 0.6f, 0.8f, 1.0f, 0.6f, 0.35f, 0.2f}, 0, 0.02f), hz, n, rate, seed);
         }},
        {"clarinet", false,
         [](double hz, std::size_t n, int rate, std::uint64_t seed) {
             return Sung(VoiceOf({0.45f, 0.03f, 1.0f, 0.04f, 0.5f, 0.03f, 0.3f}, 0, 0.02f), hz, n, rate, seed);
         }},
        {"strings", true,
         [](double hz, std::size_t n, int rate, std::uint64_t seed) {
             return Sung(VoiceOf({1.0f, 0.8f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f}, 20, 0.04f), hz, n, rate, seed);
         }},
        {"piano", false, [](double hz, std::size_t n, int rate, std::uint64_t) { return Piano(hz, n, rate); }},
        {"guitar", true,
         [](double hz, std::size_t n, int rate, std::uint64_t seed) { return Pluck(hz, n, rate, 0.9f, 0.996f, seed); }},
        {"harp", false,
         [](double hz, std::size_t n, int rate, std::uint64_t seed) { return Pluck(hz, n, rate, 0.4f, 0.994f, seed); }},
    };
}

inline std::vector<float> Play(const Instrument& instrument, double hz, float dbfs, float snrDb, std::size_t n,
                               int rate, std::uint64_t seed) {
    std::vector<float> x = instrument.play(hz, n, rate, seed);
    if (instrument.chorus) Chorus(x, rate);
    Reverb(x, rate);
    QuietAndNoisy(x, dbfs, snrDb, rate, seed * 7919 + 1);
    return x;
}

}  // namespace hard_corpus
