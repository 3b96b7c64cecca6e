#pragma once
// What "readable" means for the texts the game drew in one frame: each one
// wholly on the screen, none cut by its box or its camera's view, none over
// another, none under another control. `judgedWhole` texts (from the front) are held to the first two
// rules; all of them to the third.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/render/DrawnText.h"

namespace testing_support {

inline std::string Describe(const engine::render::DrawnText& t) {
    std::ostringstream s;
    s << '"' << t.text << "\" at " << t.rect.x << "," << t.rect.y << " " << t.rect.z << "x" << t.rect.w;
    return s.str();
}

// `controls`: the boxes of the controls drawn; no other component's text may lie under one.
inline void ExpectTextsReadable(const std::vector<engine::render::DrawnText>& texts, glm::ivec2 size,
                                std::size_t judgedWhole,
                                const std::vector<engine::render::DrawnControl>& controls = {}) {
    constexpr float kSlack = 1;
    for (std::size_t i = 0; i < texts.size() && i < judgedWhole; ++i) {
        const engine::render::DrawnText& t = texts[i];
        EXPECT_FALSE(t.cut) << Describe(t) << " is cut off";
        EXPECT_TRUE(t.rect.x >= -kSlack && t.rect.y >= -kSlack && t.rect.x + t.rect.z <= size.x + kSlack &&
                    t.rect.y + t.rect.w <= size.y + kSlack)
            << Describe(t) << " runs off the screen";
    }
    for (std::size_t i = 0; i < texts.size(); ++i)
        for (std::size_t j = i + 1; j < texts.size(); ++j)
            EXPECT_FALSE(engine::render::Overlap(texts[i].rect, texts[j].rect))
                << Describe(texts[i]) << " lies over " << Describe(texts[j]);
    for (const engine::render::DrawnText& t : texts)
        for (const engine::render::DrawnControl& c : controls)
            EXPECT_TRUE(c.owner == t.owner || !engine::render::Overlap(t.rect, c.rect))
                << Describe(t) << " lies under a control at " << c.rect.x << "," << c.rect.y << " " << c.rect.z << "x"
                << c.rect.w;
}

}  // namespace testing_support
