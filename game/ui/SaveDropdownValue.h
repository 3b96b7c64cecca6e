#pragma once
// Keeps one dropdown's choice across restarts. Sits on the dropdown's own
// object and knows only its key; the scene decides which dropdown (level,
// clef, transposition, laps) each variant persists. The four variants are one
// behaviour and differ only in the key.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/Controls.h"
#include "game/ui/PreferenceKeys.h"

class SaveDropdownValue : public engine::Component {
public:
    SaveDropdownValue() : SaveDropdownValue(PreferenceKeys::optionvalue) {}
    explicit SaveDropdownValue(const IntPreference& key) : m_Key(key) {}

    const IntPreference& key() const { return m_Key; }

protected:
    // Listens to the dropdown: each change is written under the key and saved.
    void Awake() override;
    // Restores the stored index. The listener is already there, so a restored
    // value that differs from the scene's is written straight back (the same value).
    void Start() override;

private:
    IntPreference m_Key;
    engine::Dropdown* m_Dropdown = nullptr;
    engine::ScopedConnection m_Listener;
};

class SaveDropdownValue2 : public SaveDropdownValue {
public:
    SaveDropdownValue2() : SaveDropdownValue(PreferenceKeys::optionvaluetwo) {}
};
class SaveDropdownValue3 : public SaveDropdownValue {
public:
    SaveDropdownValue3() : SaveDropdownValue(PreferenceKeys::optionvaluethree) {}
};
class SaveDropdownValue4 : public SaveDropdownValue {
public:
    SaveDropdownValue4() : SaveDropdownValue(PreferenceKeys::optionvaluefour) {}
};
