#pragma once
// Comparisons shared by the maths tests.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace math_test {

inline constexpr double kPi = 3.14159265358979323846;
inline double Rad(double degrees) { return degrees * kPi / 180.0; }

inline std::string Str(const glm::vec3& v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}
inline std::string Str(const glm::quat& q) {
    return "[w " + std::to_string(q.w) + ", x " + std::to_string(q.x) + ", y " + std::to_string(q.y) + ", z " +
           std::to_string(q.z) + "]";
}

inline void ExpectVec(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << Str(actual) << " vs " << Str(expected);
    EXPECT_NEAR(actual.y, expected.y, tolerance) << Str(actual) << " vs " << Str(expected);
    EXPECT_NEAR(actual.z, expected.z, tolerance) << Str(actual) << " vs " << Str(expected);
}

// Component by component: the sign matters (q and -q differ here).
inline void ExpectQuat(const glm::quat& actual, const glm::quat& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.w, expected.w, tolerance) << Str(actual) << " vs " << Str(expected);
    EXPECT_NEAR(actual.x, expected.x, tolerance) << Str(actual) << " vs " << Str(expected);
    EXPECT_NEAR(actual.y, expected.y, tolerance) << Str(actual) << " vs " << Str(expected);
    EXPECT_NEAR(actual.z, expected.z, tolerance) << Str(actual) << " vs " << Str(expected);
}

// The same turn (q or -q), of unit length: the images of the three axes agree.
// Compared as matrices because a dot product near 1 hides angles up to 0.05 degrees.
inline void ExpectSameTurn(const glm::quat& actual, const glm::quat& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(glm::length(actual), 1.0f, 1e-5f) << Str(actual);
    glm::mat3 a = glm::mat3_cast(actual), e = glm::mat3_cast(expected);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            EXPECT_NEAR(a[c][r], e[c][r], tolerance) << Str(actual) << " vs " << Str(expected);
}

// The rotation by `degrees` about a unit axis, straight from the half-angle form.
inline glm::quat Turn(double degrees, const glm::vec3& unitAxis) {
    double h = Rad(degrees) / 2;
    auto s = static_cast<float>(std::sin(h));
    return glm::quat(static_cast<float>(std::cos(h)), unitAxis.x * s, unitAxis.y * s, unitAxis.z * s);
}

}  // namespace math_test
