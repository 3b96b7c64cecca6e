// The drive rule on its own, as a later note input will call it: plain
// matches in, drive values out.
#include <gtest/gtest.h>

#include "game/voice/DriveRule.h"

namespace {

using KartGame::KartSystems::DriveFor;
using KartGame::KartSystems::NoteMatch;

TEST(DriveRuleTest, MatchesGiveTheVoicesDriveValues) {
    struct Case {
        const char* what;
        NoteMatch match;
        bool steeringLevel, reverseHeld;
        float acceleration, steering;
        bool steers;
    };
    const Case cases[] = {
        {"nothing", {}, false, false, 0.0f, 0.0f, false},
        {"reverse", {}, false, true, -1.0f, 0.0f, false},
        {"forward beats reverse", {true, false, false}, false, true, 1.0f, 0.0f, false},
        // Off the steering level the steering sets count for nothing.
        {"left off the steering level", {false, true, false}, false, false, 0.0f, 0.0f, false},
        {"forward, steering level", {true, false, false}, true, false, 1.0f, 0.0f, true},
        {"reverse, steering level", {}, true, true, -1.0f, 0.0f, true},
        {"left", {false, true, false}, true, true, 0.5f, -0.75f, true},
        {"right", {false, false, true}, true, false, 0.5f, 0.75f, true},
        // A note in two sets: a steering note wins over forward, left over right.
        {"forward and left", {true, true, false}, true, false, 0.5f, -0.75f, true},
        {"left and right", {false, true, true}, true, false, 0.5f, -0.75f, true},
    };
    for (const Case& c : cases) {
        const auto d = DriveFor(c.match, c.steeringLevel, c.reverseHeld);
        EXPECT_EQ(d.acceleration, c.acceleration) << c.what;
        EXPECT_EQ(d.steers, c.steers) << c.what;
        if (c.steers) {
            EXPECT_EQ(d.steering, c.steering) << c.what;
        }
    }
}

}  // namespace
