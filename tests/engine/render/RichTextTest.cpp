// Rich text parsed into runs, without a window.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/RichText.h"

namespace {

using engine::Color;
using engine::render::ParseRichText;
using engine::render::TextRun;

// Checks how marked-up text is split into runs by comparing the parser's whole result with a list
// built by Piece and Break. The base colour and size are both the style handed to the parser and
// the helpers' defaults, so a run written without a style is expected in the base style.
const Color kBase{1, 1, 1, 1};
constexpr float kSize = 18;
const Color kRed{1, 0, 0, 1};

TextRun Piece(std::string_view text, Color color = kBase, float size = kSize) { return {text, color, size, false}; }
// A line break is a run of its own with no text, and it carries the colour and size in force where
// it stands.
TextRun Break(Color color = kBase, float size = kSize) { return {{}, color, size, true}; }

TEST(RichTextTest, TagsChangeTheStyleOfWhatFollowsAndClosingTagsGoBack) {
    struct Case {
        const char* what;
        const char* text;
        std::vector<TextRun> runs;
    };
    // Colour and size go back independently: in the nested case </size> restores 18 while the red
    // stays open. Tags yield no run but do split the text, so "b" and "i" stay separate despite
    // their equal style. Alpha 80 is hexadecimal, 128 of 255.
    const Case cases[] = {
        {"plain", "Lap 1", {Piece("Lap 1")}},
        {"colour and back", "a<color=#ff0000>b</color>c", {Piece("a"), Piece("b", kRed), Piece("c")}},
        {"colour with alpha", "<color=#00ff0080>x", {Piece("x", Color{0, 1, 0, 128 / 255.0f})}},
        {"size and back", "<size=36>big</size>small", {Piece("big", kBase, 36), Piece("small")}},
        {"both, nested", "<size=30><color=#ff0000>r</size>s", {Piece("r", kRed, 30), Piece("s", kRed)}},
        {"bold and italic are plain", "<b>b</b><i>i</i>", {Piece("b"), Piece("i")}},
        {"line breaks keep the style", "<color=#ff0000>a\nb", {Piece("a", kRed), Break(kRed), Piece("b", kRed)}},
        {"a blank line", "a\n\nb", {Piece("a"), Break(), Break(), Piece("b")}},
        {"empty text", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ParseRichText(c.text, kBase, kSize), c.runs);
    }
}

// What is not a tag we know is drawn as it stands.
TEST(RichTextTest, UnknownOrMalformedTagsAreText) {
    const char* texts[] = {"<u>x</u>", "<color=red>x", "<color=#ff00>x", "<color=#gg0000>x",
                           "<size=0>x", "<size=400>x", "<size=12px>x", "a < b", "1 <2> 3 <"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        // The whole string must come back as one run in the base style, brackets included, so a
        // rejected tag neither splits the text nor changes its look.
        EXPECT_EQ(ParseRichText(text, kBase, kSize), std::vector<TextRun>{Piece(text)});
    }
}

TEST(RichTextTest, ReusedStorageIsReplacedNotAppended) {
    std::vector<TextRun> runs;
    ParseRichText("a<color=#ff0000>b", kBase, kSize, runs);
    // The first call leaves two runs and an unclosed red; neither may show in the second result.
    ParseRichText("c", kBase, kSize, runs);
    EXPECT_EQ(runs, std::vector<TextRun>{Piece("c")});
}

}  // namespace
