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
// The track raced: its file's base name under assets/tracks/ ("meadow"), or its name in any case.
inline constexpr StringPreference track{"track", "meadow"};
// Whether the best lap's ghost races along (1) or not (0).
inline constexpr FlagPreference ghost{"ghost", true};

// Where the notes come from: 0 the microphone, 1 a MIDI keyboard, 2 the computer keyboard as a piano.
inline constexpr IntPreference noteInput{"noteInput", 0};
// 1: a played note must be in the written octave; 0 (any octave) otherwise.
inline constexpr IntPreference exactOctave{"exactOctave", 0};
// The capture device chosen by its name; empty for the default device.
inline constexpr StringPreference microphoneName{"microphoneName", ""};

inline constexpr std::array<PreferenceKeys::Entry, 6> all = {{
    {listening.key, PreferenceKeys::PreferenceType::Int},
    {track.key, PreferenceKeys::PreferenceType::String},
    {ghost.key, PreferenceKeys::PreferenceType::Flag},
    {noteInput.key, PreferenceKeys::PreferenceType::Int},
    {exactOctave.key, PreferenceKeys::PreferenceType::Int},
    {microphoneName.key, PreferenceKeys::PreferenceType::String},
}};

}  // namespace AddedPreferenceKeys
