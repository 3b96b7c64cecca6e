/*
 * Ties one dropdown to an integer preference: Awake subscribes a listener that stores changes,
 * then Start loads the stored index into the control. Without a dropdown, Awake logs a warning and
 * Start does nothing.
 */
#include "game/ui/SaveDropdownValue.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/ui/Preferences.h"

void SaveDropdownValue::Awake() {
    m_Dropdown = GetComponent<engine::Dropdown>();
    if (!m_Dropdown) {
        engine::Log::Warning("SaveDropdownValue on \"" + gameObject().name() + "\": no dropdown on this object, \"" +
                             std::string(m_Key.key) + "\" is not kept");
        return;
    }
    m_Listener = m_Dropdown->onValueChanged.AddListener(
        [this](int) { Preferences::Of(*this).Set(m_Key, m_Dropdown->value()); });
}

void SaveDropdownValue::Start() {
    if (!m_Dropdown) return;
    m_Dropdown->SetValue(Preferences::Of(*this).Get(m_Key));
}
