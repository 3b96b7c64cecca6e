/*
 * Draws plots into an RGBA picture held in memory, with the origin at the top left and y growing
 * downwards. The shapes and the text all end in one of two pixel writers: Blend mixes a colour
 * into what is there, Set replaces it. Both drop pixels outside the picture, so callers may draw
 * past the edges. Text also needs the font face opened by the constructor. Take hands the finished
 * picture over and comes last.
 */
#pragma once
// A picture drawn in memory for the command line's plots (`analyze --plot`,
// `stats --plot`): rectangles, lines, and text through FreeType. No window,
// no display.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/render/FontAtlas.h"
#include "engine/render/Image.h"

namespace app {

inline constexpr const char* kPlotFont = "/usr/share/fonts/truetype/freefont/FreeSans.ttf";

// A picture to draw on: rectangles, lines, and text through FreeType.
class PlotCanvas {
public:
    using Pixel = engine::render::Image::Pixel;

    // Starts opaque white, every byte 255. When the font cannot be opened the face stays null:
    // shapes still draw and Text does nothing.
    PlotCanvas(int width, int height) {
        m_Image.width = width;
        m_Image.height = height;
        m_Image.rgba.assign(static_cast<std::size_t>(width) * height * 4, 255);
        if (FT_Init_FreeType(&m_Library) == 0 && FT_New_Face(m_Library, kPlotFont, 0, &m_Face) != 0) m_Face = nullptr;
    }
    // The face goes first because it belongs to the library, which frees its remaining faces when
    // it is closed.
    ~PlotCanvas() {
        if (m_Face) FT_Done_Face(m_Face);
        if (m_Library) FT_Done_FreeType(m_Library);
    }
    // A copy would hold the same FreeType handles and release them a second time.
    PlotCanvas(const PlotCanvas&) = delete;
    PlotCanvas& operator=(const PlotCanvas&) = delete;

    // Moves the pixels out, so nothing may be drawn on the canvas afterwards.
    engine::render::Image Take() { return std::move(m_Image); }

    // Coverage times the colour's alpha is the share of the new colour: opaque black at coverage
    // 0.5 over white gives 255 - 127.5, rounded to 128. The picture's own alpha byte is left as it
    // is.
    void Blend(int x, int y, Pixel c, float coverage = 1.0f) {
        if (x < 0 || y < 0 || x >= m_Image.width || y >= m_Image.height || coverage <= 0.0f) return;
        std::uint8_t* p = &m_Image.rgba[(static_cast<std::size_t>(y) * m_Image.width + x) * 4];
        const float a = std::min(coverage, 1.0f) * (c.a / 255.0f);
        p[0] = static_cast<std::uint8_t>(std::lround(p[0] + (c.r - p[0]) * a));
        p[1] = static_cast<std::uint8_t>(std::lround(p[1] + (c.g - p[1]) * a));
        p[2] = static_cast<std::uint8_t>(std::lround(p[2] + (c.b - p[2]) * a));
    }
    // x1 and y1 are excluded. Clamping the loops first keeps a huge rectangle from costing more
    // than the picture's size.
    void Fill(int x0, int y0, int x1, int y1, Pixel c) {
        for (int y = std::max(y0, 0); y < std::min(y1, m_Image.height); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, m_Image.width); ++x) Blend(x, y, c);
    }
    void HorizontalLine(int x0, int x1, float y, Pixel c) { Fill(x0, static_cast<int>(std::lround(y)), x1, static_cast<int>(std::lround(y)) + 1, c); }
    // A line `width` pixels thick, drawn as overlapping square dots.
    void Line(float x0, float y0, float x1, float y1, Pixel c, int width) {
        const float length = std::hypot(x1 - x0, y1 - y0);
        // Two steps per pixel of length leave no gaps: a length of 3 takes 6 steps, 7 dots. The
        // minimum of 1 keeps a zero-length line from dividing by zero.
        const int steps = std::max(1, static_cast<int>(std::ceil(length * 2)));
        for (int i = 0; i <= steps; ++i) {
            const float t = static_cast<float>(i) / steps;
            Dot(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, c, width);
        }
    }
    // A width of 3 at x = 10 covers 9 to 11; an even width of 4 covers 8 to 11, one pixel more to
    // the left and top.
    void Dot(float x, float y, Pixel c, int width) {
        const int cx = static_cast<int>(std::lround(x)) - width / 2;
        const int cy = static_cast<int>(std::lround(y)) - width / 2;
        for (int dy = 0; dy < width; ++dy)
            for (int dx = 0; dx < width; ++dx) Set(cx + dx, cy + dy, c);
    }
    // Overwrites and ignores c.a, so the overlapping dots of a line do not build up colour where
    // they meet.
    void Set(int x, int y, Pixel c) {
        if (x < 0 || y < 0 || x >= m_Image.width || y >= m_Image.height) return;
        std::uint8_t* p = &m_Image.rgba[(static_cast<std::size_t>(y) * m_Image.width + x) * 4];
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
    }

    // Text with its baseline at y; align 0 left, 0.5 centre, 1 right. Width in pixels.
    float Text(const std::string& text, float x, float y, int pixels, Pixel c, float align = 0.0f) {
        if (!m_Face) return 0.0f;
        // The size must be set before Measure, which reads advances at the face's current size.
        FT_Set_Pixel_Sizes(m_Face, 0, static_cast<FT_UInt>(pixels));
        const float width = Measure(text);
        float pen = x - align * width;
        for (std::size_t i = 0; i < text.size();) {
            const char32_t code = engine::render::NextCodepoint(text, i);
            // NextCodepoint has already moved i on, so skipping a character that fails to load
            // cannot loop forever.
            if (FT_Load_Char(m_Face, code, FT_LOAD_RENDER) != 0) continue;
            const FT_GlyphSlot g = m_Face->glyph;
            const int left = static_cast<int>(std::lround(pen)) + g->bitmap_left;
            const int top = static_cast<int>(std::lround(y)) - g->bitmap_top;
            for (unsigned row = 0; row < g->bitmap.rows; ++row)
                for (unsigned col = 0; col < g->bitmap.width; ++col)
                    Blend(left + static_cast<int>(col), top + static_cast<int>(row), c,
                          g->bitmap.buffer[row * static_cast<unsigned>(g->bitmap.pitch) + col] / 255.0f);
            // Advances are in 1/64 pixel: 640 moves the pen by 10. The pen keeps its fractions and
            // is rounded per glyph, so rounding errors do not add up.
            pen += static_cast<float>(g->advance.x) / 64.0f;
        }
        return width;
    }

private:
    // Sums the advances that Text will use, skipping the same unloadable characters. It overwrites
    // the face's glyph slot, so it has to run before Text's drawing loop, not within it.
    float Measure(const std::string& text) {
        float width = 0;
        for (std::size_t i = 0; i < text.size();) {
            const char32_t code = engine::render::NextCodepoint(text, i);
            if (FT_Load_Char(m_Face, code, FT_LOAD_DEFAULT) == 0) width += static_cast<float>(m_Face->glyph->advance.x) / 64.0f;
        }
        return width;
    }

    engine::render::Image m_Image;
    FT_Library m_Library = nullptr;
    FT_Face m_Face = nullptr;
};

}  // namespace app
