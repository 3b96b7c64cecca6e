#include "game/voice/KeyboardInput.h"

#include <algorithm>
#include <climits>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Controls.h"
#include "engine/input/Input.h"
#include "game/GameRules.h"
#include "game/voice/FieldText.h"
#include "game/voice/LevelMeter.h"
#include "game/voice/ReferencePitch.h"

namespace KartGame::KartSystems {

// False in a run without input, as when nobody is at the keyboard.
bool KeyboardInput::DownArrowHeld() const {
    const engine::Input* input = engine().FindSystem<engine::Input>();
    return input && input->GetKey(engine::Key::DownArrow);
}

namespace {

constexpr float k_FirstDelay = 3.0f;        // s after start-up before any timer fires
constexpr float k_PitchCheckPeriod = 0.2f;  // s between two analyses
// A custom note shorter than one pitch check could never be sung in time,
// and a period near 0 would run the drill many times a frame.
constexpr float k_MinCustomPeriod = k_PitchCheckPeriod;
constexpr int k_DefaultBins = 1024;

bool Holds(const std::vector<float>& set, int value) {
    return std::find(set.begin(), set.end(), static_cast<float>(value)) != set.end();
}

}  // namespace

KeyboardInput::KeyboardInput() = default;
KeyboardInput::~KeyboardInput() = default;

void KeyboardInput::Start() {
    // ---- audio set-up ----
    if (!engine::SpectrumAnalyzer::IsValidBinCount(binSize)) {
        engine::Log::Warning("KeyboardInput: binSize " + std::to_string(binSize) +
                             " is not a power of two from 64 to 8192; using 1024");
        binSize = k_DefaultBins;
    }
    if (qSamples < 1 || qSamples > engine::AudioSource::kHistoryFrames) {
        engine::Log::Warning("KeyboardInput: qSamples " + std::to_string(qSamples) + " is outside 1 to " +
                             std::to_string(engine::AudioSource::kHistoryFrames) + "; using 1024");
        qSamples = 1024;
    }
    spectrum.assign(static_cast<std::size_t>(binSize), 0.0f);
    m_Samples.assign(static_cast<std::size_t>(qSamples), 0.0f);
    m_PitchBlock.assign(static_cast<std::size_t>(2 * binSize), 0.0f);
    if (!listeningselector) ReadStoredListening();
    ReadStoredNoteInput();
    peaks.clear();
    peaks.reserve(static_cast<std::size_t>(binSize));

    engine::AudioSystem* audio = engine::AudioOf(*this);
    samplerate = audio ? audio->outputSampleRate() : 48000;
    // Planned now when listening precisely, so that no block waits for FFTW's
    // planner; classic listening never needs it (planning costs a headless
    // race ~5 ms), and a switch to precise plans once, at its first block.
    if (listeningMode() == ListeningMode::Precise) m_PreciseCheck.Prepare(2 * binSize, samplerate);
    m_NextCloseCheck = time().timeAsDouble() + k_FirstDelay;
    m_Source = GetComponent<engine::AudioSource>();
    if (!m_Source) m_Source = &gameObject().AddComponent<engine::AudioSource>();
    // Asks for the microphone until there is one, and again whenever it goes.
    StartRoutine(KeepMicrophone());

    // ---- timers, listeners, waypoints ----
    InvokeRepeating("ChangeNote1", [this] { ChangeNote1(); }, k_FirstDelay, 5.0f);
    InvokeRepeating("ChangeNote11", [this] { ChangeNote11(); }, k_FirstDelay, 5.0f);
    InvokeRepeating("ChangeNote2", [this] { ChangeNote2(); }, k_FirstDelay, kWhiteNotesPeriod);
    InvokeRepeating("ChangeNote22", [this] { ChangeNote22(); }, k_FirstDelay, 3.5f);
    InvokeRepeating("ChangeNote3", [this] { ChangeNote3(); }, k_FirstDelay, 2.5f);
    InvokeRepeating("AutoPilotOff", [this] { AutoPilotOff(); }, k_FirstDelay, 5.0f);
    InvokeRepeating("ChangeNoteWeak", [this] { ChangeNoteWeak(); }, k_FirstDelay, kWhiteNotesPeriod);
    InvokeRepeating("ScheduledUpdate", [this] { ScheduledUpdate(); }, k_FirstDelay, k_PitchCheckPeriod);
    if (newnotefrequency) {
        ScheduleCustomDrill(newnotefrequency->text(), true);
        m_PeriodListener = newnotefrequency->onValueChanged.AddListener(
            [this](const std::string& text) { ScheduleCustomDrill(text, false); });
    } else {
        engine::Log::Warning("KeyboardInput: no custom period field; the custom drill is off");
    }
    if (tuning) {
        ReadTuning(tuning->text(), true);
        m_TuningListener =
            tuning->onValueChanged.AddListener([this](const std::string& text) { ReadTuning(text, false); });
    }
    if (!waypoints.empty() && waypoints[0]) target = &waypoints[0]->transform();
}

void KeyboardInput::ScheduleCustomDrill(const std::string& periodText, bool atStartUp) {
    CancelInvoke("ChangeNoteCustom");
    m_CustomPeriod = 0;
    float period = 0;
    if (!ParsePeriod(periodText, period) || !(period > 0.0f)) {
        engine::Log::Warning("Custom note period \"" + periodText + "\" is not a number of seconds above 0: " +
                             (atStartUp ? "the custom drill is off until one is entered"
                                        : "the custom drill stays off until one is entered"));
        return;
    }
    if (period < k_MinCustomPeriod) {
        engine::Log::Warning("Custom note period " + Trimmed(periodText) + " s is shorter than 0.2 s; using 0.2 s");
        period = k_MinCustomPeriod;
    }
    if (InvokeRepeating("ChangeNoteCustom", [this] { ChangeNoteCustom(); }, k_FirstDelay, period))
        m_CustomPeriod = period;
}

void KeyboardInput::ReadTuning(const std::string& text, bool atStartUp) {
    const std::optional<int> reference = ReadReferencePitch(text);
    if (!reference) {
        engine::Log::Warning("Reference pitch \"" + text + "\" is not a whole number of hertz: " +
                             (atStartUp ? "tuning to 440 Hz" : "keeping the previous tuning"));
        return;
    }
    tuningnumber = *reference - 440;
}

void KeyboardInput::AnalyzeSound() {
    // Without a microphone the source's last samples are no voice: silence.
    if (m_MicrophoneAvailable && m_Source && !spectrum.empty() && !m_Samples.empty()) {
        m_Source->GetOutputData(m_Samples, 0);
        m_Source->GetSpectrumData(spectrum, 0, engine::FFTWindow::BlackmanHarris);
    } else {
        std::fill(m_Samples.begin(), m_Samples.end(), 0.0f);
        std::fill(spectrum.begin(), spectrum.end(), 0.0f);
    }
    const SoundReading r = AnalyzeBlock(m_Samples, spectrum, refValue, threshold, samplerate, peaks);
    rmsValue = r.rms;
    dbValue = r.db;
    pitchValue = r.pitch;
    ammendedPitchValue = r.folded;
    levelOverThresholdDb = LevelOverThresholdDb(spectrum, threshold);
    // Precise listening hears the fundamental at its own checks, many times
    // between two of these (ListenClosely); this one only reports the level.
    if (listeningMode() != ListeningMode::Precise) {
        heardPitchValue = 0;
        heardConfidence = 0;
    }
}

void KeyboardInput::ScheduledUpdate() {
    AnalyzeSound();
    CheckPitch();
}

void KeyboardInput::CheckPitch() {
    // A played note drives at every fixed step (KeyboardInputNotes.cpp); the
    // voice heard meanwhile must not take the drive back.
    if (noteInputMode() != NoteInputMode::Microphone) {
        ShowHeldNote();
        return;
    }
    if (listeningMode() == ListeningMode::Precise) {
        CheckPitchPrecisely();
        ShowTunerReadout();
        return;
    }
    const int r = RoundHalfToEven(ammendedPitchValue);
    const NoteMatch match{Holds(forwardvalues, r), Holds(leftvalues, r), Holds(rightvalues, r)};
    if (match.forward) GradePitch(r);
    ApplyDrive(match);
    ShowTunerReadout();
}

bool KeyboardInput::OnSteeringLevel() const { return levelselector && levelselector->value() == kSteeringLevel; }

void KeyboardInput::ApplyDrive(const NoteMatch& match) {
    const DriveValues d = DriveFor(match, OnSteeringLevel(), DownArrowHeld());
    m_Acceleration = d.acceleration;
    if (d.steers) m_Steering = d.steering;
    onPitchChecked.Invoke(match);
}

void KeyboardInput::Update() {
    FollowHeldNote();
    // "No microphone" is no news to a player who plays the notes.
    if (microphonestatus && !m_MicrophoneAvailable) {
        const bool show = noteInputMode() == NoteInputMode::Microphone;
        if (microphonestatus->gameObject().activeSelf() != show) microphonestatus->gameObject().SetActive(show);
    }
    ListenClosely();
    AutoSteer();
    m_Presses.BeginFrame();
}

void KeyboardInput::FixedUpdate() {
    FollowHeldNote();
    m_Presses.OnFixedStep();
}

}  // namespace KartGame::KartSystems
