#include "game/track/TimeFormat.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace KartGame::Track {
namespace {

constexpr int kSignificantDigits = 7;
constexpr int kDecimals = 2;

// Adds one unit in the last place of a string of decimal digits.
void Increment(std::string& digits) {
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    digits.insert(digits.begin(), '1');
}

}  // namespace

std::string FormatTime(float seconds, char decimalSeparator) {
    if (std::isnan(seconds)) return "NaN";
    if (std::isinf(seconds)) return seconds > 0 ? "Infinity" : "-Infinity";

    // d.dddddde±x: exactly 7 significant digits, locale-free.
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(seconds), std::chars_format::scientific,
                                   kSignificantDigits - 1);
    if (ec != std::errc()) return {};
    std::string text(buf, end);
    const auto e = text.find('e');
    std::string digits = text.substr(0, 1) + text.substr(2, e - 2);
    const int exponent = std::atoi(text.c_str() + e + 1);

    // Split into integer and fraction digits at the decimal point.
    const int before = exponent + 1;  // digits before the point
    std::string whole, fraction;
    if (before <= 0) {
        fraction = std::string(-before, '0') + digits;
    } else if (before >= kSignificantDigits) {
        whole = digits + std::string(before - kSignificantDigits, '0');
    } else {
        whole = digits.substr(0, before);
        fraction = digits.substr(before);
    }

    // Round half away from zero at the second decimal (the sign is set aside).
    fraction.resize(std::max<std::size_t>(fraction.size(), kDecimals + 1), '0');
    const bool up = fraction[kDecimals] >= '5';
    std::string number = whole + fraction.substr(0, kDecimals);
    if (up) Increment(number);
    whole = number.substr(0, number.size() - kDecimals);
    fraction = number.substr(number.size() - kDecimals);

    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    const auto firstDigit = whole.find_first_not_of('0');
    whole = firstDigit == std::string::npos ? std::string() : whole.substr(firstDigit);
    if (whole.empty() && fraction.empty()) return {};

    std::string out = seconds < 0 ? "-" : "";
    out += whole;
    if (!fraction.empty()) {
        out += decimalSeparator;
        out += fraction;
    }
    return out;
}

char DecimalSeparatorOf(const std::locale& locale) {
    return std::use_facet<std::numpunct<char>>(locale).decimal_point();
}

char UserDecimalSeparator() {
    // Read once: the environment does not change while the game runs, and the
    // board's numbers ask for it at every score.
    static const char separator = [] {
        try {
            return DecimalSeparatorOf(std::locale(""));
        } catch (const std::runtime_error&) {
            return '.';  // a LANG naming a locale that is not installed
        }
    }();
    return separator;
}

}  // namespace KartGame::Track
