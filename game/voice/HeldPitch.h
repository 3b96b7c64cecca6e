#pragma once
// What precise listening takes as the sung pitch, from the detector's checks
// many times a second.
//
// A single check can be wrong: the first frames of a note, a breath, a frame
// where the detector lands on the octave or a harmonic. So a reading is held
// until the checks agree on something else:
//
//   - a new note (nothing held, or more than `sameNoteCents` from the held
//     pitch) is taken after `confirmChecks` agreeing checks in a row;
//   - a jump to an octave or a harmonic of the held pitch (×2, ×3, ×4 or a
//     half, a third, a quarter, within `sameNoteCents`) is the detector's
//     typical mistake on a steady note, so it needs `harmonicConfirmChecks`
//     in a row, each at least `harmonicClarity` sure;
//   - within `sameNoteCents` of the held pitch the reading follows at once
//     (vibrato, a slide within the note);
//   - silence or an unvoiced check lets the pitch go after `releaseChecks`
//     unvoiced checks in a row;
//   - a note starts only from checks at `startRms` or louder and at least
//     `startClarity` sure (a faint tone in the room is not the player), but
//     once held it is kept through its decay down to the detector's own
//     floors (`PreciseDetectorSettings`) as long as each check stays within
//     `sameNoteCents`: a plucked or struck note fades 15 dB within a second,
//     and a chorus or the room's noise blurs its period, yet it is still the
//     same note. A quiet or unsure check at any other pitch counts as unvoiced.
//   - a check that counts as unvoiced while the held note's own partials
//     still stand above the noise around them (PartialEvidence.h, asked for
//     by PreciseCheck.h) keeps the note as it is: the evidence can keep a
//     note, never start one or move to another.
//
// Plain arithmetic, no allocation: it runs at every check.
#include <cstddef>
#include <span>

#include "engine/audio/PitchDetector.h"

namespace KartGame::KartSystems {

struct HeldPitchSettings {
    int confirmChecks = 2;
    int harmonicConfirmChecks = 4;
    float harmonicClarity = 0.9f;
    int releaseChecks = 2;
    float sameNoteCents = 60.0f;
    float startRms = 0.001f;  // -60 dBFS
    float startClarity = 0.8f;
};

// The detector's settings for precise listening: its floors (-80 dBFS,
// clarity 0.5) let a held note be followed as it fades; what may start a note
// is HeldPitchSettings::startRms and startClarity.
engine::PitchDetectorSettings PreciseDetectorSettings();

class HeldPitch {
public:
    explicit HeldPitch(HeldPitchSettings settings = {}) : m_Settings(settings) {}

    // One check's estimate in; the held pitch, Hz (0 for none), out.
    // `heldStands`: the held note's own partials still stand above the noise
    // in this check's spectrum (PartialEvidence.h); a check that would count
    // as unvoiced then keeps the note as it is instead.
    float Feed(const engine::PitchEstimate& heard, bool heldStands = false);
    // Whether `heard` would count as unvoiced while a note is held: the only
    // check at which the held note's evidence is worth asking for.
    bool WouldMiss(const engine::PitchEstimate& heard) const;
    float hz() const { return m_Held; }
    // The clarity of the latest check that agreed with the held pitch (0 for none).
    float confidence() const { return m_Held > 0 ? m_Confidence : 0.0f; }
    void Reset();

private:
    bool IsHarmonicOfHeld(float hz) const;
    bool ContinuesHeld(float hz) const;
    bool CountsUnvoiced(const engine::PitchEstimate& heard) const;

    HeldPitchSettings m_Settings;
    float m_Held = 0;
    float m_Confidence = 0;
    float m_Candidate = 0;
    int m_CandidateChecks = 0;
    int m_UnvoicedChecks = 0;
};

// Cents from `from` to `to` (both above 0).
float CentsBetween(float from, float to);

// True when the newest `tail` samples of `block` are more than 14 dB below
// the block as a whole: the note has stopped, even though most of the block,
// and so the detector, still hears it. A check that sees this is taken as
// unvoiced, which lets the kart stop about one window sooner; a note's own
// decay is far slower than that within one block.
bool FadedAtEnd(std::span<const float> block, std::size_t tail);

}  // namespace KartGame::KartSystems
