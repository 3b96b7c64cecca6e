/*
 * Turns marked-up label text into styled runs in a single left-to-right scan. The scan carries the
 * current colour and size; each recognised tag first flushes the text before it in the old style,
 * then changes that style. No characters are copied, so the string behind the input must outlive
 * the runs.
 */
#include "engine/render/RichText.h"

#include <charconv>

namespace engine::render {
namespace {

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool ParseFontSize(std::string_view text, float& out) {
    int px = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), px);
    // The number must fill the whole value: "20" passes, while "20px", an empty value and an
    // overflowing number are refused.
    if (ec != std::errc() || end != text.data() + text.size() || px <= 0 || px >= 400) return false;
    out = static_cast<float>(px);
    return true;
}

// Text in one style; each line break in it becomes a break run.
void AddText(std::string_view text, const Color& color, float fontSize, std::vector<TextRun>& out) {
    while (!text.empty()) {
        // Breaks are kept one by one: "a\n\nb" gives a, break, break, b, and no empty text run
        // between them.
        const std::size_t nl = text.find('\n');
        const std::string_view piece = text.substr(0, nl);
        if (!piece.empty()) out.push_back({piece, color, fontSize, false});
        if (nl == std::string_view::npos) break;
        out.push_back({{}, color, fontSize, true});
        text.remove_prefix(nl + 1);
    }
}

}  // namespace

bool ParseHexColor(std::string_view s, Color& out) {
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    int v[4] = {0, 0, 0, 255};
    // Seven characters give three passes, so alpha keeps its 255; nine give four. "#ff8000"
    // becomes 255, 128, 0, 255.
    for (std::size_t i = 0; i < (s.size() - 1) / 2; ++i) {
        const int hi = Hex(s[1 + 2 * i]), lo = Hex(s[2 + 2 * i]);
        if (hi < 0 || lo < 0) return false;
        v[i] = hi * 16 + lo;
    }
    out = Color{v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
    return true;
}

void ParseRichText(std::string_view s, Color baseColor, float baseFontSize, std::vector<TextRun>& out) {
    out.clear();
    Color color = baseColor;
    float size = baseFontSize;
    std::size_t runStart = 0;  // text not yet added starts here
    std::size_t i = 0;
    while (i < s.size()) {
        if (s[i] != '<') {
            ++i;
            continue;
        }
        const std::size_t close = s.find('>', i);
        if (close == std::string_view::npos) break;  // the rest is text
        const std::string_view tag = s.substr(i + 1, close - i - 1);
        Color nextColor = color;
        float nextSize = size;
        bool known = true;
        if (tag == "b" || tag == "/b" || tag == "i" || tag == "/i") {
        } else if (tag.starts_with("color=")) {
            known = ParseHexColor(tag.substr(6), nextColor);
        } else if (tag == "/color") {
            // Nothing is stacked: closing an inner colour returns to the base, not to the outer
            // colour.
            nextColor = baseColor;
        } else if (tag.starts_with("size=")) {
            known = ParseFontSize(tag.substr(5), nextSize);
        } else if (tag == "/size") {
            nextSize = baseFontSize;
        } else {
            known = false;
        }
        // Stepping one character, not past the '>', lets a real tag inside be found: in "a < b
        // <size=20>" the second '<' still counts.
        if (!known) {  // drawn as it stands
            ++i;
            continue;
        }
        AddText(s.substr(runStart, i - runStart), color, size, out);
        color = nextColor;
        size = nextSize;
        runStart = i = close + 1;
    }
    AddText(s.substr(runStart), color, size, out);
}

std::vector<TextRun> ParseRichText(std::string_view text, Color baseColor, float baseFontSize) {
    std::vector<TextRun> runs;
    ParseRichText(text, baseColor, baseFontSize, runs);
    return runs;
}

}  // namespace engine::render
