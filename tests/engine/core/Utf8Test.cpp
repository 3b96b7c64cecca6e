/*
 * Checks the UTF-8 helpers against fixed tables: each text goes through the whole-text check and a
 * decoding walk, while two lists of code points probe the edges of the control ranges from inside
 * and outside.
 */
#include "engine/core/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each row is a whole text: whether it is well-formed, and the code points a
// decoder walking it byte by byte reads (0 standing for a refused byte).
TEST(Utf8, WellFormedTextsDecodeAndMalformedBytesAreTakenOneAtATime) {
    struct Case {
        const char* what;
        std::string text;
        bool wellFormed;
        std::u32string decoded;
    };
    const Case cases[] = {
        {"ascii", "ab", true, U"ab"},
        {"two bytes, e acute", "\xC3\xA9", true, U"\u00E9"},
        {"three bytes, euro", "\xE2\x82\xAC", true, U"\u20AC"},
        {"four bytes, G clef", "\xF0\x9D\x84\x9E", true, U"\U0001D11E"},
        {"overlong slash", "\xC0\xAF", false, {0, 0}},
        {"overlong three-byte", "\xE0\x80\xAF", false, {0, 0, 0}},
        {"surrogate", "\xED\xA0\x80", false, {0, 0, 0}},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false, {0, 0, 0, 0}},
        {"cut short at the end", "a\xE2\x82", false, {U'a', 0, 0}},
        {"stray continuation", "\x80z", false, {0, U'z'}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::IsWellFormedUtf8(c.text), c.wellFormed) << c.what;
        std::u32string decoded;
        // The step comes from the decoder, so a reported length of 0 would never end the loop. For
        // "a\xE2\x82" the walk reads 'a' at index 0, then refuses indexes 1 and 2 separately,
        // giving {'a', 0, 0}.
        for (std::size_t i = 0; i < c.text.size();) {
            const engine::CodePoint cp = engine::DecodeUtf8At(c.text, i);
            decoded += cp.wellFormed ? cp.value : 0;
            i += cp.length;
        }
        EXPECT_EQ(decoded, c.decoded) << c.what;
    }
}

TEST(Utf8, ControlsAreC0DelC1TheSeparatorsAndTheBidiControlsButNotTheirNeighbours) {
    for (char32_t cp : {0x00u, 0x1Bu, 0x1Fu, 0x7Fu, 0x85u, 0x9Bu, 0x9Fu, 0x2028u, 0x2029u, 0x202Au, 0x202Eu,
                        0x2066u, 0x2069u})
        EXPECT_TRUE(engine::IsControlCharacter(cp)) << std::hex << static_cast<unsigned>(cp);
    // Values just outside the ranges: 0x2027 and 0x202F border 0x2028 to 0x202E, 0x2065 and 0x206A
    // border 0x2066 to 0x2069, and 0xA0 follows 0x9F.
    for (char32_t cp : {0x20u, 0x7Eu, 0xA0u, 0xE9u, 0x2027u, 0x202Fu, 0x2065u, 0x206Au, 0x1D11Eu})
        EXPECT_FALSE(engine::IsControlCharacter(cp)) << std::hex << static_cast<unsigned>(cp);
}

}  // namespace
