/*
 * Keeps a dropdown in step with the connected microphones and saves the player's pick. On a timer,
 * Refresh reads the devices and the stored name, lets OptionsFor build the list, and writes the
 * dropdown only if something differs. The listener goes the other way and uses m_Devices, the list
 * behind the options last shown, to turn an index back into a name.
 */
#include "game/voice/MicrophoneChoice.h"

#include <algorithm>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/ui/Controls.h"
#include "game/ui/AddedPreferenceKeys.h"

namespace KartGame::KartSystems {

std::vector<std::string> MicrophoneChoice::OptionsFor(const std::vector<std::string>& devices,
                                                      const std::string& chosen, int& chosenIndex) {
    std::vector<std::string> options{kDefaultOption};
    options.insert(options.end(), devices.begin(), devices.end());
    chosenIndex = 0;
    if (chosen.empty()) return options;
    auto it = std::find(devices.begin(), devices.end(), chosen);
    if (it != devices.end()) {
        // The + 1 skips the default entry: with devices {A, B} and B chosen, the offset is 1 and
        // the index is 2.
        chosenIndex = static_cast<int>(it - devices.begin()) + 1;
    } else {
        // Goes last, so that indices 1 to devices.size() still match the devices; with two devices
        // this entry is index 3.
        options.push_back(chosen + kMissingSuffix);
        chosenIndex = static_cast<int>(options.size()) - 1;
    }
    return options;
}

std::string MicrophoneChoice::Stored() const {
    const auto* store = engine().FindSystem<engine::PreferenceStore>();
    const StringPreference& key = AddedPreferenceKeys::microphoneName;
    return store ? store->GetString(key.key, key.defaultValue) : std::string();
}

void MicrophoneChoice::Awake() {
    m_Dropdown = GetComponent<engine::Dropdown>();
    if (!m_Dropdown) return;
    m_Listener = m_Dropdown->onValueChanged.AddListener([this](int index) {
        auto* store = engine().FindSystem<engine::PreferenceStore>();
        if (!store || index < 0) return;
        std::string name;  // option 0: the default device
        if (index >= 1 && index <= static_cast<int>(m_Devices.size())) name = m_Devices[static_cast<std::size_t>(index - 1)];
        else if (index > static_cast<int>(m_Devices.size())) return;  // the missing one, chosen again: no change
        store->SetString(AddedPreferenceKeys::microphoneName.key, name);
    });
    Refresh();
}

void MicrophoneChoice::Update() {
    if (time().unscaledTimeAsDouble() >= m_NextRefresh) Refresh();
}

void MicrophoneChoice::Refresh() {
    // Set before the early return, so a component without a dropdown also waits out the interval.
    m_NextRefresh = time().unscaledTimeAsDouble() + kRefreshSeconds;
    if (!m_Dropdown) return;
    engine::AudioSystem* audio = engine::AudioOf(*this);
    m_Devices = audio ? audio->microphone().devices() : std::vector<std::string>{};
    int index = 0;
    std::vector<std::string> options = OptionsFor(m_Devices, Stored(), index);
    if (options == m_Dropdown->options && index == m_Dropdown->value()) return;
    m_Dropdown->options = std::move(options);
    // A notification would run the listener, which writes the preference.
    m_Dropdown->SetValueWithoutNotify(index);
}

}  // namespace KartGame::KartSystems
