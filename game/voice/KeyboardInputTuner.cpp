// The tuner of KeyboardInput: grades a matched pitch against the note's tuner
// values and shows the grade (log line, colour, marker).
#include <glm/vec3.hpp>

#include "engine/core/Log.h"
#include "engine/graphics/MeshRenderer.h"
#include "game/voice/KeyboardInput.h"

namespace KartGame::KartSystems {

const KeyboardInput::TunerBand KeyboardInput::kInTune{"Note is in tune!", {0, 1, 0, 1}, 0.25f};
const KeyboardInput::TunerBand KeyboardInput::kSlightlyFlat{"Note is slightly flat! ", {1, 0.9215686f, 0.0156863f, 1}, 0.83f};
const KeyboardInput::TunerBand KeyboardInput::kSlightlySharp{"Note is slightly sharp! ", {1, 0.9215686f, 0.0156863f, 1}, -0.31f};
const KeyboardInput::TunerBand KeyboardInput::kVeryFlat{"Note is very flat! ", {1, 0, 0, 1}, 1.22f};
const KeyboardInput::TunerBand KeyboardInput::kVerySharp{"Note is very sharp! ", {1, 0, 0, 1}, -0.71f};

void KeyboardInput::GradePitch(int rounded) {
    const int d = rounded - tuningnumber;
    // A pitch just above 440 Hz was halved by the folding; give A its octave back.
    const int x = (intunevalue == 440 && d >= 220 && d <= 227) ? 2 * d : d;
    GradeAtReference(x);
}

void KeyboardInput::GradeAtReference(int x) {
    const int c = intunevalue;
    const TunerBand* band = nullptr;
    if (x >= c - 3 && x <= c + 3)
        band = &kInTune;
    else if (x >= c - 7 && x < c - 3)
        band = &kSlightlyFlat;
    else if (x > c + 3 && x <= c + 7)
        band = &kSlightlySharp;
    else if (x >= minimumvalue && x < c - 7)
        band = &kVeryFlat;
    else if (x > c + 7 && x <= maximumvalue)
        band = &kVerySharp;
    if (!band) return;
    engine::Log::Info(band->logLine);
    if (rend) rend->material.SetColor("_Color", band->color);
    if (cylinderindicator) {
        engine::Transform& t = cylinderindicator->transform();
        const glm::vec3 p = t.localPosition();
        t.SetLocalPosition({band->markerX, p.y, p.z});
    }
}

}  // namespace KartGame::KartSystems
