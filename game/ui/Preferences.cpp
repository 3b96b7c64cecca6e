/*
 * Maps typed preference keys onto the store's integer and string calls. One kind of flag is kept
 * as 1 or 0, the other as the text "true" or "false". Each setter writes its value before asking
 * the store to save, and ignores the save's result.
 */
#include "game/ui/Preferences.h"

#include <limits>

namespace {
constexpr std::string_view kTrueText = "true";
constexpr std::string_view kFalseText = "false";
}  // namespace

bool Preferences::Get(const FlagPreference& p) const {
    // Anything but exactly 1 is off: a hand-edited 2 or -1 does not switch a note on.
    return m_Store->GetInt(p.key, p.defaultValue ? 1 : 0) == 1;
}

bool Preferences::Get(const TextFlagPreference& p) const {
    // Any text except exactly "false" reads as on, so "False" or an empty string gives true.
    return m_Store->GetString(p.key, p.defaultValue ? kTrueText : kFalseText) != kFalseText;
}

void Preferences::Set(const IntPreference& p, int value) {
    m_Store->SetInt(p.key, value);
    (void)m_Store->Save();
}

void Preferences::Set(const StringPreference& p, std::string value) {
    m_Store->SetString(p.key, std::move(value));
    (void)m_Store->Save();
}

void Preferences::Set(const FlagPreference& p, bool value) {
    m_Store->SetInt(p.key, value ? 1 : 0);
    (void)m_Store->Save();
}

void Preferences::Set(const TextFlagPreference& p, bool value) {
    m_Store->SetString(p.key, std::string(value ? kTrueText : kFalseText));
    (void)m_Store->Save();
}

int Preferences::Increment(const IntPreference& p) {
    int value = Get(p);
    // At the maximum the unchanged value is still written and saved.
    if (value < std::numeric_limits<int>::max()) ++value;
    Set(p, value);
    return value;
}
