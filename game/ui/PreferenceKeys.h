#pragma once
// Every key the game keeps in the preference store, with its type and the
// default a reader gets when the key is absent. This is the one place where a
// key's text is written: every reader and writer names the constant.
//
// A fresh install has no keys and reads: reference pitch 440, a custom period
// of 3 s, no custom notes, the tuner hidden, no display name (the name picker
// shows), 0 finished races, every dropdown at index 0.
#include <array>
#include <string_view>

// An int.
struct IntPreference {
    std::string_view key;
    int defaultValue;
};
// A string, stored as typed: a text that is not a number reaches its field
// unchanged, and the component that parses the field deals with it.
struct StringPreference {
    std::string_view key;
    std::string_view defaultValue;
};
// A yes/no stored as the int 1 or 0; reads true only when the stored int is exactly 1.
struct FlagPreference {
    std::string_view key;
    bool defaultValue;
};
// A yes/no stored as the string "true" or "false"; only the text "false" reads as no,
// as the settings menu compares against "false".
struct TextFlagPreference {
    std::string_view key;
    bool defaultValue;
};

namespace PreferenceKeys {

// Reference pitch of A in hertz, as typed in the tuning field.
inline constexpr StringPreference tuningvalue{"tuningvalue", "440"};
// Period of the custom drill in seconds, as typed.
inline constexpr StringPreference newnotefrequency{"newnotefrequency", "3"};

// The custom drill's notes, one toggle each.
inline constexpr FlagPreference notec{"notec", false};
inline constexpr FlagPreference notecsharp{"notecsharp", false};
inline constexpr FlagPreference noted{"noted", false};
inline constexpr FlagPreference notedsharp{"notedsharp", false};
inline constexpr FlagPreference notee{"notee", false};
inline constexpr FlagPreference notef{"notef", false};
inline constexpr FlagPreference notefsharp{"notefsharp", false};
inline constexpr FlagPreference noteg{"noteg", false};
inline constexpr FlagPreference notegsharp{"notegsharp", false};
inline constexpr FlagPreference notea{"notea", false};
inline constexpr FlagPreference noteasharp{"noteasharp", false};
inline constexpr FlagPreference noteb{"noteb", false};

// The tuner panel is shown during the race.
inline constexpr FlagPreference tunerenabled{"tunerenabled", false};
// The player's display name, and whether one has been chosen (the name picker shows until then).
inline constexpr StringPreference displayname{"displayname", "Error Collecting Name"};
inline constexpr TextFlagPreference hasdisplayname{"hasdisplayname", false};
// Races the player has finished on this device: one per race, whatever the number of laps.
inline constexpr IntPreference LapsCompleted{"LapsCompleted", 0};

// Selected index of the dropdown carrying SaveDropdownValue, ...2, ...3, ...4.
inline constexpr IntPreference optionvalue{"optionvalue", 0};
inline constexpr IntPreference optionvaluetwo{"optionvaluetwo", 0};
inline constexpr IntPreference optionvaluethree{"optionvaluethree", 0};
inline constexpr IntPreference optionvaluefour{"optionvaluefour", 0};

// The twelve note keys from C up to B, in chromatic order.
inline constexpr std::array<FlagPreference, 12> notes = {
    notec, notecsharp, noted, notedsharp, notee, notef, notefsharp, noteg, notegsharp, notea, noteasharp, noteb};

// The whole table, for whoever needs to list it (documentation, tests).
enum class PreferenceType { Int, String, Flag, TextFlag };
struct Entry {
    std::string_view key;
    PreferenceType type;
};
inline constexpr std::array<Entry, 22> all = {{
    {tuningvalue.key, PreferenceType::String},
    {newnotefrequency.key, PreferenceType::String},
    {notec.key, PreferenceType::Flag},
    {notecsharp.key, PreferenceType::Flag},
    {noted.key, PreferenceType::Flag},
    {notedsharp.key, PreferenceType::Flag},
    {notee.key, PreferenceType::Flag},
    {notef.key, PreferenceType::Flag},
    {notefsharp.key, PreferenceType::Flag},
    {noteg.key, PreferenceType::Flag},
    {notegsharp.key, PreferenceType::Flag},
    {notea.key, PreferenceType::Flag},
    {noteasharp.key, PreferenceType::Flag},
    {noteb.key, PreferenceType::Flag},
    {tunerenabled.key, PreferenceType::Flag},
    {displayname.key, PreferenceType::String},
    {hasdisplayname.key, PreferenceType::TextFlag},
    {LapsCompleted.key, PreferenceType::Int},
    {optionvalue.key, PreferenceType::Int},
    {optionvaluetwo.key, PreferenceType::Int},
    {optionvaluethree.key, PreferenceType::Int},
    {optionvaluefour.key, PreferenceType::Int},
}};

}  // namespace PreferenceKeys
