#pragma once
// The settings' list of capture devices, by name. Sits on the dropdown's
// object: option 0 is the default device, then every device the microphone
// lists now, refreshed every few seconds of real time, so one plugged in
// while the settings are open appears. The choice is kept by name (the
// preference "microphoneName"), never by index, since the list changes with
// what is plugged in; a chosen device that is gone stays listed, marked, so
// the choice is neither lost nor silently changed (the voice then records
// from the default one, and says so once).
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace engine {
class Dropdown;
}

namespace KartGame::KartSystems {

class MicrophoneChoice : public engine::Component {
public:
    static constexpr const char* kDefaultOption = "Default microphone";
    static constexpr const char* kMissingSuffix = " (not connected)";
    // Real seconds between two looks at the devices.
    static constexpr double kRefreshSeconds = 2.0;

    // The options for these devices with `chosen` (a name, or empty for the
    // default) kept, and the index of the chosen one.
    static std::vector<std::string> OptionsFor(const std::vector<std::string>& devices, const std::string& chosen,
                                               int& chosenIndex);

protected:
    void Awake() override;
    void Update() override;

private:
    void Refresh();
    std::string Stored() const;

    engine::Dropdown* m_Dropdown = nullptr;
    std::vector<std::string> m_Devices;  // the names behind options 1 ..
    double m_NextRefresh = 0;
    engine::ScopedConnection m_Listener;
};

}  // namespace KartGame::KartSystems
