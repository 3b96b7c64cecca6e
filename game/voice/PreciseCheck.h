#pragma once
// One check of precise listening, as the game, the benches and the tools run
// it many times a second over the latest samples: the detector's pitch, the
// faded-end test, the held note's narrowband evidence when the detector hears
// nothing of it, and HeldPitch over all of that.
//
// The evidence (PartialEvidence.h) is asked for only while a note is held and
// the check would otherwise count as unvoiced, and never when the block's
// newest samples have fallen silent (the note stopped): it keeps a fading
// note, it never starts one and never moves to another.
//
// Allocation: Prepare allocates; a prepared Check allocates nothing.
#include <span>

#include "engine/audio/PitchDetector.h"
#include "game/voice/HeldPitch.h"
#include "game/voice/PartialEvidence.h"

namespace KartGame::KartSystems {

class PreciseCheck {
public:
    // `continuation` false: HeldPitch alone, as before the evidence (for the benches' comparison).
    explicit PreciseCheck(bool continuation = true) : m_Continuation(continuation) {}

    void Prepare(int blockSize, int sampleRate);
    // The held pitch after a check of `block` (the latest samples, oldest first), Hz; 0 for none.
    float Check(std::span<const float> block, int sampleRate);
    void Reset() { m_Held.Reset(); }

    const HeldPitch& held() const { return m_Held; }
    // The detector's own reading at the last check (after the faded-end test).
    const engine::PitchEstimate& heard() const { return m_Heard; }
    // Whether the last check kept the note on the evidence alone.
    bool continued() const { return m_Continued; }

private:
    bool m_Continuation;
    engine::PitchDetector m_Detector{PreciseDetectorSettings()};
    PartialEvidence m_Evidence;
    HeldPitch m_Held;
    engine::PitchEstimate m_Heard;
    bool m_Continued = false;
};

}  // namespace KartGame::KartSystems
