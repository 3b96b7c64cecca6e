#pragma once
// The game's view of the preference store: reads and writes by the typed keys
// of PreferenceKeys.h, so no component handles key texts or the 1/0 coding of
// flags itself. Every write is saved at once, so a crash or a killed app never
// loses a choice the player has made; a save that fails is logged by the store
// and the value stays in memory for the next save.
#include <string>

#include "engine/core/Component.h"
#include "engine/platform/PreferenceStore.h"
#include "game/ui/PreferenceKeys.h"

class Preferences {
public:
    explicit Preferences(engine::PreferenceStore& store) : m_Store(&store) {}
    // The engine's store, for a component.
    static Preferences Of(const engine::Component& component) { return Preferences(engine::PreferencesOf(component)); }

    int Get(const IntPreference& p) const { return m_Store->GetInt(p.key, p.defaultValue); }
    std::string Get(const StringPreference& p) const { return m_Store->GetString(p.key, p.defaultValue); }
    bool Get(const FlagPreference& p) const;
    bool Get(const TextFlagPreference& p) const;

    void Set(const IntPreference& p, int value);
    void Set(const StringPreference& p, std::string value);
    void Set(const FlagPreference& p, bool value);
    void Set(const TextFlagPreference& p, bool value);

    // Reads, adds one and writes back (a finished race). Stops at the largest int
    // instead of wrapping round to a negative count. Returns the new value.
    int Increment(const IntPreference& p);

    engine::PreferenceStore& store() const { return *m_Store; }

private:
    engine::PreferenceStore* m_Store;
};
