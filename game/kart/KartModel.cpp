/*
 * Assembles a kart's visible model from boxes, cylinders and spheres, and animates a body and a
 * head with the driving. BuildKartModel hangs the chassis and four wheels under one root and
 * returns the transforms that have to move later, so animation code need not search by name.
 * DriverPose reads the steering and grounded values that KartAnimation writes to the animator, and
 * in LateUpdate turns them into a lean and a sprung bob. It captures the rest positions in Start,
 * so body and head must be in place by then.
 */
#include "game/kart/KartModel.h"

#include <cmath>
#include <string>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/math/Math.h"
#include "game/kart/KartAnimation.h"

namespace KartGame::KartSystems {
namespace math = engine::math;
using engine::Color;
using engine::MeshDesc;

namespace {

// Fixed colours shared by every kart; the body, accent, suit and helmet colours come from
// KartModelOptions.
const Color kTyre{0.1f, 0.1f, 0.11f, 1};
const Color kTread{0.78f, 0.78f, 0.74f, 1};
const Color kMetal{0.55f, 0.57f, 0.6f, 1};
const Color kDark{0.16f, 0.16f, 0.18f, 1};
const Color kSkin{0.94f, 0.76f, 0.6f, 1};
const Color kVisor{0.08f, 0.1f, 0.16f, 1};

// Creates an object with a transform but no mesh. Position and rotation are in the parent's frame,
// so whatever is hung below it turns about this point.
engine::GameObject& Pivot(engine::GameObject& parent, std::string name, glm::vec3 at, glm::quat rotation = math::Identity()) {
    engine::GameObject& o = parent.scene().CreateObject(std::move(name), &parent);
    o.transform().SetLocalPosition(at);
    o.transform().SetLocalRotation(rotation);
    return o;
}

// A pivot with a coloured mesh on it. It adds no collider, so the parts do not alter the kart's
// collision shape.
engine::GameObject& Part(engine::GameObject& parent, std::string name, MeshDesc mesh, Color color, glm::vec3 at,
                         glm::quat rotation = math::Identity()) {
    engine::GameObject& o = Pivot(parent, std::move(name), at, rotation);
    auto& r = o.AddComponent<engine::MeshRenderer>();
    r.mesh = std::move(mesh);
    r.material.SetColor("_Color", color);
    return o;
}

// A wheel pivot at `centre` that rolls about its own +X: a tyre, six tread
// bars across it and a spoked hub on each side, all turning with the pivot.
engine::GameObject& Wheel(engine::GameObject& parent, const std::string& name, glm::vec3 centre, float radius,
                          float width, const KartModelOptions& o) {
    engine::GameObject& pivot = Pivot(parent, name, centre);
    const glm::quat axisAlongX = math::AngleAxis(90, {0, 0, 1});  // a cylinder's +Y onto X
    Part(pivot, name + " Tyre", MeshDesc::Cylinder(2 * radius, width), kTyre, {}, axisAlongX);
    constexpr int kBars = 6;
    for (int i = 0; i < kBars; ++i) {
        // Six bars stand 60 degrees apart. The same rotation places a bar on the rim and tilts it,
        // so its thin side points outwards all the way round.
        const float a = 360.0f / kBars * static_cast<float>(i);
        const glm::quat around = math::AngleAxis(a, {1, 0, 0});
        Part(pivot, name + " Tread " + std::to_string(i), MeshDesc::Box({width * 1.02f, 0.05f, radius * 0.42f}), kTread,
             around * glm::vec3(0, radius, 0), around);
    }
    // Spokes: a bright cross on both faces, wider than the tyre so it shows.
    for (int i = 0; i < 2; ++i) {
        // Two bars a quarter turn apart make the cross; each runs through the whole wheel and so
        // shows on both faces.
        const glm::quat turn = math::AngleAxis(90.0f * static_cast<float>(i), {1, 0, 0});
        Part(pivot, name + " Spoke " + std::to_string(i), MeshDesc::Box({width + 0.03f, radius * 1.6f, radius * 0.22f}),
             o.accentColor, {}, turn);
    }
    // The widths are stepped so that no faces coincide: for a 0.22 tyre the treads are 0.2244, the
    // hub 0.24 and the spokes 0.25, which leaves the spokes visible across the hub.
    Part(pivot, name + " Hub", MeshDesc::Cylinder(radius * 0.55f, width + 0.02f), kMetal, {}, axisAlongX);
    return pivot;
}

// Builds the driver under the chassis, so he moves with it, and records the hip and neck pivots in
// the model.
void Driver(engine::GameObject& chassis, float seatY, const KartModelOptions& o, KartModel& model) {
    engine::GameObject& hips = Pivot(chassis, "Driver", {0, seatY, -0.22f});
    Part(hips, "Driver Torso", MeshDesc::Box({0.46f, 0.5f, 0.3f}), o.suitColor, {0, 0.28f, 0});
    Part(hips, "Driver Stripe", MeshDesc::Box({0.47f, 0.08f, 0.31f}), o.accentColor, {0, 0.4f, 0});
    Part(hips, "Driver Legs", MeshDesc::Box({0.36f, 0.16f, 0.55f}), o.suitColor, {0, 0.05f, 0.3f});
    for (int side : {-1, 1}) {
        const float x = 0.27f * static_cast<float>(side);
        // The right-hand factor acts first: the arm rolls 12 degrees about its own length,
        // mirrored by side, then pitches so that its front end rises by 55 degrees.
        const glm::quat reach = math::AngleAxis(-55, {1, 0, 0}) * math::AngleAxis(static_cast<float>(-side) * 12, {0, 0, 1});
        Part(hips, side < 0 ? "Driver Arm L" : "Driver Arm R", MeshDesc::Box({0.11f, 0.11f, 0.42f}), o.suitColor,
             {x, 0.4f, 0.2f}, reach);
    }
    // Face, helmet and visor share this pivot, so turning it moves the head as one piece.
    engine::GameObject& neck = Pivot(hips, "Driver Head", {0, 0.56f, 0});
    Part(neck, "Driver Face", MeshDesc::Sphere(0.26f), kSkin, {0, 0.14f, 0.02f});
    Part(neck, "Driver Helmet", MeshDesc::Sphere(0.34f), o.helmetColor, {0, 0.17f, -0.02f});
    Part(neck, "Driver Visor", MeshDesc::Box({0.26f, 0.09f, 0.08f}), kVisor, {0, 0.17f, 0.15f});
    model.driver = &hips.transform();
    model.driverHead = &neck.transform();
}

}  // namespace

// The options' groundY is the ground's height in the kart's own frame, and the chassis and wheels
// are placed from it. Parts below the chassis are placed from the chassis centre, 0.3 above that
// ground: the front bumper at -0.1 sits 0.2 above it.
KartModel BuildKartModel(engine::GameObject& kart, const KartModelOptions& o) {
    KartModel model;
    const float g = o.groundY;
    engine::GameObject& root = Pivot(kart, "Kart Model", {0, 0, 0});
    model.root = &root.transform();

    // Chassis: a low tub with a nose, side pods, a rear deck and a wing, in
    // the body colour, so that the chase camera (behind and above) sees mostly body.
    engine::GameObject& chassis = Part(root, "Kart Body", MeshDesc::Box({0.86f, 0.22f, 1.5f}), o.bodyColor, {0, g + 0.3f, 0});
    // The body parts, steering wheel and driver are descendants of this transform, so moving it
    // carries them all along.
    model.body = &chassis.transform();
    Part(chassis, "Kart Nose", MeshDesc::Box({0.7f, 0.18f, 0.4f}), o.bodyColor, {0, -0.02f, 0.9f},
         math::AngleAxis(8, {1, 0, 0}));
    Part(chassis, "Kart Front Bumper", MeshDesc::Box({1.1f, 0.1f, 0.12f}), kDark, {0, -0.1f, 1.12f});
    for (int side : {-1, 1}) {
        const float x = 0.5f * static_cast<float>(side);
        Part(chassis, side < 0 ? "Kart Pod L" : "Kart Pod R", MeshDesc::Box({0.24f, 0.3f, 1.1f}), o.bodyColor,
             {x, 0.05f, -0.05f});
        // The stripe is 0.01 wider and longer than the pod it runs through, so its colour shows on
        // the pod's sides and ends.
        Part(chassis, side < 0 ? "Kart Stripe L" : "Kart Stripe R", MeshDesc::Box({0.25f, 0.06f, 1.11f}), o.accentColor,
             {x, 0.12f, -0.05f});
    }
    Part(chassis, "Kart Cowl", MeshDesc::Box({0.5f, 0.22f, 0.45f}), o.bodyColor, {0, 0.2f, 0.45f},
         math::AngleAxis(-14, {1, 0, 0}));
    Part(chassis, "Kart Seat", MeshDesc::Box({0.46f, 0.34f, 0.1f}), kDark, {0, 0.24f, -0.4f}, math::AngleAxis(-12, {1, 0, 0}));
    Part(chassis, "Kart Deck", MeshDesc::Box({0.76f, 0.16f, 0.36f}), o.bodyColor, {0, 0.16f, -0.64f});
    Part(chassis, "Kart Engine", MeshDesc::Box({0.3f, 0.14f, 0.22f}), kMetal, {0, 0.3f, -0.62f});
    Part(chassis, "Kart Rear Bumper", MeshDesc::Box({1.2f, 0.08f, 0.1f}), kDark, {0, -0.08f, -0.86f});
    for (int side : {-1, 1})
        Part(chassis, side < 0 ? "Kart Exhaust L" : "Kart Exhaust R", MeshDesc::Cylinder(0.08f, 0.2f), kMetal,
             {0.2f * static_cast<float>(side), 0.16f, -0.86f}, math::AngleAxis(90, {1, 0, 0}));
    Part(chassis, "Kart Spoiler", MeshDesc::Box({1.1f, 0.06f, 0.3f}), o.bodyColor, {0, 0.56f, -0.8f});
    for (int side : {-1, 1}) {
        // Half the spoiler's width of 1.1, which puts a plate at each end.
        const float x = 0.55f * static_cast<float>(side);
        Part(chassis, side < 0 ? "Kart Spoiler Plate L" : "Kart Spoiler Plate R", MeshDesc::Box({0.04f, 0.2f, 0.34f}),
             o.accentColor, {x, 0.52f, -0.8f});
        // The posts span 0.21 to 0.55 in height, so they start inside the deck and end inside the
        // spoiler without a gap.
        Part(chassis, side < 0 ? "Kart Spoiler Post L" : "Kart Spoiler Post R", MeshDesc::Box({0.05f, 0.34f, 0.05f}), kDark,
             {0.3f * static_cast<float>(side), 0.38f, -0.8f});
    }

    // The steering wheel: its +Z is the column, tilted up towards the driver.
    engine::GameObject& column = Pivot(chassis, "Steering Wheel", {0, 0.48f, 0.22f}, math::AngleAxis(-150, {1, 0, 0}));
    const glm::quat faceAlongZ = math::AngleAxis(90, {1, 0, 0});  // a cylinder's +Y onto Z
    Part(column, "Steering Wheel Rim", MeshDesc::Cylinder(0.34f, 0.04f), kDark, {}, faceAlongZ);
    Part(column, "Steering Wheel Spoke", MeshDesc::Box({0.32f, 0.06f, 0.05f}), o.accentColor, {0, 0, -0.01f});
    Part(column, "Steering Wheel Hub", MeshDesc::Box({0.07f, 0.16f, 0.05f}), o.accentColor, {0, -0.07f, -0.01f});
    Part(column, "Steering Column", MeshDesc::Cylinder(0.04f, 0.3f), kMetal, {0, 0, 0.16f}, faceAlongZ);
    // The pivot is handed out, not the rim: a turn about its own +Z, KartAnimation's default axis,
    // spins the whole wheel in place.
    model.steeringWheel = &column.transform();

    Driver(chassis, 0.08f, o, model);

    // Wheels on the root, not the chassis: the chassis may bob, the wheels stay on the ground.
    const float fr = o.frontWheelRadius, rr = o.rearWheelRadius;
    // The order is front left, front right, rear left, rear right. A centre one radius above the
    // ground makes the tyre just touch it.
    model.wheels[0] = &Wheel(root, "Wheel Front Left", {-0.62f, g + fr, 0.62f}, fr, 0.22f, o).transform();
    model.wheels[1] = &Wheel(root, "Wheel Front Right", {0.62f, g + fr, 0.62f}, fr, 0.22f, o).transform();
    model.wheels[2] = &Wheel(root, "Wheel Rear Left", {-0.66f, g + rr, -0.6f}, rr, 0.28f, o).transform();
    model.wheels[3] = &Wheel(root, "Wheel Rear Right", {0.66f, g + rr, -0.6f}, rr, 0.28f, o).transform();
    // Returned with the wheels because the roll angle depends on the radius; a different value in
    // KartAnimation would make them appear to slip.
    model.frontWheelRadius = fr;
    model.rearWheelRadius = rr;
    return model;
}

// ---- DriverPose ----

void DriverPose::Start() {
    // Only positions are remembered. LateUpdate replaces the local rotations outright, so a
    // rotation set on body or head beforehand is lost.
    if (body) m_BodyRest = body->localPosition();
    if (head) m_HeadRest = head->localPosition();
    // Starting from the animator's value keeps a kart already marked as grounded from being
    // treated as landing in its first frame.
    if (animator) m_WasGrounded = animator->GetBool(KartAnimation::k_HashGrounded);
}

void DriverPose::LateUpdate() {
    if (!animator) return;
    const float steering = std::clamp(animator->GetFloat(KartAnimation::k_HashSteering), -1.0f, 1.0f);
    const bool grounded = animator->GetBool(KartAnimation::k_HashGrounded);
    // Only the change from air to ground gives the downward kick; while the kart stays grounded
    // the spring settles undisturbed.
    if (grounded && !m_WasGrounded) m_Velocity -= landingSpeed;
    m_WasGrounded = grounded;

    // A damped spring towards the rest height (or the lifted one in the air),
    // stepped in small slices so that a long frame cannot make it ring up.
    const float target = grounded ? 0.0f : airborneLift;
    // The cap limits a long stall to about 24 slices; the time beyond 0.1 s is dropped, so the bob
    // merely lags.
    float dt = std::min(time().deltaTime(), 0.1f);
    while (dt > 0) {
        // A frame of 1/60 s takes about four slices; the last one covers whatever remains.
        const float h = std::min(dt, 1.0f / 240.0f);
        // The velocity is updated first and the offset then uses the new value, which keeps the
        // spring steadier than using the old one.
        m_Velocity += (settleStiffness * (target - m_Offset) - settleDamping * m_Velocity) * h;
        m_Offset += m_Velocity * h;
        dt -= h;
    }

    // Leaning into a right turn (+1) tips the top towards +X: a negative roll about +Z.
    if (body) {
        // Set from the rest position and not added to the current one, so the bob cannot drift
        // over time.
        body->SetLocalPosition(m_BodyRest + glm::vec3(0, m_Offset, 0));
        body->SetLocalRotation(math::AngleAxis(-bodyLeanDegrees * steering, {0, 0, 1}));
    }
    if (head) {
        head->SetLocalPosition(m_HeadRest);
        // The lean is applied first and the turn about +Y second, so the head tips sideways
        // relative to where it faces. With a positive headTurnDegrees, right steering turns the
        // face towards +X.
        head->SetLocalRotation(math::AngleAxis(headTurnDegrees * steering, {0, 1, 0}) *
                               math::AngleAxis(-headLeanDegrees * steering, {0, 0, 1}));
    }
}

}  // namespace KartGame::KartSystems
