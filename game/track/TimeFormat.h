#pragma once
// Times as the read-out shows them: the custom pattern ".##". All integer
// digits without a leading zero, then the decimal separator and at most two
// decimals, rounded half away from zero, without trailing zeros; no separator
// when no decimal remains. The value is first taken to 7 significant digits,
// as a float prints, so 1.005f (stored as 1.00499999) shows "1.01".
//
//   61.2 -> "61.2"   5 -> "5"   0.5 -> ".5"   7.255 -> "7.26"   9.995 -> "10"
//   0 -> ""   0.004 -> ""   0.125 -> ".13"   1234.5 -> "1234.5"
#include <locale>
#include <string>

namespace KartGame::Track {

std::string FormatTime(float seconds, char decimalSeparator);

// The decimal separator of a locale; of the user's locale (LANG, LC_ALL, ...)
// by default, without touching the program's global locale.
char DecimalSeparatorOf(const std::locale& locale);
char UserDecimalSeparator();

}  // namespace KartGame::Track
