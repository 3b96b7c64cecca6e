#pragma once
// Text in the world: a row of glyph quads drawn from a TrueType font, for the
// clef and accidental signs of the staff and for labels on the track. The
// quads lie in the object's local XY plane, facing -Z (towards a camera that
// looks along +Z), centred on the object.
#include <string>

#include "engine/core/Component.h"
#include "engine/graphics/Color.h"

namespace engine {

// Musical symbols as UTF-8, for WorldText::text. FreeSerif carries all of them.
namespace glyphs {
inline constexpr const char* kTrebleClef = "\xF0\x9D\x84\x9E";  // U+1D11E
inline constexpr const char* kBassClef = "\xF0\x9D\x84\xA2";    // U+1D122
inline constexpr const char* kSharp = "\xE2\x99\xAF";           // U+266F
inline constexpr const char* kFlat = "\xE2\x99\xAD";            // U+266D
inline constexpr const char* kNatural = "\xE2\x99\xAE";         // U+266E
}  // namespace glyphs

class WorldText : public Component {
public:
    enum class Font { Serif, Sans };

    // UTF-8. Characters the font lacks are skipped (and logged once).
    std::string text;
    Font font = Font::Serif;
    // Height of one em in world units (the object's scale applies on top).
    float size = 1;
    Color color = Color::Black();
};

}  // namespace engine
