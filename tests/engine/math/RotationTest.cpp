#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Math.h"
#include "tests/engine/math/Expect.h"

using namespace engine::math;
using math_test::ExpectQuat;
using math_test::ExpectSameTurn;
using math_test::ExpectVec;
using math_test::Rad;
using math_test::Str;
using math_test::Turn;

namespace {

const glm::vec3 X{1, 0, 0}, Y{0, 1, 0}, Z{0, 0, 1};

// A matrix written row by row (glm's constructor takes columns).
glm::mat3 Rows(const glm::vec3& r0, const glm::vec3& r1, const glm::vec3& r2) {
    return glm::transpose(glm::mat3(r0, r1, r2));
}
// The textbook rotation matrices, angles in degrees.
glm::mat3 RotX(double deg) {
    auto c = static_cast<float>(std::cos(Rad(deg))), s = static_cast<float>(std::sin(Rad(deg)));
    return Rows({1, 0, 0}, {0, c, -s}, {0, s, c});
}
glm::mat3 RotY(double deg) {
    auto c = static_cast<float>(std::cos(Rad(deg))), s = static_cast<float>(std::sin(Rad(deg)));
    return Rows({c, 0, s}, {0, 1, 0}, {-s, 0, c});
}
glm::mat3 RotZ(double deg) {
    auto c = static_cast<float>(std::cos(Rad(deg))), s = static_cast<float>(std::sin(Rad(deg)));
    return Rows({c, -s, 0}, {s, c, 0}, {0, 0, 1});
}

void ExpectMatrix(const glm::mat3& actual, const glm::mat3& expected) {
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) EXPECT_NEAR(actual[c][r], expected[c][r], 1e-5f) << "row " << r << " col " << c;
}

// ---- the frame ----

TEST(Rotations, GlmQuaternionsFollowTheWorldFrame) {
    // (w, x, y, z) = (cos 45, 0, sin 45, 0): a quarter turn about +Y, built by hand.
    const float h = std::sqrt(0.5f);
    glm::quat quarterYaw(h, 0, h, 0);
    ExpectVec(quarterYaw * Z, X);  // +Z turns towards +X: to the right
    ExpectVec(quarterYaw * X, -Z);
    ExpectVec(glm::quat(h, h, 0, 0) * Y, Z);   // about +X: +Y towards +Z, so the nose (+Z) goes down
    ExpectVec(glm::quat(h, h, 0, 0) * Z, -Y);
    ExpectVec(glm::quat(h, 0, 0, h) * X, Y);   // about +Z: +X towards +Y
    // (a * b) * v turns v by b first: pitch +Y onto +Z, then yaw +Z onto +X.
    ExpectVec((quarterYaw * glm::quat(h, h, 0, 0)) * Y, X);
    ExpectVec((glm::quat(h, h, 0, 0) * quarterYaw) * Y, Z);
}

TEST(Rotations, YawAndAngleAxisFromTheHalfAngle) {
    struct Case {
        float degrees;
    } cases[] = {{0}, {90}, {-90}, {30}, {180}, {270}, {720}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        ExpectQuat(Yaw(c.degrees), Turn(c.degrees, Y));
        ExpectQuat(AngleAxis(c.degrees, {0, 0, 2}), Turn(c.degrees, Z));  // the axis is normalised
        ExpectVec(Yaw(c.degrees) * Z, {std::sin(Rad(c.degrees)), 0, std::cos(Rad(c.degrees))});
    }
    ExpectQuat(AngleAxis(45, {0, 0, 0}), Identity());
}

TEST(Rotations, EqualWhenTheirDotProductExceedsTheThreshold) {
    // dot(I, Yaw(a)) = cos(a / 2): 0.12 degrees gives 1 - 5.5e-7 (equal),
    // 0.2 degrees gives 1 - 1.5e-6 (not equal).
    struct Case {
        glm::quat a, b;
        bool expected;
    } cases[] = {
        {Identity(), Identity(), true},
        {Yaw(30), Yaw(30), true},
        {Identity(), Yaw(0.12f), true},
        {Identity(), Yaw(0.2f), false},
        {Identity(), Yaw(-0.2f), false},
        {Yaw(30), Yaw(30.12f), true},
        {Identity(), -Identity(), false},  // the same turn, but the dot product is -1
        {Yaw(30), -Yaw(30), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Str(c.a) + " == " + Str(c.b));
        EXPECT_EQ(RotationsEqual(c.a, c.b), c.expected);
    }
}

TEST(Rotations, AngleBetweenRotationsTakesTheShorterArc) {
    struct Case {
        glm::quat a, b;
        float expected;
    } cases[] = {
        {Identity(), Yaw(30), 30},  {Identity(), -Yaw(30), 30}, {Yaw(170), Yaw(-170), 20},
        {Yaw(10), Yaw(10), 0},      {Identity(), Yaw(180), 180}, {Turn(90, X), Turn(90, Y), 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Str(c.a) + " to " + Str(c.b));
        EXPECT_NEAR(Angle(c.a, c.b), c.expected, 1e-3f);
    }
}

// ---- from-to and look rotations ----

TEST(Rotations, FromToRotationIsTheShortestTurnOntoB) {
    struct Case {
        glm::vec3 a, b;
        glm::quat expected;  // up to sign
    } cases[] = {
        {Z, X, Turn(90, Y)},
        {X, Z, Turn(-90, Y)},
        {Y, Z, Turn(90, X)},
        {{0, 0, 2}, {3, 0, 3}, Turn(45, Y)},  // lengths do not matter
        {Y, Y, Identity()},
        {{0, 2, 0}, {0, 5, 0}, Identity()},
        // Opposite: half a turn about cross(+X, a), or cross(+Y, a) for a along X.
        {Y, -Y, glm::quat(0, 0, 0, 1)},   // about +Z: a roll that keeps +Z forward
        {Z, -Z, glm::quat(0, 0, -1, 0)},  // cross(X, Z) = -Y
        {X, -X, glm::quat(0, 0, 0, -1)},  // cross(Y, X) = -Z
        // Zero vectors (as Normalize reads them): no turn.
        {{0, 0, 0}, X, Identity()},
        {X, {0, 0, 0}, Identity()},
        {{1e-6f, 0, 0}, Y, Identity()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Str(c.a) + " onto " + Str(c.b));
        glm::quat q = FromToRotation(c.a, c.b);
        ExpectSameTurn(q, c.expected);
        if (Normalize(c.a) != glm::vec3(0) && Normalize(c.b) != glm::vec3(0)) {
            ExpectVec(q * Normalize(c.a), Normalize(c.b));
        }
    }
}

TEST(Rotations, FromToRotationOfGeneralAndNearlyOppositeDirections) {
    struct Case {
        glm::vec3 a, b;
    } cases[] = {
        {{1, 2, 3}, {-2, 0.5f, 1}},
        {{0, 1, 0}, {0.3f, 0.9f, -0.1f}},  // a ground normal under a kart
        {{0, 1, 0}, {1e-3f, -1, 0}},       // nearly upside down
        {{0, 1, 0}, {0, -1, 1e-5f}},
        {{1, 1, 1}, {-1, -1, -0.999f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Str(c.a) + " onto " + Str(c.b));
        glm::quat q = FromToRotation(c.a, c.b);
        EXPECT_NEAR(glm::length(q), 1.0f, 1e-6f);
        ExpectVec(q * Normalize(c.a), Normalize(c.b), 1e-5f);
        // The shortest turn: its angle is the angle between the directions, and
        // its axis is perpendicular to both.
        EXPECT_NEAR(Angle(Identity(), q), Angle(c.a, c.b), 1e-2f);
        glm::vec3 axis(q.x, q.y, q.z);
        EXPECT_NEAR(glm::dot(axis, Normalize(c.a)), 0.0f, 1e-5f);
        EXPECT_NEAR(glm::dot(axis, Normalize(c.b)), 0.0f, 1e-5f);
    }
}

TEST(Rotations, LookRotationFacesForwardAndStaysUpright) {
    struct Case {
        glm::vec3 forward, up;
        glm::quat expected;  // up to sign
    } cases[] = {
        {Z, Y, Identity()},
        {X, Y, Turn(90, Y)},
        {-Z, Y, Turn(180, Y)},
        {{1, 0, 1}, Y, Turn(45, Y)},
        {{-4, 0, 4}, {0, 3, 0}, Turn(-45, Y)},  // lengths do not matter
        {{0, -1, 1}, Y, Turn(45, X)},           // looking down: nose down is positive about +X
        {{0, 1, 1}, Y, Turn(-45, X)},
        {Z, {1, 1, 0}, Turn(-45, Z)},           // up tilted to the right: rolled
        {Z, {0, 1, 1}, Identity()},             // up leaning forward: still upright
        // No forward: no turn.
        {{0, 0, 0}, Y, Identity()},
        // Forward along up, or no up: no upright heading; the shortest turn from +Z.
        {Y, Y, Turn(-90, X)},
        {-Y, Y, Turn(90, X)},
        {X, {0, 0, 0}, Turn(90, Y)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Str(c.forward) + " up " + Str(c.up));
        ExpectSameTurn(LookRotation(c.forward, c.up), c.expected);
    }
}

TEST(Rotations, LookRotationOfGeneralDirections) {
    struct Case {
        glm::vec3 forward, up;
    } cases[] = {{{1, 2, 3}, Y}, {{-5, -1, 0.5f}, Y}, {{0.2f, 0, -1}, {0.1f, 1, 0.2f}}, {{3, 0, 0}, {0, -1, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(Str(c.forward) + " up " + Str(c.up));
        glm::quat q = LookRotation(c.forward, c.up);
        EXPECT_NEAR(glm::length(q), 1.0f, 1e-6f);
        ExpectVec(q * Z, Normalize(c.forward));
        EXPECT_NEAR(glm::dot(q * X, c.up), 0.0f, 1e-5f) << "the right side stays level";
        EXPECT_GT(glm::dot(q * Y, c.up), 0.0f) << "the top stays on up's side";
    }
}

// ---- interpolation ----

TEST(Rotations, NlerpInterpolatesComponentsAndNormalises) {
    // Between I = (1, 0, 0, 0) and Yaw(90) = (c, 0, s, 0), c = s = cos 45, at t the
    // blend is (1 - t + t c, 0, t s, 0): a turn about +Y of 2 atan2(t s, 1 - t + t c),
    // which is not t * 90 except at 0, 1/2 and 1.
    auto expectedDegrees = [](double t) {
        double c = std::cos(Rad(45)), s = std::sin(Rad(45));
        return 2 * std::atan2(t * s, 1 - t + t * c) * 180 / math_test::kPi;
    };
    for (float t : {0.0f, 0.25f, 0.5f, 0.8f, 1.0f}) {
        SCOPED_TRACE(t);
        ExpectQuat(Nlerp(Identity(), Yaw(90), t), Turn(expectedDegrees(t), Y));
    }
    EXPECT_NEAR(expectedDegrees(0.25), 21.6, 0.05);  // the table above really is non-linear
    ExpectQuat(Nlerp(Identity(), Yaw(90), 2.0f), Yaw(90));      // t clamped
    ExpectQuat(Nlerp(Identity(), Yaw(90), -1.0f), Identity());
    // The shorter arc: -Yaw(90) is the same turn, and Yaw(-170) is 20 degrees from Yaw(170).
    ExpectSameTurn(Nlerp(Identity(), -Yaw(90), 0.5f), Yaw(45));
    ExpectSameTurn(Nlerp(Yaw(170), Yaw(-170), 0.5f), Yaw(180));
}

TEST(Rotations, SlerpTurnsAtConstantSpeedAlongTheShorterArc) {
    struct Case {
        glm::quat a, b;
        float t;
        glm::quat expected;  // up to sign
    } cases[] = {
        {Identity(), Yaw(90), 0.25f, Turn(22.5, Y)},
        {Identity(), Yaw(90), 0.8f, Turn(72, Y)},
        {Identity(), Yaw(90), 0, Identity()},
        {Identity(), Yaw(90), 1, Yaw(90)},
        {Identity(), Yaw(90), 1.5f, Yaw(90)},    // clamped
        {Identity(), Yaw(90), -0.5f, Identity()},
        {Yaw(170), Yaw(-170), 0.25f, Turn(175, Y)},
        {Identity(), -Yaw(60), 0.5f, Turn(30, Y)},
        {Turn(90, X), Turn(90, X), 0.3f, Turn(90, X)},      // the same rotation
        {Yaw(10), Yaw(10.00001f), 0.5f, Turn(10.000005, Y)},  // a hair apart
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Str(c.a) + " to " + Str(c.b) + " at " + std::to_string(c.t));
        ExpectSameTurn(Slerp(c.a, c.b, c.t), c.expected);
    }
    ExpectSameTurn(SlerpUnclamped(Identity(), Yaw(90), 1.5f), Turn(135, Y));
    ExpectSameTurn(SlerpUnclamped(Identity(), Yaw(90), -0.5f), Turn(-45, Y));
}

TEST(Rotations, RotateTowardsByAtMostMaxDegrees) {
    struct Case {
        glm::quat from, to;
        float maxDegrees;
        glm::quat expected;  // up to sign
    } cases[] = {
        {Identity(), Yaw(90), 30, Turn(30, Y)},
        {Identity(), Yaw(90), 90, Yaw(90)},
        {Identity(), Yaw(90), 200, Yaw(90)},      // never overshoots
        {Identity(), Yaw(90), 0, Identity()},
        {Identity(), Yaw(90), -30, Turn(-30, Y)},  // a negative step turns away
        {Yaw(170), Yaw(-170), 5, Turn(175, Y)},    // the shorter way round
        {Yaw(10), -Yaw(30), 5, Turn(15, Y)},       // a sign-flipped target is the same target
        {Turn(90, X), Identity(), 45, Turn(45, X)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Str(c.from) + " to " + Str(c.to) + " by " + std::to_string(c.maxDegrees));
        ExpectSameTurn(RotateTowards(c.from, c.to, c.maxDegrees), c.expected);
    }
}

TEST(Rotations, RotateTowardsReturnsTheTargetItselfWhenAlreadyThere) {
    // Equal rotations (dot > 0.999999): the target, not a partial step, even with no step allowed.
    glm::quat near = Yaw(0.1f);
    glm::quat r = RotateTowards(Identity(), near, 0.01f);
    EXPECT_EQ(r, near);
    EXPECT_EQ(RotateTowards(Yaw(25), Yaw(25), 0), Yaw(25));
    // q and -q: not "equal" by the dot product, but the angle between them is 0,
    // so the target comes back as given, sign and all. (Components exact in
    // binary, so that the dot product is exactly -1.)
    const glm::quat q(0.5f, 0.5f, -0.5f, 0.5f);
    EXPECT_EQ(RotateTowards(q, -q, 5), -q);
    EXPECT_EQ(RotateTowards(Identity(), -Identity(), 0), -Identity());
}

// ---- Euler angles ----

TEST(Rotations, FromEulerTurnsAboutZThenXThenY) {
    // Pictures first: roll +X onto +Y, then pitch +Y onto +Z: so +X ends on +Z.
    ExpectVec(FromEuler({90, 0, 90}) * X, Z);
    // Pitch +Z onto -Y, then yaw leaves -Y alone.
    ExpectVec(FromEuler({90, 90, 0}) * Z, -Y);
    // Roll +X onto +Y, then yaw leaves +Y alone.
    ExpectVec(FromEuler({0, 90, 90}) * X, Y);
    // A single axis is a plain turn about it.
    ExpectSameTurn(FromEuler({0, 35, 0}), Yaw(35));
    ExpectSameTurn(FromEuler({-20, 0, 0}), Turn(-20, X));
    ExpectSameTurn(FromEuler({0, 0, 70}), Turn(70, Z));

    const glm::vec3 angles[] = {{10, 20, 30}, {-45, 120, 200}, {89, -179, 3}, {0, 0, 0}, {360, 720, -360}};
    for (const glm::vec3& e : angles) {
        SCOPED_TRACE(Str(e));
        ExpectMatrix(glm::mat3_cast(FromEuler(e)), RotY(e.y) * RotX(e.x) * RotZ(e.z));
    }
}

TEST(Rotations, ToEulerGivesAnglesInZeroTo360) {
    struct Case {
        glm::vec3 in, expected;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{10, 20, 30}, {10, 20, 30}},
        {{80, 359, 181}, {80, 359, 181}},
        {{350, 200, 5}, {350, 200, 5}},
        {{-10, -20, -30}, {350, 340, 330}},
        {{0, 720.5f, 0}, {0, 0.5f, 0}},
        // Past straight down: (x, y, z) is the same turn as (180 - x, y + 180, z + 180).
        {{100, 0, 0}, {80, 180, 180}},
        {{100, 30, 40}, {80, 210, 220}},
        // Straight down or up: Ry(y) Rx(90) Rz(z) = Ry(y - z) Rx(90), and
        // Ry(y) Rx(-90) Rz(z) = Ry(y + z) Rx(-90).
        {{90, 30, 20}, {90, 10, 0}},
        {{-90, 30, 20}, {270, 50, 0}},
        {{90, 0, 0}, {90, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Str(c.in));
        glm::vec3 e = ToEuler(FromEuler(c.in));
        ExpectVec(e, c.expected, 2e-3f);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0.0f);
            EXPECT_LT(e[i], 360.0f);
        }
        ExpectSameTurn(FromEuler(e), FromEuler(c.in));
    }
    // Tiny negative angles must wrap to 0, not to a float-rounded 360.
    glm::vec3 e = ToEuler(FromEuler({-1e-6f, -1e-6f, -1e-6f}));
    for (int i = 0; i < 3; ++i) EXPECT_LT(e[i], 360.0f);
    // The scale of the quaternion does not matter.
    ExpectVec(ToEuler(FromEuler({10, 20, 30}) * 3.0f), {10, 20, 30}, 2e-3f);
}

TEST(Rotations, ToEulerRoundTripsNearStraightDown) {
    for (float x : {89.0f, 89.9f, 89.99f, 89.999f, 89.9999f, 89.99999f, 90.0f, 90.001f, 269.99f, 270.0f, 270.0001f}) {
        glm::vec3 in{x, 40, 15};
        SCOPED_TRACE(Str(in));
        ExpectSameTurn(FromEuler(ToEuler(FromEuler(in))), FromEuler(in), 2e-6f);
    }
}

}  // namespace
