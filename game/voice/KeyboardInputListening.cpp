// The precise way of listening of KeyboardInput (Listening.h): the
// fundamental of the latest samples, matched with the sounding note of the
// drill within 50 cents in any octave; and the tuner's read-out, in both modes.
// The period and the drive rule (DriveRule.h) are the classic ones.
#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/ui/Controls.h"
#include "game/ui/AddedPreferenceKeys.h"
#include "game/voice/KeyboardInput.h"
#include "game/voice/NoteDrills.h"

namespace KartGame::KartSystems {

ListeningMode KeyboardInput::listeningMode() const {
    return listeningselector ? ListeningModeOfIndex(listeningselector->value()) : listening;
}

void KeyboardInput::ReadStoredListening() {
    if (const auto* store = engine().FindSystem<engine::PreferenceStore>()) {
        const IntPreference& key = AddedPreferenceKeys::listening;
        listening = ListeningModeOfIndex(store->GetInt(key.key, key.defaultValue));
    }
}

void KeyboardInput::HearFundamental() {
    if (m_Source && !m_PitchBlock.empty()) {
        m_Source->GetOutputData(m_PitchBlock, 0);
    } else {
        std::fill(m_PitchBlock.begin(), m_PitchBlock.end(), 0.0f);
    }
    const engine::PitchEstimate heard = m_Detector.Detect(m_PitchBlock, samplerate > 0 ? samplerate : 48000);
    heardPitchValue = heard.hz;
    heardConfidence = heard.confidence;
}

void KeyboardInput::CheckPitchPrecisely() {
    const float hz = heardPitchValue;
    const NoteMatch match{PreciseAccepts(hz, forwardnote, tuningnumber), PreciseAccepts(hz, leftnote, tuningnumber),
                          PreciseAccepts(hz, rightnote, tuningnumber)};
    if (match.forward) {
        // The tuner's bands are whole hertz around the note's centre at the
        // 440 Hz reference: the same offset in cents, expressed there.
        const float cents = CentsFromNote(hz, forwardnote, tuningnumber);
        GradeAtReference(static_cast<int>(std::lround(intunevalue * std::exp2(cents / 1200.0f))));
    }
    ApplyDrive(match);
}

void KeyboardInput::ShowTunerReadout() {
    if (!tunerreadout) return;
    const float heard = listeningMode() == ListeningMode::Precise ? heardPitchValue : pitchValue;
    tunerreadout->SetText(TunerReadout(heard, tuningnumber));
}

}  // namespace KartGame::KartSystems
