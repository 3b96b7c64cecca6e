#pragma once
// Numbers read from text (the command line, a typed field): the whole text
// must be the number, nothing before or after it.
#include <charconv>
#include <optional>
#include <string>

namespace engine {

template <class T>
bool ParseNumber(const std::string& text, T& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// The number the whole text is, when it lies from lo to hi; nothing otherwise
// (NaN lies nowhere, so it is never taken).
template <class T>
std::optional<T> ParseInRange(const std::string& text, T lo, T hi) {
    T value{};
    if (!ParseNumber(text, value) || !(value >= lo) || !(value <= hi)) return std::nullopt;
    return value;
}

}  // namespace engine
