#pragma once
// How the score board writes numbers and remote names.
#include <string>
#include <string_view>

namespace KartGame::Track {

// A float in its general text form with 7 significant digits ("%.7G"): 120 ->
// "120", 10000000 -> "1E+07", 12345678 -> "1.234568E+07". The decimal
// separator is `decimalPoint`; the digits stay ASCII.
std::string GeneralText(float value, char decimalPoint);
// The same with the user's decimal separator (UserDecimalSeparator of
// TimeFormat.h; the global C locale is never changed, JSON and URLs depend on it).
std::string GeneralText(float value);

// A name that came from the network, safe to put in a log line: control
// characters (a line feed could forge a log line, an escape could reach the
// terminal) become \xNN.
std::string EscapeForLog(std::string_view remote);

}  // namespace KartGame::Track
