#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/math/Math.h"
#include "tests/engine/math/Expect.h"

using namespace engine::math;
using math_test::ExpectVec;
using math_test::Str;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();
// 2^-149, the smallest positive float, written out rather than taken from <limits>.
const float kTiniest = std::ldexp(1.0f, -149);

TEST(Scalars, SmallestFloatIsTheSmallestSubnormal) {
    EXPECT_EQ(kSmallestFloat, kTiniest);
    EXPECT_GT(kSmallestFloat, 0.0f);
    EXPECT_EQ(kSmallestFloat / 2, 0.0f);  // nothing positive lies below it
    EXPECT_LT(kSmallestFloat, std::numeric_limits<float>::min());
}

TEST(Scalars, MoveTowards) {
    struct Case {
        float current, target, maxDelta, expected;
    } cases[] = {
        {0, 10, 3, 3},        // a step of maxDelta
        {0, 10, 10, 10},      // exactly within reach: the target
        {0, 10, 25, 10},      // never overshoots
        {5, -5, 2, 3},        // downwards
        {2, 1, 0.5f, 1.5f},   //
        {1, 1, 0, 1},         // already there, no step allowed
        {4, 6, 0, 4},         // no step allowed
        {0, 10, -2, -2},      // a negative step moves away
        // |1 - 1e8| rounds to 1e8 in float: within reach, so exactly the target
        // (a step of 1e8 from 1e8 would land on 0).
        {1e8f, 1, 1e8f, 1},
        // Already there with a negative step: |0| <= -1 is false and Sign(0) = +1,
        // so -3 + (-1) * (+1) = -4.
        {-3, -3, -1, -4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " -> " << c.target << " by " << c.maxDelta);
        EXPECT_FLOAT_EQ(MoveTowards(c.current, c.target, c.maxDelta), c.expected);
    }
}

TEST(Scalars, SignIsPlusOneFromZeroUp) {
    struct Case {
        float x, expected;
    } cases[] = {{2.5f, 1}, {0.0f, 1}, {-0.0f, 1}, {kTiniest, 1}, {-kTiniest, -1}, {-1e-30f, -1},
                 {-3, -1},  {kInf, 1}, {-kInf, -1}, {kNaN, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(Sign(c.x), c.expected);
    }
}

TEST(Scalars, ClampTestsTheLowerBoundFirst) {
    struct Case {
        float x, lo, hi, expected;
    } cases[] = {
        {5, 0, 10, 5}, {-1, 0, 10, 0}, {11, 0, 10, 10}, {0, 0, 10, 0}, {10, 0, 10, 10}, {-2, -2, -2, -2},
        // Crossed bounds: below lo gives lo, anything else gives hi.
        {5, 10, 0, 10}, {20, 10, 0, 0}, {-5, 10, 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " in [" << c.lo << ", " << c.hi << "]");
        EXPECT_EQ(Clamp(c.x, c.lo, c.hi), c.expected);
    }
}

TEST(Scalars, IsZeroOnlyBelowEightTiniestFloats) {
    struct Case {
        float x;
        bool expected;
    } cases[] = {
        {0.0f, true},
        {-0.0f, true},
        {kTiniest, true},
        {7 * kTiniest, true},
        {-7 * kTiniest, true},
        {8 * kTiniest, false},
        {-8 * kTiniest, false},
        {1e-40f, false},  // still subnormal, but far above the threshold
        {std::numeric_limits<float>::min(), false},
        {1e-30f, false},
        {kNaN, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(IsZero(c.x), c.expected);
    }
}

TEST(Scalars, ApproximatelyWithinAMillionthOfTheLargerMagnitude) {
    struct Case {
        float a, b;
        bool expected;
    } cases[] = {
        {1, 1, true},
        {1, 1.0000001f, true},    // one float step: 1.2e-7 apart
        {1, 1.0000005f, true},    // 4.8e-7 < 1e-6
        {1, 1.000002f, false},    // 2e-6 apart
        {-1, -1.0000005f, true},  //
        {-1, 1, false},
        {1e6f, 1e6f + 0.5f, true},   // the allowance grows with the magnitude: 1
        {1e6f, 1e6f + 2.0f, false},  //
        {1e-3f, 1.0000005e-3f, true},
        {1e-3f, 1.000002e-3f, false},
        // Tiny numbers: the floor of 8 tiniest floats takes over.
        {0, 0, true},
        {0, -0.0f, true},
        {0, 7 * kTiniest, true},
        {0, 8 * kTiniest, false},
        {1e-40f, 2e-40f, false},  // relative 1e-46 and floor 1.1e-44 are both below 1e-40
        {0, 1e-30f, false},
        // "No time" is +infinity: never approximately equal to a time, nor to itself.
        {kInf, -1, false},
        {kInf, kInf, false},
        {kNaN, kNaN, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " ~ " << c.b);
        EXPECT_EQ(Approximately(c.a, c.b), c.expected);
        EXPECT_EQ(Approximately(c.b, c.a), c.expected) << "symmetric";
    }
}

TEST(Vectors, NormalizeGivesZeroAtOrBelowOneHundredThousandth) {
    struct Case {
        glm::vec3 v, expected;
    } cases[] = {
        {{3, 4, 0}, {0.6f, 0.8f, 0}},
        {{-2, 0, 0}, {-1, 0, 0}},
        {{0, 0, 0}, {0, 0, 0}},
        {{6e-6f * 1.01f, 8e-6f * 1.01f, 0}, {0.6f, 0.8f, 0}},  // |v| = 1.01e-5
        {{6e-6f * 0.99f, 8e-6f * 0.99f, 0}, {0, 0, 0}},        // |v| = 0.99e-5
        {{1e-5f, 0, 0}, {0, 0, 0}},                            // exactly at the threshold: zero
        {{1.1e-5f, 0, 0}, {1, 0, 0}},
        // |v|^2 = 2e40 does not fit in a float; the direction must survive anyway.
        {{1e20f, 1e20f, 0}, {0.70710678f, 0.70710678f, 0}},
        {{3e38f, 0, -3e38f}, {0.70710678f, 0, -0.70710678f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Str(c.v));
        glm::vec3 n = Normalize(c.v);
        ExpectVec(n, c.expected, 1e-6f);
        if (c.expected != glm::vec3(0)) {
            EXPECT_NEAR(glm::length(n), 1.0f, 1e-6f);
        }
    }
}

TEST(Vectors, MoveTowardsStepsAlongTheStraightLine) {
    struct Case {
        glm::vec3 current, target;
        float maxDelta;
        glm::vec3 expected;
    } cases[] = {
        {{0, 0, 0}, {3, 4, 0}, 1, {0.6f, 0.8f, 0}},
        {{1, 1, 1}, {1, 1, 11}, 2.5f, {1, 1, 3.5f}},
        {{0, 0, 0}, {3, 4, 0}, 5, {3, 4, 0}},   // exactly within reach
        {{0, 0, 0}, {3, 4, 0}, 50, {3, 4, 0}},  // never overshoots
        {{2, 2, 2}, {2, 2, 2}, 0, {2, 2, 2}},   // already there
        {{2, 2, 2}, {2, 2, 2}, -1, {2, 2, 2}},  // already there: no direction to move away along
        {{0, 0, 0}, {0, 0, 4}, -1, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Str(c.current) + " -> " + Str(c.target));
        ExpectVec(MoveTowards(c.current, c.target, c.maxDelta), c.expected);
    }
}

TEST(Vectors, ProjectAndProjectOnPlane) {
    struct Case {
        glm::vec3 v, n, onto, inPlane;
    } cases[] = {
        {{1, 2, 3}, {0, 2, 0}, {0, 2, 0}, {1, 0, 3}},    // the length of n does not matter
        {{1, 2, 3}, {0, -5, 0}, {0, 2, 0}, {1, 0, 3}},   // nor its sign
        {{2, 0, 5}, {1, 1, 0}, {1, 1, 0}, {1, -1, 5}},   // v.n / n.n = 2 / 2
        {{4, 4, 4}, {1, 0, 0}, {4, 0, 0}, {0, 4, 4}},
        {{0, 0, 7}, {1, 0, 0}, {0, 0, 0}, {0, 0, 7}},    // perpendicular
        {{1, 2, 3}, {0, 0, 0}, {0, 0, 0}, {1, 2, 3}},    // no normal: nothing to project onto
        // n.n = 9e-46 lies below the smallest float (1.4e-45): treated as no normal.
        {{3, 1, 1}, {3e-23f, 0, 0}, {0, 0, 0}, {3, 1, 1}},
        // n.n = 2.5e-45 is above it: a real direction, however short, and still exact.
        {{3, 1, 1}, {5e-23f, 0, 0}, {3, 0, 0}, {0, 1, 1}},
        // n.n = 2e40 overflows a float; the projection must not.
        {{3, 1, 1}, {1e20f, 1e20f, 0}, {2, 2, 0}, {1, -1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Str(c.v) + " on " + Str(c.n));
        ExpectVec(Project(c.v, c.n), c.onto);
        ExpectVec(ProjectOnPlane(c.v, c.n), c.inPlane);
    }
}

TEST(Vectors, SignedAngleInDegrees) {
    const glm::vec3 X{1, 0, 0}, Y{0, 1, 0}, Z{0, 0, 1};
    struct Case {
        glm::vec3 a, b, axis;
        float expected;
    } cases[] = {
        {Z, X, Y, 90},            // Z x X = +Y: X lies to the right of Z, seen from above
        {Z, -X, Y, -90},          // to the left
        {Z, X, -Y, -90},          // the axis decides the sign
        {Z, X, {1, 1, 0}, 90},    // only the sign of dot(axis, a x b) counts
        {Z, X, {1, 0, 0}, 90},    // axis perpendicular to a x b: dot 0 is not < 0
        {Z, {1, 0, 1}, Y, 45},
        {{0, 0, 3}, {-5, 0, -5}, Y, -135},
        {X, 2.0f * X, Y, 0},
        {Z, -Z, Y, 180},          // opposite: a x b = 0, never negated
        {{0, 0, 0}, X, Y, 0},     // no direction
        {X, {0, 0, 0}, Y, 0},
        // |a||b| = 9e-16 < 1e-15: treated as no direction.
        {{3e-8f, 0, 0}, {0, 0, 3e-8f}, Y, 0},
        // |a||b| = 1.02e-15: a real angle. X x Z = -Y, so negative about +Y.
        {{3.2e-8f, 0, 0}, {0, 0, 3.2e-8f}, Y, -90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Str(c.a) + " to " + Str(c.b) + " about " + Str(c.axis));
        EXPECT_NEAR(SignedAngle(c.a, c.b, c.axis), c.expected, 1e-4f);
        EXPECT_NEAR(Angle(c.a, c.b), std::fabs(c.expected), 1e-4f);
    }
}

TEST(Vectors, AngleOfAVectorWithItselfIsZeroNotNaN) {
    // The normalised dot product of a vector with itself can round to just above
    // 1; without the clamp its arc cosine is NaN.
    const glm::vec3 vectors[] = {{0.1f, 0.2f, 0.3f},    {1.0f / 3, 2.0f / 3, 0.7f}, {0.57735f, 0.57735f, 0.57735f},
                                 {1e10f, 3e9f, -7e9f},  {-0.3f, 0.3f, 0.3f},        {123.456f, -0.001f, 9.87f}};
    for (const glm::vec3& v : vectors) {
        SCOPED_TRACE(Str(v));
        float a = Angle(v, v);
        EXPECT_FALSE(std::isnan(a));
        EXPECT_NEAR(a, 0.0f, 1e-3f);
        EXPECT_NEAR(Angle(v, -v), 180.0f, 1e-3f);
    }
}

}  // namespace
