#pragma once
// Glyphs of one TrueType font rasterised by FreeType into a GL texture on
// first use, for world-space text. One channel of coverage per texel.
#include <cstdint>
#include <memory>
#include <glm/glm.hpp>
#include <string>
#include <unordered_map>

#include "engine/core/Result.h"

namespace engine::render {

class FontAtlas {
public:
    struct Glyph {
        glm::vec2 uvMin, uvMax;  // in the atlas texture
        glm::vec2 size;          // pixels
        glm::vec2 bearing;       // pixels from the pen to the glyph's top-left, +y up
        float advance = 0;       // pixels
        bool present = false;    // false: the font has no such character
    };

    // `pixelsPerEm`: raster size. 64 keeps clefs crisp at staff size; much lower
    // blurs them, much higher fills the atlas sooner.
    static Result<std::unique_ptr<FontAtlas>> Load(const std::string& path, int pixelsPerEm = 64);
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    // Rasterises the glyph the first time it is asked for. A glyph that does
    // not fit in the atlas any more comes back not present.
    const Glyph& Get(char32_t codepoint);
    bool Has(char32_t codepoint) const;
    int pixelsPerEm() const { return m_PixelsPerEm; }
    unsigned texture() const { return m_Texture; }
    const std::string& path() const { return m_Path; }

private:
    FontAtlas() = default;
    struct Impl;
    Impl* m_Impl = nullptr;
    std::string m_Path;
    int m_PixelsPerEm = 64;
    unsigned m_Texture = 0;
    int m_PenX = 1, m_PenY = 1, m_RowHeight = 0;
    std::unordered_map<char32_t, Glyph> m_Glyphs;
};

// Decodes one UTF-8 character at `i` and moves past it; a broken sequence gives U+FFFD.
char32_t NextCodepoint(const std::string& text, std::size_t& i);

}  // namespace engine::render
