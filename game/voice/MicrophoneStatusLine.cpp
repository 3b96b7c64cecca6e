/*
 * Builds a canvas object in the given scene with one text line on it, and returns that text still
 * without words, for the caller to fill.
 */
#include "game/voice/MicrophoneStatusLine.h"

namespace KartGame::KartSystems {

engine::Text& MakeMicrophoneStatusLine(engine::Scene& scene) {
    auto& object = scene.CreateObject("microphonestatus");
    object.AddComponent<engine::Canvas>().sortOrder = 100;
    auto& line = object.AddComponent<engine::Text>();
    line.layout.anchor = {0.5f, 0.0f};
    line.layout.position = {0.0f, 40.0f};
    line.layout.size = {900.0f, 40.0f};
    line.color = engine::Color{1.0f, 0.85f, 0.2f, 1.0f};
    return line;
}

}  // namespace KartGame::KartSystems
