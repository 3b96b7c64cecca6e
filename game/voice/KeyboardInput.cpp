#include "game/voice/KeyboardInput.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/ui/Controls.h"
#include "engine/input/Input.h"
#include "engine/math/Math.h"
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
constexpr int k_SteeringLevel = 5;
constexpr int k_DefaultBins = 1024;
constexpr int k_ClipSeconds = 10;
// Real seconds between two attempts to open a microphone while there is none.
constexpr double k_MicrophoneRetrySeconds = 2.0;

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// A decimal number of seconds as people type it: "2.5", and "2,5" where the
// comma is the decimal mark.
bool ParsePeriod(const std::string& text, float& out) {
    std::string t = Trimmed(text);
    if (std::count(t.begin(), t.end(), ',') == 1 && t.find('.') == std::string::npos)
        std::replace(t.begin(), t.end(), ',', '.');
    if (!t.empty() && t.front() == '+') t.erase(0, 1);
    if (t.empty()) return false;
    float v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool Holds(const std::vector<float>& set, int value) {
    return std::find(set.begin(), set.end(), static_cast<float>(value)) != set.end();
}

}  // namespace

const KeyboardInput::TunerBand KeyboardInput::kInTune{"Note is in tune!", {0, 1, 0, 1}, 0.25f};
const KeyboardInput::TunerBand KeyboardInput::kSlightlyFlat{"Note is slightly flat! ", {1, 0.9215686f, 0.0156863f, 1}, 0.83f};
const KeyboardInput::TunerBand KeyboardInput::kSlightlySharp{"Note is slightly sharp! ", {1, 0.9215686f, 0.0156863f, 1}, -0.31f};
const KeyboardInput::TunerBand KeyboardInput::kVeryFlat{"Note is very flat! ", {1, 0, 0, 1}, 1.22f};
const KeyboardInput::TunerBand KeyboardInput::kVerySharp{"Note is very sharp! ", {1, 0, 0, 1}, -0.71f};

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
    peaks.clear();
    peaks.reserve(static_cast<std::size_t>(binSize));

    engine::AudioSystem* audio = engine::AudioOf(*this);
    samplerate = audio ? audio->outputSampleRate() : 48000;
    // Planned now, so that switching to precise listening allocates nothing per block.
    m_Detector.Prepare(2 * binSize, samplerate);
    m_Source = GetComponent<engine::AudioSource>();
    if (!m_Source) m_Source = &gameObject().AddComponent<engine::AudioSource>();
    // Asks for the microphone until there is one, and again whenever it goes.
    StartRoutine(KeepMicrophone());

    // ---- timers, listeners, waypoints ----
    InvokeRepeating("ChangeNote1", [this] { ChangeNote1(); }, k_FirstDelay, 5.0f);
    InvokeRepeating("ChangeNote11", [this] { ChangeNote11(); }, k_FirstDelay, 5.0f);
    InvokeRepeating("ChangeNote2", [this] { ChangeNote2(); }, k_FirstDelay, 3.5f);
    InvokeRepeating("ChangeNote22", [this] { ChangeNote22(); }, k_FirstDelay, 3.5f);
    InvokeRepeating("ChangeNote3", [this] { ChangeNote3(); }, k_FirstDelay, 2.5f);
    InvokeRepeating("AutoPilotOff", [this] { AutoPilotOff(); }, k_FirstDelay, 5.0f);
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

// The recording permission, desktop style: "granted" means a capture device
// could be opened. Until then, and again whenever the device goes away, the
// player sees why singing does nothing and the kart coasts; the microphone is
// asked again every k_MicrophoneRetrySeconds of real time (the menu nearly
// stops game time), so a headset plugged in during the menu or the race works
// without a restart. Only changes are logged, never each retry.
engine::Routine KeyboardInput::KeepMicrophone() {
    engine::AudioSystem* audio = engine::AudioOf(*this);
    if (!audio) {
        ReportNoMicrophone("this run has no audio");
        co_return;
    }
    engine::Microphone& mic = audio->microphone();
    for (;;) {
        std::string why;
        while (!TryStartCapture(mic, why)) {
            ReportNoMicrophone(why);
            const double until = time().unscaledTimeAsDouble() + k_MicrophoneRetrySeconds;
            co_await engine::WaitUntil{[this, until] { return time().unscaledTimeAsDouble() >= until; }};
        }

        // The first samples, frame by frame, never holding up the game.
        const double waitingSince = time().unscaledTimeAsDouble();
        bool warned = false;
        while (mic.IsRecording() && mic.GetPosition("") <= 0) {
            if (!warned && time().unscaledTimeAsDouble() - waitingSince > k_MicrophoneRetrySeconds) {
                engine::Log::Warning("The microphone has sent no sound yet; still waiting for it");
                warned = true;
            }
            co_await engine::NextFrame{};
        }
        if (mic.IsRecording()) {
            m_Source->Play();
            engine::AudioMixer* mixer = masterMixer ? masterMixer : &audio->mixer();
            if (!m_Source->outputMixer()) m_Source->SetOutputMixer(mixer);
            // The microphone plays through the source only to be analysed; the
            // player must not hear it echoed back.
            mixer->SetFloat(engine::AudioMixer::kMasterVolume, -80.0f);
            ReportMicrophoneBack();
            while (mic.IsRecording()) co_await engine::NextFrame{};
        }

        // Gone (unplugged). The clip would replay its last ten seconds for ever:
        // stop it, so that the kart coasts rather than drive on an old note.
        m_Source->Stop();
        mic.End();
        m_Acceleration = 0;
        m_Steering = 0;
        ReportNoMicrophone("the microphone was disconnected");
    }
}

bool KeyboardInput::TryStartCapture(engine::Microphone& mic, std::string& why) {
    if (!mic.HasUserAuthorization()) {
        mic.RequestUserAuthorization();
        if (!mic.HasUserAuthorization()) {
            why = "no capture device found";
            return false;
        }
    }
    // Looping: a capture that stopped when its clip was full would go deaf
    // k_ClipSeconds into the race.
    auto clip = mic.Start("", true, k_ClipSeconds, samplerate);
    if (!clip) {
        why = clip.error();
        return false;
    }
    m_Clip = clip.value();
    m_Source->SetClip(m_Clip);
    m_Source->SetLoop(true);
    return true;
}

void KeyboardInput::ReportNoMicrophone(const std::string& why) {
    if (!m_MicrophoneAvailable) return;  // said already; a retry says nothing
    m_MicrophoneAvailable = false;
    const std::string message =
        "No microphone (" + why + "): plug one in to drive by singing (the game keeps looking); "
        "the down arrow still reverses.";
    engine::Log::Warning(message);
    if (!microphonestatus) {
        // The scene gave no place for it: the player must still see it.
        auto& object = scene().CreateObject("microphonestatus");
        object.AddComponent<engine::Canvas>().sortOrder = 100;
        microphonestatus = &object.AddComponent<engine::Text>();
        microphonestatus->layout.anchor = {0.5f, 0.0f};
        microphonestatus->layout.position = {0.0f, 40.0f};
        microphonestatus->layout.size = {900.0f, 40.0f};
        microphonestatus->color = engine::Color{1.0f, 0.85f, 0.2f, 1.0f};
    }
    microphonestatus->SetText(message);
    microphonestatus->gameObject().SetActive(true);
}

void KeyboardInput::ReportMicrophoneBack() {
    const bool wasMissing = !m_MicrophoneAvailable;
    m_MicrophoneAvailable = true;
    if (!wasMissing) return;
    engine::Log::Info("Microphone found: singing drives the kart again");
    if (microphonestatus) microphonestatus->gameObject().SetActive(false);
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
    if (listeningMode() == ListeningMode::Precise) {
        HearFundamental();
    } else {
        heardPitchValue = 0;
        heardConfidence = 0;
    }
}

void KeyboardInput::ScheduledUpdate() {
    AnalyzeSound();
    CheckPitch();
}

void KeyboardInput::CheckPitch() {
    if (listeningMode() == ListeningMode::Precise) {
        CheckPitchPrecisely();
        ShowTunerReadout();
        return;
    }
    const int r = RoundHalfToEven(ammendedPitchValue);
    if (Holds(forwardvalues, r)) {
        m_Acceleration = 1.0f;
        GradePitch(r);
    } else {
        m_Acceleration = DownArrowHeld() ? -1.0f : 0.0f;
    }
    if (levelselector && levelselector->value() == k_SteeringLevel) {
        if (Holds(leftvalues, r)) {
            m_Acceleration = 0.5f;
            m_Steering = -0.75f;
        } else if (Holds(rightvalues, r)) {
            m_Acceleration = 0.5f;
            m_Steering = 0.75f;
        } else {
            m_Steering = 0.0f;
        }
    }
    ShowTunerReadout();
}

void KeyboardInput::GradePitch(int rounded) {
    const int d = rounded - tuningnumber;
    // A pitch just above 440 Hz was halved by the folding; give A its octave back.
    const int x = (intunevalue == 440 && d >= 220 && d <= 227) ? 2 * d : d;
    GradeAtReference(x);
}

void KeyboardInput::GradeAtReference(int x) {
    const int c = intunevalue;
    const TunerBand* band = nullptr;
    if (x >= c - 3 && x <= c + 3)
        band = &kInTune;
    else if (x >= c - 7 && x < c - 3)
        band = &kSlightlyFlat;
    else if (x > c + 3 && x <= c + 7)
        band = &kSlightlySharp;
    else if (x >= minimumvalue && x < c - 7)
        band = &kVeryFlat;
    else if (x > c + 7 && x <= maximumvalue)
        band = &kVerySharp;
    if (!band) return;
    engine::Log::Info(band->logLine);
    if (rend) rend->material.SetColor("_Color", band->color);
    if (cylinderindicator) {
        engine::Transform& t = cylinderindicator->transform();
        const glm::vec3 p = t.localPosition();
        t.SetLocalPosition({band->markerX, p.y, p.z});
    }
}

void KeyboardInput::Update() {
    AutoSteer();
    m_Presses.BeginFrame();
}

void KeyboardInput::FixedUpdate() { m_Presses.OnFixedStep(); }

void KeyboardInput::AutoSteer() {
    const int count = static_cast<int>(waypoints.size());
    if (count > 0) {
        if (num < 0 || num >= count) num = 0;  // a scene that set num past the loop
        if (engine::GameObject* waypoint = waypoints[static_cast<std::size_t>(num)]) {
            if (glm::distance(transform().position(), waypoint->transform().position()) < minDist) {
                num = num + 1 == count ? 0 : num + 1;
                engine::GameObject* next = waypoints[static_cast<std::size_t>(num)];
                target = next ? &next->transform() : nullptr;
            }
        }
    }
    if (levelselector && levelselector->value() == k_SteeringLevel) return;
    if (!target) return;
    const glm::vec3 towards = target->position() - transform().position();
    const float length = glm::length(towards);
    if (length < 1e-5f) return;  // on the waypoint: no direction to face
    const glm::vec3 dir = towards / length;
    if (std::fabs(dir.y) > 0.99999f) return;  // straight above or below: no upright facing
    const glm::quat look = engine::math::LookRotation(dir, glm::vec3(0, 1, 0));
    transform().SetRotation(engine::math::Nlerp(transform().rotation(), look, speed * time().deltaTime()));
}

}  // namespace KartGame::KartSystems
