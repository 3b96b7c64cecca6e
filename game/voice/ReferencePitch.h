#pragma once
// The player's reference pitch of A as typed into the settings field (and
// kept in the preferences as typed): a whole number of hertz, with spaces
// around it and a leading + allowed. The voice component and the singer both
// read the text by this rule, so the singer sings at the reference the game
// listens at.
#include <optional>
#include <string>

namespace KartGame::KartSystems {

// The reference, Hz; nothing when the text is not a whole number, or one so
// low that the offset from 440 Hz would not fit in an int.
std::optional<int> ReadReferencePitch(const std::string& text);

}  // namespace KartGame::KartSystems
