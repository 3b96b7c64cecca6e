/*
 * Checks percent-encoding of a URL path segment against a table, decoding each result back to its
 * input, then checks the decoder alone on malformed and mixed-case escapes.
 */
#include <gtest/gtest.h>

#include "engine/platform/UrlEncoding.h"

namespace {

TEST(PercentEncodeSegment, KeepsOnlyUnreservedCharacters) {
    const std::pair<std::string, std::string> cases[] = {
        {"ann", "ann"},
        {"A-z_0~9", "A-z_0~9"},
        {"a b", "a%20b"},
        {"a/b", "a%2Fb"},
        {"..", "%2E%2E"},
        {"100%", "100%25"},
        {"x|y", "x%7Cy"},
        {"a+b?c#d&e", "a%2Bb%3Fc%23d%26e"},
        {"Zoë", "Zo%C3%AB"},      // U+00EB in UTF-8: C3 AB
        {"日", "%E6%97%A5"},      // U+65E5: E6 97 A5
        {std::string("a\0b", 3), "a%00b"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(engine::PercentEncodeSegment(in), out) << in;
        EXPECT_EQ(engine::PercentDecode(out), in) << out;
    }
}

TEST(PercentDecode, RefusesAPercentWithoutTwoHexDigits) {
    for (const char* bad : {"%", "%4", "a%G0", "%%", "50%"}) EXPECT_FALSE(engine::PercentDecode(bad)) << bad;
    // Hex digits count in either case, 0x4A being J, and a plus stays a plus instead of becoming a
    // space.
    EXPECT_EQ(engine::PercentDecode("%4a%4A+"), "JJ+");
}

}  // namespace
