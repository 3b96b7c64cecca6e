/*
 * Rasterises a font's characters on demand, packs them into one GL texture, and decodes the UTF-8
 * text that names them. Load opens the face and creates an empty texture; Get then fills it row by
 * row, keeping a pen position and a cache between calls. Load, Get and the destructor issue GL
 * calls, so they need the context current.
 */
#include "engine/render/FontAtlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <vector>

#include "engine/render/Gl.h"

namespace engine::render {
namespace {
constexpr int kAtlasSize = 1024;  // texels; room for a few hundred glyphs at 64 px
}

struct FontAtlas::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

Result<std::unique_ptr<FontAtlas>> FontAtlas::Load(const std::string& path, int pixelsPerEm) {
    std::unique_ptr<FontAtlas> atlas(new FontAtlas());
    atlas->m_Impl = new Impl();
    atlas->m_Path = path;
    atlas->m_PixelsPerEm = pixelsPerEm;
    // An early return destroys the half-built atlas; the destructor tests each handle, so it copes
    // with whatever was not reached yet.
    if (FT_Init_FreeType(&atlas->m_Impl->library) != 0) return Error{"FreeType could not start"};
    if (FT_New_Face(atlas->m_Impl->library, path.c_str(), 0, &atlas->m_Impl->face) != 0)
        return Error{"could not read the font " + path};
    FT_Set_Pixel_Sizes(atlas->m_Impl->face, 0, static_cast<FT_UInt>(pixelsPerEm));

    glGenTextures(1, &atlas->m_Texture);
    glBindTexture(GL_TEXTURE_2D, atlas->m_Texture);
    std::vector<std::uint8_t> clear(static_cast<std::size_t>(kAtlasSize) * kAtlasSize, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasSize, kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE, clear.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return atlas;
}

FontAtlas::~FontAtlas() {
    if (m_Texture) glDeleteTextures(1, &m_Texture);
    if (m_Impl) {
        // The face goes first: closing the library frees its faces too, and the handle would then
        // dangle.
        if (m_Impl->face) FT_Done_Face(m_Impl->face);
        if (m_Impl->library) FT_Done_FreeType(m_Impl->library);
        delete m_Impl;
    }
}

bool FontAtlas::Has(char32_t codepoint) const { return FT_Get_Char_Index(m_Impl->face, codepoint) != 0; }

const FontAtlas::Glyph& FontAtlas::Get(char32_t codepoint) {
    // The entry is made before the work, so a failed glyph is cached as not present and is not
    // tried again.
    auto [it, inserted] = m_Glyphs.try_emplace(codepoint);
    Glyph& g = it->second;
    if (!inserted) return g;
    FT_Face face = m_Impl->face;
    FT_UInt index = FT_Get_Char_Index(face, codepoint);
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0) return g;
    const FT_Bitmap& bm = face->glyph->bitmap;
    const int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
    // Glyphs stand in rows with one texel between neighbours; one that would cross the right edge
    // starts a new row below the tallest of this one.
    if (m_PenX + w + 1 > kAtlasSize) {
        m_PenX = 1;
        m_PenY += m_RowHeight + 1;
        m_RowHeight = 0;
    }
    if (m_PenY + h + 1 > kAtlasSize) return g;  // full: the glyph stays missing
    if (w > 0 && h > 0) {
        glBindTexture(GL_TEXTURE_2D, m_Texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // FreeType's rows may be padded. The row length is put back to 0 because it would skew
        // later uploads.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, bm.pitch);
        glTexSubImage2D(GL_TEXTURE_2D, 0, m_PenX, m_PenY, w, h, GL_RED, GL_UNSIGNED_BYTE, bm.buffer);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
    const float s = 1.0f / kAtlasSize;
    g.uvMin = {static_cast<float>(m_PenX) * s, static_cast<float>(m_PenY) * s};
    g.uvMax = {static_cast<float>(m_PenX + w) * s, static_cast<float>(m_PenY + h) * s};
    g.size = {static_cast<float>(w), static_cast<float>(h)};
    g.bearing = {static_cast<float>(face->glyph->bitmap_left), static_cast<float>(face->glyph->bitmap_top)};
    // FreeType counts advances in 1/64 pixel: 2048 is 32 pixels.
    g.advance = static_cast<float>(face->glyph->advance.x) / 64.0f;
    g.present = true;
    m_PenX += w + 1;
    m_RowHeight = std::max(m_RowHeight, h);
    return g;
}

char32_t NextCodepoint(const std::string& text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char c = byte(i);
    int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    // A stray continuation byte, or a sequence cut off by the end of the text, consumes one byte,
    // so a caller's loop still moves on.
    if (extra < 0 || i + extra >= text.size() + (extra == 0 ? 1 : 0)) {
        ++i;
        return 0xFFFD;
    }
    // Keeps the lead byte's payload bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
    char32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
    for (int k = 1; k <= extra; ++k) {
        unsigned char cc = byte(i + k);
        if ((cc & 0xC0) != 0x80) {
            // Stops on the offending byte, which may start the next character.
            i += k;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += extra + 1;
    return cp;
}

}  // namespace engine::render
