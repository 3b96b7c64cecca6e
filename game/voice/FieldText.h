#pragma once
// How the voice component reads what the player typed into its text fields
// (the custom drill's period, the reference pitch): surrounding blanks are
// ignored, a leading '+' is allowed, and anything else that is not the whole
// number is rejected rather than half read.
#include <string>

namespace KartGame::KartSystems {

// The text without its leading and trailing blanks (spaces, tabs, line ends).
std::string Trimmed(const std::string& text);
// A decimal number of seconds as people type it: "2.5", and "2,5" where the
// comma is the decimal mark. False for anything else, and for inf and nan.
bool ParsePeriod(const std::string& text, float& out);
// A whole number in int's range: "442", " +442 ", "-3". False for anything else.
bool ParseWholeNumber(const std::string& text, int& out);

}  // namespace KartGame::KartSystems
