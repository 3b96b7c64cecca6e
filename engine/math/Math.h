#pragma once
// Vector and rotation maths for the game's components, on glm types.
//
// World frame: +Y up, +Z forward, +X right (left-handed as seen on screen).
// The numbers are those of glm's own rotations: a positive angle about +Y
// turns +Z towards +X, a positive angle about +X turns +Y towards +Z (the nose
// goes down), a positive angle about +Z turns +X towards +Y. Products read
// left x right, and (a * b) * v rotates v by b first. Angles are in degrees
// everywhere in this header.
//
// Each operation has one fixed definition, written beside it; the kart's
// movement relies on these exact thresholds, so do not "improve" them.
// Vector lengths and vector dot products are evaluated in double: a float
// |v|^2 overflows for |v| > 1.8e19 and underflows for |v| < 1e-19, which
// would turn a plain vector into zero or infinity. The scalar operations and
// RotationsEqual stay in float, as written.
#include <limits>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine::math {

// The smallest positive float: the subnormal 2^-149 = 1.4e-45, not FLT_MIN
// (1.2e-38, the smallest *normal* float). Thresholds below that say "smallest
// positive float" mean this value.
inline constexpr float kSmallestFloat = std::numeric_limits<float>::denorm_min();
// A vector no longer than this normalises to zero.
inline constexpr float kNormalizeEpsilon = 0.00001f;
// Two rotations whose four-component dot product exceeds this are the same.
inline constexpr float kRotationEqualDot = 0.999999f;

inline const glm::vec3 kRight{1, 0, 0};
inline const glm::vec3 kUp{0, 1, 0};
inline const glm::vec3 kForward{0, 0, 1};
inline glm::quat Identity() { return glm::quat(1, 0, 0, 0); }

// ---- scalars ----

// target if |target - current| <= maxDelta, else current + maxDelta * Sign(target - current).
// A negative maxDelta moves away from the target.
float MoveTowards(float current, float target, float maxDelta);
// +1 for x >= 0 (so also for -0), else -1 (also for NaN).
float Sign(float x);
// lo if x < lo, else hi if x > hi, else x. The lower bound is tested first,
// so with lo > hi the result is lo for x < lo and hi otherwise.
float Clamp(float x, float lo, float hi);
// |x| < 8 * kSmallestFloat: only exact zeros and the seven smallest subnormals of either sign.
bool IsZero(float x);
// |b - a| < max(1e-6 * max(|a|, |b|), 8 * kSmallestFloat): equal to within one
// millionth of the larger magnitude. Infinities are never approximately equal
// to anything, not even themselves (their difference is not a number).
bool Approximately(float a, float b);

// ---- vectors ----

// target if |target - current| <= maxDelta (or they coincide), else a step of
// maxDelta along the straight line from current towards target.
glm::vec3 MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDelta);
// v / |v| if |v| > 0.00001, else the zero vector.
glm::vec3 Normalize(const glm::vec3& v);
// n * (v.n) / (n.n); the zero vector when n.n < kSmallestFloat.
glm::vec3 Project(const glm::vec3& v, const glm::vec3& n);
// v - Project(v, n): what remains of v in the plane through the origin with normal n.
glm::vec3 ProjectOnPlane(const glm::vec3& v, const glm::vec3& n);
// The angle between a and b in degrees, 0 ... 180: 0 when |a| * |b| < 1e-15,
// else acos of their normalised dot product clamped to [-1, 1].
float Angle(const glm::vec3& a, const glm::vec3& b);
// Angle(a, b), negated when dot(axis, a x b) < 0. With axis +Y it is positive
// when b lies to the right of a (seen from above).
float SignedAngle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& axis);

// ---- rotations ----

// Four-component dot product > 0.999999. q and -q are the same turn but compare
// unequal here; compare with Angle(a, b) == 0 when that matters.
bool RotationsEqual(const glm::quat& a, const glm::quat& b);
// The angle of the turn from a to b in degrees, 0 ... 180: 2 * acos(min(|a.b|, 1)).
float Angle(const glm::quat& a, const glm::quat& b);
// The rotation by `degrees` about `axis` (normalised here; a zero axis gives the identity).
glm::quat AngleAxis(float degrees, const glm::vec3& axis);
// The rotation by `degrees` about +Y: positive turns +Z towards +X (to the right).
glm::quat Yaw(float degrees);
// The shortest rotation turning direction a onto direction b. The identity when
// either is a zero vector (as Normalize reads it) or they point the same way.
// Opposite directions: half a turn about the axis cross(+X, a), or cross(+Y, a)
// when a lies along X; for a = +Y that is a roll about +Z, keeping +Z forward.
glm::quat FromToRotation(const glm::vec3& a, const glm::vec3& b);
// The upright rotation whose +Z looks along `forward` and whose +Y lies in the
// plane of forward and `up`, on up's side. A zero forward gives the identity;
// a forward along up (or a zero up) has no upright heading, and gives
// FromToRotation(+Z, forward) instead.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = kUp);
// Normalised linear interpolation from a (t = 0) to b (t = 1), t clamped to
// [0, 1], along the shorter arc (b's sign is flipped when a.b < 0).
glm::quat Nlerp(const glm::quat& a, const glm::quat& b, float t);
// Spherical interpolation at constant angular speed along the shorter arc, t clamped to [0, 1].
glm::quat Slerp(const glm::quat& a, const glm::quat& b, float t);
// As Slerp, but t outside [0, 1] keeps turning past either end.
glm::quat SlerpUnclamped(const glm::quat& a, const glm::quat& b, float t);
// `to` when RotationsEqual(from, to); else with angle = Angle(from, to): `to`
// if that is 0, else SlerpUnclamped(from, to, min(1, maxDegrees / angle)).
// So it turns by at most maxDegrees and never overshoots; a negative maxDegrees
// turns away from `to`.
glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees);
// Euler angles in degrees, applied about z first, then x, then y:
// FromEuler(e) = Yaw(e.y) * (e.x about +X) * (e.z about +Z).
glm::quat FromEuler(const glm::vec3& degrees);
// The Euler angles of q in the same order, each in [0, 360): FromEuler(ToEuler(q))
// is the same rotation as q. When x is +-90 degrees (y and z turn about the
// same axis) the whole turn is put into y and z is 0.
glm::vec3 ToEuler(const glm::quat& q);

}  // namespace engine::math
