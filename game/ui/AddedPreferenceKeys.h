#pragma once
// Keys of our own, beside the 22 of PreferenceKeys.h: settings this game adds
// to the ones it shares with the stored-preference format. Same types, same
// rules (every write saved at once).
#include <array>

#include "game/ui/PreferenceKeys.h"

namespace AddedPreferenceKeys {

// How the voice is heard: the index of the listening dropdown, 0 "classic"
// (the strongest spectrum peak and the catalogue's accepted sets), 1 "precise"
// (the fundamental, within 50 cents of the note in any octave).
inline constexpr IntPreference listening{"listening", 0};

inline constexpr std::array<PreferenceKeys::Entry, 1> all = {{
    {listening.key, PreferenceKeys::PreferenceType::Int},
}};

}  // namespace AddedPreferenceKeys
