#pragma once
// The line that tells the player there is no microphone, for a scene that
// linked none into the voice component: the player must still see it.
#include "engine/core/Scene.h"
#include "engine/ui/Controls.h"

namespace KartGame::KartSystems {

// A new object "microphonestatus" with a canvas above the race's own (sort
// order 100) and a yellow line of text at the top centre of the screen.
engine::Text& MakeMicrophoneStatusLine(engine::Scene& scene);

}  // namespace KartGame::KartSystems
