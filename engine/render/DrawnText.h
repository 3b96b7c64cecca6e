#pragma once
// Where a frame drew a piece of text, so that tests (and a player's bug
// report) can tell a label cut at the screen's edge or lying over another
// from one that reads, without guessing from pixels.
#include <glm/glm.hpp>
#include <string_view>

namespace engine::render {

struct DrawnText {
    // The text as drawn; it points into the component's own string, so it
    // holds until that text changes or the component goes.
    std::string_view text;
    // The ink's bounds in window pixels from the top left: x, y, width, height.
    glm::vec4 rect{0};
    // Part of the text fell outside the area it was drawn in (its camera's
    // view for world text, its control's box for UI text) and was not shown.
    bool cut = false;
    // Which component drew it (a WorldText or a UiControl).
    const void* owner = nullptr;
};

// The box of a control a player works (a button, a toggle, a dropdown, a
// text field) as drawn this frame: a text under it is hidden by it.
struct DrawnControl {
    glm::vec4 rect{0};  // window pixels from the top left: x, y, width, height
    const void* owner = nullptr;
};

// True when the two rectangles share some area (touching edges do not count).
inline bool Overlap(const glm::vec4& a, const glm::vec4& b) {
    return a.x < b.x + b.z && b.x < a.x + a.z && a.y < b.y + b.w && b.y < a.y + a.w;
}

}  // namespace engine::render
