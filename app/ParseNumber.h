#pragma once
// Command-line numbers: the whole text must be the number, nothing before or after it.
#include <charconv>
#include <string>

namespace app {

template <class T>
bool ParseNumber(const std::string& text, T& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace app
