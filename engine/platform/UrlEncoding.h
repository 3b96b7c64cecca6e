#pragma once
// Percent-encoding of one path segment of a URL. Only the unreserved
// characters A-Z a-z 0-9 - _ ~ stay as they are; every other byte of the UTF-8
// text becomes %XX (upper-case hex), so "/" and "." cannot change the path a
// segment lands in and any name survives the round trip.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

std::string PercentEncodeSegment(std::string_view utf8);
// The bytes a segment stands for; nullopt for a "%" not followed by two hex
// digits. "+" stays a plus sign (it means a space only in query strings).
std::optional<std::string> PercentDecode(std::string_view text);

}  // namespace engine
