// The precise way of listening of KeyboardInput (Listening.h): the
// fundamental of the latest samples, matched with the sounding note of the
// drill within 50 cents in any octave; and the tuner's read-out, in both modes.
//
// A player feels the kart is not theirs when it answers more than about
// 0.1 s after the note, so precise listening checks at every frame (at most
// every 10 ms of game time) over the latest window and drives at once from
// the pitch those checks agree on (PreciseCheck.h). The tuner grades and reads
// out that same pitch at the classic 0.2 s pace, which keeps its log line
// and marker readable. The drive rule (DriveRule.h) is the classic one.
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

namespace {
constexpr double k_CloseCheckPeriod = 0.01;  // s, the shortest time between two precise checks
// The read-out moves this share of the way to the held pitch at each check
// (about 0.1 s to settle at 60 checks a second), so a vibrato does not make
// its cents flicker; a new note shows at once.
constexpr float k_ReadoutGlide = 0.15f;
constexpr int k_NothingShown = -1;
}  // namespace

void KeyboardInput::ListenClosely() {
    // Played notes drive by themselves (KeyboardInputNotes.cpp): the voice must
    // not take the drive back between two of their steps.
    if (listeningMode() != ListeningMode::Precise || noteInputMode() != NoteInputMode::Microphone) {
        // Back to the precise voice, the first checks start from nothing held.
        m_PreciseCheck.Reset();
        m_ShownPitch = 0;
        m_ShownReadout = k_NothingShown;
        return;
    }
    const double now = time().timeAsDouble();
    if (samplerate == 0 || now + 1e-6 < m_NextCloseCheck) return;
    m_NextCloseCheck = now + k_CloseCheckPeriod;
    CheckClosely();
}

void KeyboardInput::CheckClosely() {
    HearFundamental();
    ApplyDrive(MatchHeardPitch());
    ShowPreciseReadout();
}

void KeyboardInput::ShowPreciseReadout() {
    const float held = heardPitchValue;
    if (held <= 0 || m_ShownPitch <= 0 || std::fabs(CentsBetween(m_ShownPitch, held)) > kPreciseToleranceCents)
        m_ShownPitch = held;
    else
        m_ShownPitch *= std::exp2(k_ReadoutGlide * std::log2(held / m_ShownPitch));
    if (!tunerreadout) return;
    // The text is made only when what it says changes: nothing allocates at a steady check.
    const NearestNote n = NearestNoteOf(m_ShownPitch, tuningnumber);
    const int shown = n.note == 0 ? 0 : (n.octave + 100) * 10000 + n.note * 200 + static_cast<int>(std::lround(n.cents)) + 100;
    if (shown == m_ShownReadout) return;
    m_ShownReadout = shown;
    tunerreadout->SetText(TunerReadout(m_ShownPitch, tuningnumber));
}

void KeyboardInput::HearFundamental() {
    // Without a microphone the source's last samples are no voice: silence.
    if (m_MicrophoneAvailable && m_Source && !m_PitchBlock.empty()) {
        m_Source->GetOutputData(m_PitchBlock, 0);
    } else {
        std::fill(m_PitchBlock.begin(), m_PitchBlock.end(), 0.0f);
    }
    const int rate = samplerate > 0 ? samplerate : 48000;
    heardPitchValue = m_PreciseCheck.Check(m_PitchBlock, rate);
    heardConfidence = m_PreciseCheck.held().confidence();
}

NoteMatch KeyboardInput::MatchHeardPitch() const {
    const float hz = heardPitchValue;
    return {PreciseAccepts(hz, forwardnote, tuningnumber), PreciseAccepts(hz, leftnote, tuningnumber),
            PreciseAccepts(hz, rightnote, tuningnumber)};
}

void KeyboardInput::CheckPitchPrecisely() {
    const float hz = heardPitchValue;
    const NoteMatch match = MatchHeardPitch();
    if (match.forward) {
        // The tuner's bands are whole hertz around the note's centre at the
        // 440 Hz reference: the same offset in cents, expressed there.
        const float cents = CentsFromNote(hz, forwardnote, tuningnumber);
        GradeAtReference(static_cast<int>(std::lround(intunevalue * std::exp2(cents / 1200.0f))));
    }
    ApplyDrive(match);
}

void KeyboardInput::ShowTunerReadout() {
    // Precise listening shows its read-out at its own checks (ShowPreciseReadout).
    if (!tunerreadout || listeningMode() == ListeningMode::Precise) return;
    tunerreadout->SetText(TunerReadout(pitchValue, tuningnumber));
}

}  // namespace KartGame::KartSystems
