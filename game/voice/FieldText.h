#pragma once
// How the voice component reads what the player typed into the custom
// drill's period field: surrounding blanks are ignored, a leading '+' is
// allowed, and anything else that is not the whole number is rejected rather
// than half read. The reference pitch has its own reader (ReferencePitch.h).
#include <string>

namespace KartGame::KartSystems {

// The text without its leading and trailing blanks (spaces, tabs, line ends).
std::string Trimmed(const std::string& text);
// A decimal number of seconds as people type it: "2.5", and "2,5" where the
// comma is the decimal mark. False for anything else, and for inf and nan.
bool ParsePeriod(const std::string& text, float& out);

}  // namespace KartGame::KartSystems
