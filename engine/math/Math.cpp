#include "engine/math/Math.h"

#include <algorithm>
#include <cmath>

namespace engine::math {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegPerRad = 180.0 / kPi;
constexpr double kRadPerDeg = kPi / 180.0;

struct DVec {
    double x, y, z;
};
DVec ToD(const glm::vec3& v) { return {v.x, v.y, v.z}; }
glm::vec3 ToF(const DVec& v) {
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}
double Dot(const DVec& a, const DVec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
DVec Cross(const DVec& a, const DVec& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Length(const DVec& v) { return std::sqrt(Dot(v, v)); }
DVec Scale(const DVec& v, double s) { return {v.x * s, v.y * s, v.z * s}; }

struct DQuat {
    double w, x, y, z;
};
DQuat ToD(const glm::quat& q) { return {q.w, q.x, q.y, q.z}; }
double Dot(const DQuat& a, const DQuat& b) { return a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z; }
// Unit length in double, then float; a zero quaternion becomes the identity.
glm::quat NormalizedF(const DQuat& q) {
    double len = std::sqrt(Dot(q, q));
    if (!(len > 0)) return Identity();
    return glm::quat(static_cast<float>(q.w / len), static_cast<float>(q.x / len), static_cast<float>(q.y / len),
                     static_cast<float>(q.z / len));
}

// Degrees wrapped into [0, 360) after the cast to float (359.9999999 would round up to 360).
float Wrap360(double degrees) {
    double d = std::fmod(degrees, 360.0);
    if (d < 0) d += 360.0;
    float f = static_cast<float>(d);
    return f >= 360.0f ? 0.0f : f;
}

}  // namespace

// ---- scalars ----

float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + maxDelta * Sign(target - current);
}

float Sign(float x) { return x >= 0.0f ? 1.0f : -1.0f; }

float Clamp(float x, float lo, float hi) {
    if (x < lo) return lo;
    if (x > hi) return hi;
    return x;
}

bool IsZero(float x) { return std::fabs(x) < 8.0f * kSmallestFloat; }

bool Approximately(float a, float b) {
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 8.0f * kSmallestFloat);
}

// ---- vectors ----

glm::vec3 MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDelta) {
    DVec d = ToD(target - current);
    double dist = Length(d);
    if (dist <= maxDelta || dist == 0) return target;
    return current + ToF(Scale(d, maxDelta / dist));
}

glm::vec3 Normalize(const glm::vec3& v) {
    DVec d = ToD(v);
    double len = Length(d);
    if (!(len > kNormalizeEpsilon)) return glm::vec3(0);
    return ToF(Scale(d, 1.0 / len));
}

glm::vec3 Project(const glm::vec3& v, const glm::vec3& n) {
    DVec dn = ToD(n);
    double nn = Dot(dn, dn);
    if (nn < kSmallestFloat) return glm::vec3(0);
    return ToF(Scale(dn, Dot(ToD(v), dn) / nn));
}

glm::vec3 ProjectOnPlane(const glm::vec3& v, const glm::vec3& n) { return v - Project(v, n); }

float Angle(const glm::vec3& a, const glm::vec3& b) {
    DVec da = ToD(a), db = ToD(b);
    double lengths = Length(da) * Length(db);
    if (lengths < 1e-15) return 0.0f;
    double c = std::clamp(Dot(da, db) / lengths, -1.0, 1.0);
    return static_cast<float>(std::acos(c) * kDegPerRad);
}

float SignedAngle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& axis) {
    float angle = Angle(a, b);
    return Dot(ToD(axis), Cross(ToD(a), ToD(b))) < 0 ? -angle : angle;
}

// ---- rotations ----

bool RotationsEqual(const glm::quat& a, const glm::quat& b) { return glm::dot(a, b) > kRotationEqualDot; }

float Angle(const glm::quat& a, const glm::quat& b) {
    double d = std::min(std::fabs(static_cast<double>(glm::dot(a, b))), 1.0);
    return static_cast<float>(2.0 * std::acos(d) * kDegPerRad);
}

glm::quat AngleAxis(float degrees, const glm::vec3& axis) {
    DVec n = ToD(Normalize(axis));
    if (n.x == 0 && n.y == 0 && n.z == 0) return Identity();
    double half = 0.5 * degrees * kRadPerDeg;
    double s = std::sin(half);
    return NormalizedF({std::cos(half), n.x * s, n.y * s, n.z * s});
}

glm::quat Yaw(float degrees) { return AngleAxis(degrees, kUp); }

glm::quat FromToRotation(const glm::vec3& a, const glm::vec3& b) {
    DVec da = ToD(a), db = ToD(b);
    double la = Length(da), lb = Length(db);
    if (!(la > kNormalizeEpsilon) || !(lb > kNormalizeEpsilon)) return Identity();
    da = Scale(da, 1.0 / la);
    db = Scale(db, 1.0 / lb);
    double d = Dot(da, db);
    // The half-way quaternion (1 + a.b, a x b) is exact for every pair except
    // opposite ones, where both parts vanish and the axis is free to choose.
    if (1.0 + d < 1e-12) {
        DVec axis = Cross({1, 0, 0}, da);
        if (Length(axis) < 1e-3) axis = Cross({0, 1, 0}, da);
        axis = Scale(axis, 1.0 / Length(axis));
        return NormalizedF({0, axis.x, axis.y, axis.z});
    }
    DVec c = Cross(da, db);
    return NormalizedF({1.0 + d, c.x, c.y, c.z});
}

glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up) {
    glm::vec3 f = Normalize(forward);
    if (f == glm::vec3(0)) return Identity();
    glm::vec3 u = Normalize(up);
    DVec right = Cross(ToD(u), ToD(f));
    double rightLength = Length(right);
    if (rightLength < 1e-6) return FromToRotation(kForward, f);
    DVec df = ToD(f);
    DVec r = Scale(right, 1.0 / rightLength);
    DVec y = Cross(df, r);
    // Columns are the images of +X, +Y, +Z.
    glm::mat3 m(ToF(r), ToF(y), f);
    return glm::normalize(glm::quat_cast(m));
}

glm::quat Nlerp(const glm::quat& a, const glm::quat& b, float t) {
    double s = std::clamp(static_cast<double>(t), 0.0, 1.0);
    DQuat qa = ToD(a), qb = ToD(b);
    double sign = Dot(qa, qb) < 0 ? -1.0 : 1.0;
    double wa = 1.0 - s, wb = s * sign;
    return NormalizedF(
        {qa.w * wa + qb.w * wb, qa.x * wa + qb.x * wb, qa.y * wa + qb.y * wb, qa.z * wa + qb.z * wb});
}

glm::quat Slerp(const glm::quat& a, const glm::quat& b, float t) {
    return SlerpUnclamped(a, b, std::clamp(t, 0.0f, 1.0f));
}

glm::quat SlerpUnclamped(const glm::quat& a, const glm::quat& b, float t) {
    // Unit length first: a float quaternion is a few 1e-8 off, and near
    // a = b that error would pass for an angle.
    DQuat qa = ToD(a), qb = ToD(b);
    double la = std::sqrt(Dot(qa, qa)), lb = std::sqrt(Dot(qb, qb));
    if (!(la > 0) || !(lb > 0)) return NormalizedF(la > 0 ? qa : qb);
    qa = {qa.w / la, qa.x / la, qa.y / la, qa.z / la};
    qb = {qb.w / lb, qb.x / lb, qb.y / lb, qb.z / lb};
    double d = Dot(qa, qb);
    if (d < 0) {
        d = -d;
        qb = {-qb.w, -qb.x, -qb.y, -qb.z};
    }
    d = std::min(d, 1.0);
    double theta = std::acos(d);
    double s = std::sin(theta);
    double wa, wb;
    if (s < 1e-9) {
        // Nearly the same rotation: the sines lose all precision, and a straight
        // line between the two is the same path to within 1e-18.
        wa = 1.0 - t;
        wb = t;
    } else {
        wa = std::sin((1.0 - t) * theta) / s;
        wb = std::sin(t * theta) / s;
    }
    return NormalizedF(
        {qa.w * wa + qb.w * wb, qa.x * wa + qb.x * wb, qa.y * wa + qb.y * wb, qa.z * wa + qb.z * wb});
}

glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees) {
    if (RotationsEqual(from, to)) return to;
    float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    return SlerpUnclamped(from, to, std::min(1.0f, maxDegrees / angle));
}

glm::quat FromEuler(const glm::vec3& degrees) {
    return AngleAxis(degrees.y, kUp) * AngleAxis(degrees.x, kRight) * AngleAxis(degrees.z, kForward);
}

glm::vec3 ToEuler(const glm::quat& q) {
    DQuat d = ToD(q);
    double len = std::sqrt(Dot(d, d));
    if (!(len > 0)) return glm::vec3(0);
    d = {d.w / len, d.x / len, d.y / len, d.z / len};
    const double w = d.w, x = d.x, y = d.y, z = d.z;
    // Entries of the matrix Ry(yaw) * Rx(pitch) * Rz(roll):
    //   m12 = -sin(pitch), m02 = sin(yaw) cos(pitch), m22 = cos(yaw) cos(pitch),
    //   m10 = sin(roll) cos(pitch), m11 = cos(roll) cos(pitch).
    // Pitch from atan2 rather than asin: asin(-m12) would lose half its digits
    // near +-90 degrees, and cosPitch also decides the straight-down case below.
    double m12 = 2 * (y * z - w * x);
    double m02 = 2 * (x * z + w * y);
    double m22 = 1 - 2 * (x * x + y * y);
    double cosPitch = std::hypot(m02, m22);
    double pitch = std::atan2(-m12, cosPitch);
    double yaw, roll;
    if (cosPitch < 1e-6) {
        // Straight up or down: yaw and roll turn about the same axis; give it all to yaw.
        double m00 = 1 - 2 * (y * y + z * z);
        double m20 = 2 * (x * z - w * y);
        yaw = std::atan2(-m20, m00);
        roll = 0;
    } else {
        yaw = std::atan2(m02, m22);
        roll = std::atan2(2 * (x * y + w * z), 1 - 2 * (x * x + z * z));  // m10 / m11
    }
    return {Wrap360(pitch * kDegPerRad), Wrap360(yaw * kDegPerRad), Wrap360(roll * kDegPerRad)};
}

}  // namespace engine::math
