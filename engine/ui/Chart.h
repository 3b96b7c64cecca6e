#pragma once
// A chart as a UI control: bars (one value each, with a label under it) or a
// line through points, over a value axis from 0 to `top` with a grid line at
// every `gridStep`. The renderer draws it with the UI, in the control's
// rectangle; the values are plain data, so tests read what a player would see.
#include <string>
#include <vector>

#include "engine/graphics/Color.h"
#include "engine/ui/Controls.h"

namespace engine {

class Chart : public UiControl {
public:
    enum class Kind { Bars, Line };
    struct Point {
        float value = 0;      // in the axis's unit; clamped to 0..top when drawn
        std::string label;    // under the bar (or the point), may be empty
        Color color = Color::White();
    };
    Kind kind = Kind::Bars;
    std::vector<Point> points;
    float top = 1;           // the axis's end, in its unit
    float gridStep = 1;      // a grid line and a tick label every this much
    std::string unit = "s";  // after each tick label
    float fontSize = 16;
    Color ink{0.92f, 0.92f, 0.95f, 1};
    std::string emptyText = "nothing yet";  // shown when there are no points
};

}  // namespace engine
