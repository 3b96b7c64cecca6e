/*
 * Smooths a stream of pitch estimates into one held pitch. Feed sorts each estimate into unvoiced,
 * continuing the held note, or a candidate for another; misses and candidate agreement are counted
 * separately, and a run that is broken starts over. FadedAtEnd works on raw samples and keeps no
 * state.
 */
#include "game/voice/HeldPitch.h"

#include <cmath>

namespace KartGame::KartSystems {

float CentsBetween(float from, float to) { return 1200.0f * std::log2(to / from); }

bool FadedAtEnd(std::span<const float> block, std::size_t tail) {
    // Also rejects an empty block, so neither mean below divides by zero.
    if (tail == 0 || tail >= block.size()) return false;
    double all = 0, last = 0;
    for (std::size_t i = 0; i < block.size(); ++i) {
        const double e = static_cast<double>(block[i]) * block[i];
        all += e;
        if (i >= block.size() - tail) last += e;
    }
    // Mean squares: 14 dB is a power ratio of 25.
    const double meanAll = all / static_cast<double>(block.size());
    const double meanLast = last / static_cast<double>(tail);
    return meanAll > 0 && 25.0 * meanLast < meanAll;
}

// Rebuilding from its own settings clears the pitch and both counts but keeps the tuning.
void HeldPitch::Reset() { *this = HeldPitch(m_Settings); }

bool HeldPitch::IsHarmonicOfHeld(float hz) const {
    const float cents = std::fabs(CentsBetween(m_Held, hz));
    // An octave, a twelfth, two octaves: 1200, 1902, 2400 cents either way.
    for (float interval : {1200.0f, 1901.955f, 2400.0f})
        if (std::fabs(cents - interval) <= m_Settings.sameNoteCents) return true;
    return false;
}

engine::PitchDetectorSettings PreciseDetectorSettings() {
    engine::PitchDetectorSettings settings;
    settings.minRms = 0.0001f;
    settings.minClarity = 0.5f;
    return settings;
}

bool HeldPitch::ContinuesHeld(float hz) const {
    // The test for a held pitch comes first because CentsBetween divides by it.
    return m_Held > 0 && std::fabs(CentsBetween(m_Held, hz)) <= m_Settings.sameNoteCents;
}

bool HeldPitch::CountsUnvoiced(const engine::PitchEstimate& heard) const {
    const bool voiced = heard.voiced() && std::isfinite(heard.hz);
    // Under the start level or clarity only the held note's own fading counts.
    const bool strong = heard.rms >= m_Settings.startRms && heard.confidence >= m_Settings.startClarity;
    return !voiced || (!strong && !ContinuesHeld(heard.hz));
}

bool HeldPitch::WouldMiss(const engine::PitchEstimate& heard) const { return m_Held > 0 && CountsUnvoiced(heard); }

float HeldPitch::Feed(const engine::PitchEstimate& heard, bool heldStands) {
    if (CountsUnvoiced(heard)) {
        m_Candidate = 0;
        m_CandidateChecks = 0;
        // The held note still sounds under the noise: it goes on as it is.
        if (m_Held > 0 && heldStands) {
            m_UnvoicedChecks = 0;
            return m_Held;
        }
        // With releaseChecks at 2, the first miss still returns the held pitch and the second
        // returns 0.
        if (++m_UnvoicedChecks >= m_Settings.releaseChecks) m_Held = 0;
        return m_Held;
    }
    m_UnvoicedChecks = 0;
    if (ContinuesHeld(heard.hz)) {
        // The next check is compared with this newest pitch, so a slow slide in small steps can
        // travel far without confirmation.
        m_Held = heard.hz;
        m_Confidence = heard.confidence;
        m_Candidate = 0;
        m_CandidateChecks = 0;
        return m_Held;
    }
    const bool harmonic = m_Held > 0 && IsHarmonicOfHeld(heard.hz);
    // Such a check still counts as voiced: the miss count was cleared above, so it cannot release
    // the note.
    if (harmonic && heard.confidence < m_Settings.harmonicClarity) {
        // Not sure enough to count towards leaving the note: keep what is held.
        m_Candidate = 0;
        m_CandidateChecks = 0;
        return m_Held;
    }
    if (m_Candidate > 0 && std::fabs(CentsBetween(m_Candidate, heard.hz)) <= m_Settings.sameNoteCents)
        ++m_CandidateChecks;
    else
        m_CandidateChecks = 1;
    m_Candidate = heard.hz;
    // Holding 440 Hz, 660 Hz is 702 cents away and no listed harmonic: the first check returns
    // 440, the second 660. 880 Hz needs four.
    const int needed = harmonic ? m_Settings.harmonicConfirmChecks : m_Settings.confirmChecks;
    if (m_CandidateChecks >= needed) {
        m_Held = heard.hz;
        m_Confidence = heard.confidence;
        m_Candidate = 0;
        m_CandidateChecks = 0;
    }
    return m_Held;
}

}  // namespace KartGame::KartSystems
