#pragma once
// A column of a menu page, filled top down: each control takes the next row,
// so a builder that adds a control (a choice, a line of text) needs no
// coordinates of its own and moves nothing by hand. Rows are in pixels of the
// reference screen (engine::UiLayout scales them), from the screen's centre.
#include "engine/ui/Controls.h"

namespace game {

class MenuColumn {
public:
    // `x`: the column's centre; `top`: the upper edge of its first row.
    MenuColumn(float x, float top, float width, float gap = 10) : m_X(x), m_Y(top), m_Width(width), m_Gap(gap) {}

    // The next row across the whole column.
    engine::UiLayout Next(float height) { return NextPart(0, m_Width, height); }
    // The next row, `width` wide with its left edge `left` from the column's.
    engine::UiLayout NextPart(float left, float width, float height) {
        engine::UiLayout l = Place(left, width, height);
        m_Y += height + m_Gap;
        return l;
    }
    // A row of equal cells side by side: Cell(i) for each, then EndCells().
    engine::UiLayout Cell(int index, int count, float height) {
        const float cell = (m_Width - m_Gap * static_cast<float>(count - 1)) / static_cast<float>(count);
        m_CellHeight = height;
        return Place(static_cast<float>(index) * (cell + m_Gap), cell, height);
    }
    void EndCells() {
        m_Y += m_CellHeight + m_Gap;
        m_CellHeight = 0;
    }
    void Skip(float height) { m_Y += height; }

    float x() const { return m_X; }
    float width() const { return m_Width; }
    // Where the next row would start.
    float y() const { return m_Y; }

private:
    engine::UiLayout Place(float left, float width, float height) const {
        engine::UiLayout l;
        l.anchor = {0.5f, 0.5f};
        l.position = {m_X - m_Width * 0.5f + left + width * 0.5f, m_Y + height * 0.5f};
        l.size = {width, height};
        return l;
    }
    float m_X, m_Y, m_Width, m_Gap;
    float m_CellHeight = 0;
};

}  // namespace game
