// The reference pitch text is read by one rule, by the voice component and the
// singer alike; the rule is what the settings field has always taken.
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

#include "game/voice/ReferencePitch.h"

namespace {

using KartGame::KartSystems::ReadReferencePitch;

TEST(ReferencePitch, AWholeNumberWithSpacesOrAPlusIsTakenAnythingElseIsNot) {
    const struct {
        std::string text;
        std::optional<int> hz;
    } cases[] = {
        {"440", 440},    {"442", 442},    {" 442", 442},   {"442 ", 442},  {"\t443\n", 443}, {"+438", 438},
        {"0", 0},        {"-12", -12},    {"", {}},        {"   ", {}},    {"440.5", {}},    {"x", {}},
        {"44 0", {}},    {"++440", {}},   {"+", {}},       {"0x1B8", {}}, {"99999999999", {}},
        {std::to_string(INT_MIN + 440), INT_MIN + 440},   {std::to_string(INT_MIN + 439), {}},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadReferencePitch(c.text), c.hz) << '"' << c.text << '"';
}

}  // namespace
