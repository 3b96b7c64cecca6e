#pragma once
// The track manager's upload of one whole-number score to the web board.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/platform/ServicesSettings.h"

namespace KartGame::Track {

// A routine for `owner` to start (owner.StartRoutine(...)). `board` is the
// owner's own webURL/privateCode/publicCode; when they are not all set, those
// of services.json serve. Logs "Upload Successful" and "Coroutine success."
// or "Error uploading: " + the error (which names the host, never the code).
engine::Routine UploadNewHighscore(engine::Component& owner, engine::WebBoardSettings board, std::string username,
                                   int score);

}  // namespace KartGame::Track
