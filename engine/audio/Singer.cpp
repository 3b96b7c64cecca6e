#include "engine/audio/Singer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <type_traits>
#include <utility>

namespace engine {

SingerVoice SingerVoice::Pure() { return SingerVoice{}; }

SingerVoice SingerVoice::Voice() {
    SingerVoice v;
    v.harmonics = {1.0f, 0.55f, 0.3f, 0.16f, 0.08f, 0.04f};
    v.vibratoRateHz = 5.5f;
    v.vibratoCents = 15.0f;
    v.breath = 0.02f;
    return v;
}

SynthSinger::SynthSinger(SingerVoice voice, std::uint64_t seed)
    : m_Voice(std::move(voice)), m_Noise(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {
    if (m_Voice.harmonics.empty()) m_Voice.harmonics = {1.0f};
    m_HarmonicWeights.assign(m_Voice.harmonics.begin(), m_Voice.harmonics.end());
    if (m_Noise == 0) m_Noise = 1;
}

void SynthSinger::Sing(std::vector<SungNote> notes, bool loop) {
    std::lock_guard lock(m_Mutex);
    m_Notes = std::move(notes);
    m_Loop = loop;
    m_NoteIndex = 0;
    m_NoteStart = m_Sample;
    m_Sequencing = true;
    m_Chooser = nullptr;
}

void SynthSinger::Hold(float frequency, float amplitude) {
    std::lock_guard lock(m_Mutex);
    m_Held = {frequency, amplitude, 0};
    m_Sequencing = false;
}

void SynthSinger::SetChooser(Chooser chooser) {
    std::lock_guard lock(m_Mutex);
    m_Chooser = std::move(chooser);
    m_Sequencing = false;
}

void SynthSinger::OnFrame(const Time& time) {
    Chooser chooser;
    {
        std::lock_guard lock(m_Mutex);
        chooser = m_Chooser;
    }
    if (!chooser) return;
    // Called without the lock: the chooser is game code and may take its time.
    SungNote note = chooser(time);
    std::lock_guard lock(m_Mutex);
    if (!m_Sequencing) m_Held = note;
}

std::int64_t SynthSinger::samplesSung() const {
    std::lock_guard lock(m_Mutex);
    return m_Sample;
}

SungNote SynthSinger::CurrentNote(int sampleRate) {
    if (!m_Sequencing) return m_Held;
    // A sequence whose notes all last 0 s would spin here for ever.
    int guard = static_cast<int>(m_Notes.size()) + 1;
    while (m_NoteIndex < m_Notes.size() && guard > 0) {
        const auto length =
            static_cast<std::int64_t>(std::llround(static_cast<double>(m_Notes[m_NoteIndex].seconds) * sampleRate));
        if (m_Sample - m_NoteStart < length) return m_Notes[m_NoteIndex];
        m_NoteStart += std::max<std::int64_t>(length, 0);
        if (++m_NoteIndex == m_Notes.size() && m_Loop) {
            m_NoteIndex = 0;
            --guard;
        }
    }
    return SungNote{0, 0, 0};
}

void SynthSinger::Generate(std::span<float> out, int sampleRate) {
    std::lock_guard lock(m_Mutex);
    // The harmonics' loop is most of a sample's work; with its length known
    // the compiler lays it out straight, with the weights in registers.
    switch (m_HarmonicWeights.size()) {
        case 1: return GenerateLocked<1>(out, sampleRate);
        case 2: return GenerateLocked<2>(out, sampleRate);
        case 3: return GenerateLocked<3>(out, sampleRate);
        case 4: return GenerateLocked<4>(out, sampleRate);
        case 5: return GenerateLocked<5>(out, sampleRate);
        case 6: return GenerateLocked<6>(out, sampleRate);
        case 7: return GenerateLocked<7>(out, sampleRate);
        case 8: return GenerateLocked<8>(out, sampleRate);
        default: return GenerateLocked<0>(out, sampleRate);
    }
}

template <std::size_t kHarmonics>
void SynthSinger::GenerateLocked(std::span<float> out, int sampleRate) {
    constexpr double kTwoPi = 2.0 * std::numbers::pi;
    // The pitch (vibrato included) is worked out afresh every this many
    // samples; in between the fundamental turns by a fixed step. At 48 kHz a
    // 5.5 Hz vibrato moves by less than 0.3 cents in that time, and the
    // singer costs a few nanoseconds a sample instead of eight sines.
    constexpr int kControlSamples = 32;
    float harmonicSum = 0;
    for (float h : m_Voice.harmonics) harmonicSum += std::fabs(h);
    if (harmonicSum <= 0) harmonicSum = 1;
    const float glide = m_Voice.attackSeconds > 0 ? 1.0f / (m_Voice.attackSeconds * static_cast<float>(sampleRate)) : 2.0f;
    const double vibratoStep = kTwoPi * m_Voice.vibratoRateHz / sampleRate;
    const float vibratoCents = m_Voice.vibratoCents;
    const bool vibrato = m_Voice.vibratoRateHz > 0;
    const float breath = m_Voice.breath;
    const std::size_t harmonics = kHarmonics ? kHarmonics : m_HarmonicWeights.size();
    // Copied for a known count: the compiler then need not reload them after every sample written.
    double fixedWeights[kHarmonics ? kHarmonics : 1];
    if constexpr (kHarmonics > 0) std::copy_n(m_HarmonicWeights.data(), kHarmonics, fixedWeights);
    const double* weights = kHarmonics ? fixedWeights : m_HarmonicWeights.data();
    // The state lives in locals for the block: the compiler cannot tell the
    // float samples written out from the float members, and would reload and
    // store every one of them per sample. Same operations in the same order,
    // so the same samples.
    double phaseCos = m_PhaseCos, phaseSin = m_PhaseSin, stepCos = m_StepCos, stepSin = m_StepSin;
    double vibratoPhase = m_VibratoPhase;
    int countdown = m_ControlCountdown;
    float envelope = m_Envelope, frequency = m_Frequency, noiseLowpass = m_NoiseLowpass;
    std::uint64_t noise = m_Noise;
    std::int64_t sampleIndex = m_Sample;
    // A held or chosen note cannot change while the lock is held; only a sequence moves on.
    const bool sequencing = m_Sequencing;
    SungNote note = m_Held;
    auto soundingOf = [](const SungNote& n) { return n.frequency > 0 && n.amplitude > 0; };
    auto targetOf = [&](const SungNote& n) { return soundingOf(n) ? std::clamp(n.amplitude, 0.0f, 1.0f) : 0.0f; };
    bool sounding = soundingOf(note);
    float targetAmp = targetOf(note);
    // Two passes over runs of samples: first everything that carries from one
    // sample to the next (the note, the envelope, the turning phasor, the
    // breath's filter), then each sample's harmonics and mix, which depend on
    // nothing but that sample's own values and so overlap freely. Each sample
    // is still made by the same operations in the same order.
    constexpr std::size_t kRun = 256;
    double runCos[kRun], runSin[kRun];  // the phasor at each sample, 0 where the voice is silent
    float runEnvelope[kRun], runBreath[kRun];
    for (std::size_t first = 0; first < out.size(); first += kRun) {
        const std::size_t count = std::min(kRun, out.size() - first);
        for (std::size_t i = 0; i < count; ++i) {
            if (sequencing) {
                m_Sample = sampleIndex;
                note = CurrentNote(sampleRate);
                sounding = soundingOf(note);
                targetAmp = targetOf(note);
            }
            if (sounding && note.frequency != frequency) {
                frequency = note.frequency;
                countdown = 0;
            }
            if (envelope < targetAmp)
                envelope = std::min(targetAmp, envelope + glide);
            else
                envelope = std::max(targetAmp, envelope - glide);
            runEnvelope[i] = envelope;

            // With the phasor at 0 the harmonics below sum to exactly 0: a silent sample.
            runCos[i] = 0;
            runSin[i] = 0;
            if (envelope > 0 && frequency > 0) {
                if (countdown <= 0) {
                    double f = frequency;
                    if (vibratoCents != 0) f *= std::exp2(vibratoCents * std::sin(vibratoPhase) / 1200.0);
                    const double step = kTwoPi * f / sampleRate;
                    stepCos = std::cos(step);
                    stepSin = std::sin(step);
                    // Keeps the turning phasor on the unit circle against rounding.
                    const double length = std::sqrt(phaseCos * phaseCos + phaseSin * phaseSin);
                    phaseCos /= length;
                    phaseSin /= length;
                    countdown = kControlSamples;
                }
                --countdown;
                runCos[i] = phaseCos;
                runSin[i] = phaseSin;
                const double c = phaseCos * stepCos - phaseSin * stepSin;
                phaseSin = phaseSin * stepCos + phaseCos * stepSin;
                phaseCos = c;
            }
            if (vibrato) {
                vibratoPhase += vibratoStep;
                if (vibratoPhase >= kTwoPi) vibratoPhase -= kTwoPi;
            }
            if (breath > 0) {
                // xorshift64: cheap, and the same seed gives the same breath.
                noise ^= noise << 13;
                noise ^= noise >> 7;
                noise ^= noise << 17;
                // The top 24 bits, exactly a float; by way of a signed integer, the cheaper conversion.
                const float white =
                    static_cast<float>(static_cast<std::int64_t>(noise >> 40)) / static_cast<float>(1 << 23) - 1.0f;
                noiseLowpass += 0.3f * (white - noiseLowpass);
                runBreath[i] = noiseLowpass;
            }
            ++sampleIndex;
        }
        // Without a branch inside, so that the compiler may make two samples at once.
        auto mix = [&](auto withBreath) {
            float* o = out.data() + first;
            for (std::size_t i = 0; i < count; ++i) {
                // sin(k x) for k = 1, 2, ... by the recurrence s(k+1) = 2 cos(x) s(k) - s(k-1).
                const double twoCos = 2.0 * runCos[i];
                double previous = 0;
                double current = runSin[i];
                double wave = 0;
                auto harmonic = [&](std::size_t k) {
                    wave += weights[k] * current;
                    const double next = twoCos * current - previous;
                    previous = current;
                    current = next;
                };
                // Laid out straight for a known count: a loop here kept the
                // compiler from overlapping one sample's work with the next's.
                if constexpr (kHarmonics > 0)
                    [&]<std::size_t... k>(std::index_sequence<k...>) { (harmonic(k), ...); }(
                        std::make_index_sequence<kHarmonics>{});
                else
                    for (std::size_t k = 0; k < harmonics; ++k) harmonic(k);
                double sample = runEnvelope[i] * wave / harmonicSum;
                if constexpr (decltype(withBreath)::value)
                    sample += static_cast<double>(breath) * runEnvelope[i] * runBreath[i];
                // std::clamp(sample, -1, 1), by value, which the compiler can do two at a time.
                const double above = sample < -1.0 ? -1.0 : sample;
                o[i] = static_cast<float>(1.0 < above ? 1.0 : above);
            }
        };
        if (breath > 0)
            mix(std::true_type{});
        else
            mix(std::false_type{});
    }
    m_PhaseCos = phaseCos;
    m_PhaseSin = phaseSin;
    m_StepCos = stepCos;
    m_StepSin = stepSin;
    m_VibratoPhase = vibratoPhase;
    m_ControlCountdown = countdown;
    m_Envelope = envelope;
    m_Frequency = frequency;
    m_NoiseLowpass = noiseLowpass;
    m_Noise = noise;
    m_Sample = sampleIndex;
}

}  // namespace engine
