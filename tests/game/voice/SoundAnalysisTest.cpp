#include "game/voice/SoundAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace KartGame::KartSystems;

namespace {

struct FoldCase {
    float pitch;
    float folded;
};

TEST(FoldPitch, FoldsOnceTowardsTheReferenceOctave) {
    const FoldCase cases[] = {
        {0, 0},         {440, 440},    {220, 220},     {110, 440},    {110.5f, 221}, {880, 220},
        {879.5f, 439.75f}, {50, 200},  {2000, 500},    {523.25f, 261.625f}, {130.81f, 261.62f},
        {65.41f, 261.64f}, {1046.5f, 261.625f}, {-3, -12}, {219.99f, 439.98f}, {440.01f, 220.005f},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(FoldPitch(c.pitch), c.folded) << c.pitch;
}

TEST(RoundHalfToEven, HalvesGoToTheEvenNeighbour) {
    EXPECT_EQ(RoundHalfToEven(260.5f), 260);
    EXPECT_EQ(RoundHalfToEven(261.5f), 262);
    EXPECT_EQ(RoundHalfToEven(261.49f), 261);
    EXPECT_EQ(RoundHalfToEven(261.51f), 262);
    EXPECT_EQ(RoundHalfToEven(0.0f), 0);
    EXPECT_EQ(RoundHalfToEven(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(RoundHalfToEven(std::numeric_limits<float>::infinity()), 0);
}

}  // namespace
