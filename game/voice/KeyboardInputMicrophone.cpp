// The microphone keeper of KeyboardInput: opens the capture device, plays it
// through the component's audio source for the analysis, and tells the player
// when there is none (the fallback line is MicrophoneStatusLine.h).
#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/ui/Controls.h"
#include "game/ui/AddedPreferenceKeys.h"
#include "game/voice/KeyboardInput.h"
#include "game/voice/MicrophoneStatusLine.h"

namespace KartGame::KartSystems {

namespace {

constexpr int k_ClipSeconds = 10;
// Real seconds between two attempts to open a microphone while there is none.
constexpr double k_MicrophoneRetrySeconds = 2.0;

}  // namespace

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
            // While the default device stands in, the chosen one is looked for
            // at the retry pace (listing devices asks the sound system).
            double lookAgainAt = time().unscaledTimeAsDouble() + k_MicrophoneRetrySeconds;
            bool chosenBack = false;
            while (mic.IsRecording() && WantedMicrophone() == m_WantedAtStart && !chosenBack) {
                co_await engine::NextFrame{};
                if (m_FellBackFrom.empty() || m_FellBackFrom != m_WantedAtStart) continue;
                if (time().unscaledTimeAsDouble() < lookAgainAt) continue;
                lookAgainAt = time().unscaledTimeAsDouble() + k_MicrophoneRetrySeconds;
                const std::vector<std::string> names = mic.devices();
                chosenBack = std::find(names.begin(), names.end(), m_WantedAtStart) != names.end();
            }
            if (chosenBack)
                engine::Log::Info("Microphone \"" + m_WantedAtStart + "\" is connected again: using it");
            // Another microphone chosen in the settings, or the chosen one back: open it at once.
            if (mic.IsRecording()) {
                m_Source->Stop();
                mic.End();
                continue;
            }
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
    // The chosen device by its name; when it is not there, the default one,
    // said once until the choice changes or the device is back.
    m_WantedAtStart = WantedMicrophone();
    std::string device;
    if (!m_WantedAtStart.empty()) {
        const std::vector<std::string> names = mic.devices();
        if (std::find(names.begin(), names.end(), m_WantedAtStart) != names.end()) {
            device = m_WantedAtStart;
            m_FellBackFrom.clear();
        } else if (m_FellBackFrom != m_WantedAtStart) {
            engine::Log::Info("Microphone \"" + m_WantedAtStart + "\" is not connected: using the default microphone");
            m_FellBackFrom = m_WantedAtStart;
        }
    }
    // Looping: a capture that stopped when its clip was full would go deaf
    // k_ClipSeconds into the race.
    auto clip = mic.Start(device, true, k_ClipSeconds, samplerate);
    if (!clip) {
        why = clip.error();
        return false;
    }
    m_Clip = clip.value();
    m_Source->SetClip(m_Clip);
    m_Source->SetLoop(true);
    return true;
}

std::string KeyboardInput::WantedMicrophone() const {
    const auto* store = engine().FindSystem<engine::PreferenceStore>();
    const StringPreference& key = AddedPreferenceKeys::microphoneName;
    return store ? store->GetString(key.key, key.defaultValue) : std::string();
}

void KeyboardInput::ReportNoMicrophone(const std::string& why) {
    if (!m_MicrophoneAvailable) return;  // said already; a retry says nothing
    m_MicrophoneAvailable = false;
    const std::string message =
        "No microphone (" + why + "): plug one in to drive by singing (the game keeps looking); "
        "the down arrow still reverses.";
    engine::Log::Warning(message);
    if (!microphonestatus) microphonestatus = &MakeMicrophoneStatusLine(scene());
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

}  // namespace KartGame::KartSystems
