#pragma once
// Rich text of a Text label, parsed into what is drawn: runs of one colour and
// one size, and line breaks. Parsing needs no window, so it is tested on its
// own; the UI renderer only draws the runs. Runs point into the parsed text.
//
// Tags: <color=#rrggbb> or <color=#rrggbbaa> and </color>, <size=n> (pixels,
// 1-399) and </size> change what follows; a closing tag goes back to the
// label's own colour or size. <b>, </b>, <i>, </i> are accepted and drawn
// plain (one face only). Anything else between < and > is text, as is a <
// without a closing >.
#include <string_view>
#include <vector>

#include "engine/graphics/Color.h"

namespace engine::render {

struct TextRun {
    std::string_view text;  // a slice of the parsed text; empty for a line break
    Color color;
    float fontSize = 0;  // pixels
    bool lineBreak = false;
    bool operator==(const TextRun&) const = default;
};

// Replaces `out` with the runs of `text` (its storage is reused: a label drawn
// every frame allocates nothing once it has grown).
void ParseRichText(std::string_view text, Color baseColor, float baseFontSize, std::vector<TextRun>& out);
std::vector<TextRun> ParseRichText(std::string_view text, Color baseColor, float baseFontSize);

// "#rrggbb" or "#rrggbbaa" as a colour; false (and `out` untouched) for anything else.
bool ParseHexColor(std::string_view text, Color& out);

}  // namespace engine::render
