// The kart's animation: the driver's parameters, the steering wheel, the
// rolling wheels and the steering of the front wheels.
#include "game/kart/KartAnimation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Math.h"
#include "tests/game/kart/ScriptedKart.h"
#include "tests/support/SceneFixture.h"

namespace {

using KartGame::KartSystems::KartAnimation;
using testing_support::ScriptedKart;
namespace math = engine::math;

// Arc over radius gives radians while AngleAxis takes degrees, so the expected rolls are
// multiplied by this.
constexpr float kDegPerRad = 180.0f / 3.14159265358979f;

// Degrees between two directions, signed about `axis`.
float Turned(glm::vec3 from, glm::vec3 to, glm::vec3 axis) { return math::SignedAngle(from, to, axis); }

// Build makes a kart with a driver, four wheels and a steering wheel, and keeps pointers to them.
// A test then sets the scripted kart's speed, steering or grounding, steps the engine and reads
// the resulting transforms and animator parameters.
class KartAnimationTest : public testing_support::SceneFixture {
protected:
    ScriptedKart* kart = nullptr;
    KartAnimation* anim = nullptr;
    engine::Animator* animator = nullptr;
    // Front left, front right, rear left, rear right: indices 0 and 1 steer, 2 and 3 only roll.
    engine::Transform* wheel[4] = {};
    engine::Transform* steeringWheel = nullptr;
    // Build reads this when it places the kart, so a test that wants a turned kart sets it first.
    glm::quat kartPose = math::Identity();

    void Build(float frontRadius = 0.25f, float rearRadius = 0.3f) {
        Load([&](engine::Scene& s) {
            auto& k = s.CreateObject("Kart");
            k.transform().SetPositionAndRotation({3, 0.5f, -2}, kartPose);
            kart = &k.AddComponent<ScriptedKart>();
            auto& driver = s.CreateObject("Driver", &k);
            animator = &driver.AddComponent<engine::Animator>();
            animator->AddParameter("Steering", engine::Animator::ParameterType::Float);
            animator->AddParameter("Grounded", engine::Animator::ParameterType::Bool);
            const char* names[] = {"FL", "FR", "RL", "RR"};
            const glm::vec3 at[] = {{-0.6f, -0.25f, 0.6f}, {0.6f, -0.25f, 0.6f}, {-0.6f, -0.2f, -0.6f}, {0.6f, -0.2f, -0.6f}};
            for (int i = 0; i < 4; ++i) {
                wheel[i] = &s.CreateObject(names[i], &k).transform();
                wheel[i]->SetLocalPosition(at[i]);
            }
            auto& sw = s.CreateObject("Steering Wheel", &k);
            // The column leans, so a turn about the wheel's own axis differs from one about the
            // kart's.
            sw.transform().SetLocalRotation(math::AngleAxis(-150, {1, 0, 0}));
            steeringWheel = &sw.transform();

            anim = &k.AddComponent<KartAnimation>();
            // One scripted component is both the input and the movement, so a test drives
            // steering, speed and grounding through the single kart pointer.
            anim->input.Set(kart);
            anim->kartMovement.Set(kart);
            anim->playerAnimator = animator;
            anim->steeringWheel = steeringWheel;
            anim->steeringWheelRotationAxis = {0, 0, 2};  // normalised at start
            anim->frontWheelRadius = frontRadius;
            anim->rearWheelRadius = rearRadius;
            anim->maxSteeringAngle = 30;
            KartAnimation::Wheel* w[] = {&anim->frontLeftWheel, &anim->frontRightWheel, &anim->rearLeftWheel,
                                         &anim->rearRightWheel};
            for (int i = 0; i < 4; ++i) {
                w[i]->wheelTransform = wheel[i];
                // Neither axis has unit length. The tests expect the angles that unit axes give,
                // so a missing normalisation would show.
                w[i]->axelAxis = {3, 0, 0};
                w[i]->steeringAxis = {0, 5, 0};
            }
        });
    }
    glm::vec3 KartRight() const { return kart->transform().right(); }
    glm::vec3 KartUp() const { return kart->transform().up(); }
};

TEST_F(KartAnimationTest, TheDriverSeesTheSmoothedSteeringAndTheGrounding) {
    Build();
    kart->steering = 1;
    kart->grounded = false;
    Step(3, 0.02);  // 10 steering units a second: 0.2, 0.4, 0.6
    EXPECT_NEAR(anim->smoothedSteeringInput(), 0.6f, 1e-5f);
    EXPECT_NEAR(animator->GetFloat(KartAnimation::k_HashSteering), 0.6f, 1e-5f);
    EXPECT_FALSE(animator->GetBool(KartAnimation::k_HashGrounded));
    EXPECT_NEAR(animator->GetFloat("Steering"), 0.6f, 1e-5f) << "the hash is the name's";
    kart->grounded = true;
    kart->steering = 0.7f;
    Step(1, 0.02);
    EXPECT_FLOAT_EQ(anim->smoothedSteeringInput(), 0.7f) << "closer than a step: reached exactly";
    EXPECT_TRUE(animator->GetBool(KartAnimation::k_HashGrounded));
}

TEST_F(KartAnimationTest, SteeringWheelAndFrontWheelsAreStraightWithinATenthOfASecondOfLettingGo) {
    Build();
    const glm::quat swDefault = steeringWheel->localRotation();
    kart->steering = 1;
    // One second, ten times what the smoothing needs to go from 0 to 1.
    Step(50, 0.02);
    // Full steering: the wheel turned 90 degrees about its own column (+Z).
    const glm::quat full = swDefault * math::AngleAxis(90, {0, 0, 1});
    EXPECT_TRUE(math::RotationsEqual(steeringWheel->localRotation(), full));
    // Rolling turns a wheel about its own right axis and leaves that axis in place, so the angle
    // between the two right vectors is the steering alone.
    EXPECT_NEAR(Turned(KartRight(), wheel[0]->right(), KartUp()), 30, 0.01f);

    kart->steering = 0;
    Step(4, 0.02);  // 0.08 s: not yet
    EXPECT_NEAR(anim->smoothedSteeringInput(), 0.2f, 1e-5f);
    // The smoothed 0.2 times the 30 degree maximum.
    EXPECT_NEAR(Turned(KartRight(), wheel[1]->right(), KartUp()), 6, 0.01f);
    Step(1, 0.02);  // 0.1 s
    EXPECT_NEAR(anim->smoothedSteeringInput(), 0, 1e-6f) << "five steps of 0.2 (in float, a hair may remain)";
    EXPECT_TRUE(math::RotationsEqual(steeringWheel->localRotation(), swDefault));
    // This test sets no speed, so identity means that no steering is left.
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(math::RotationsEqual(wheel[i]->localRotation(), math::Identity())) << i;
}

TEST_F(KartAnimationTest, WheelsRollByTheArcTravelledAndSteeringNeverAccumulates) {
    // The tilt is applied first, then the quarter turn. It separates the kart's up from the
    // world's, which the front wheel check below depends on.
    kartPose = math::AngleAxis(90, {0, 1, 0}) * math::AngleAxis(12, {0, 0, 1});  // turned and tilted
    Build(0.25f, 0.3f);
    kart->speed = 3;
    kart->steering = -1;
    const int frames = 400;
    Step(frames, 0.02);

    // 3 units/s for 8 s: 24 units of arc, 24 / r radians about each wheel's axle.
    const float seconds = 0.02f * frames;
    // 24 / 0.25 = 96 radians, about 5500 degrees or 15.3 turns. Whole turns drop out when
    // rotations are compared, and the small tolerance leaves room for rounding summed over 400
    // frames.
    const float frontRoll = 3 * seconds / 0.25f * kDegPerRad;
    const float rearRoll = 3 * seconds / 0.3f * kDegPerRad;
    const glm::quat rearWant = math::AngleAxis(rearRoll, {1, 0, 0});
    EXPECT_LT(math::Angle(wheel[2]->localRotation(), rearWant), 0.05f);
    EXPECT_LT(math::Angle(wheel[3]->localRotation(), rearWant), 0.05f);

    // The front wheels: rolled in the kart's frame, then steered -30 degrees
    // about the world's up (not the tilted kart's), as often as the frames ran
    // and still only once.
    const glm::quat kartRot = kart->transform().rotation();
    // Read from right to left: the roll about the axle, the kart's pose, then the steering in
    // world space. Hence the comparison with the world rotation, where the rear wheels use the
    // local one.
    const glm::quat frontWant = math::AngleAxis(-30, {0, 1, 0}) * kartRot * math::AngleAxis(frontRoll, {1, 0, 0});
    EXPECT_LT(math::Angle(wheel[0]->rotation(), frontWant), 0.05f);
    EXPECT_LT(math::Angle(wheel[1]->rotation(), frontWant), 0.05f);

    // Backwards rolls them back.
    kart->speed = -3;
    Step(frames, 0.02);
    // The same arc backwards cancels the roll. Only a rear wheel can return to identity, as the
    // front ones are still steered.
    EXPECT_LT(math::Angle(wheel[2]->localRotation(), math::Identity()), 0.05f);
}

TEST_F(KartAnimationTest, AZeroRadiusMeansNoRollingWithAWarning) {
    // Only the front radius is zero, so the rear wheels show that the rest of the animation still
    // runs.
    Build(0, 0.3f);
    kart->speed = 5;
    Step(10, 0.02);
    EXPECT_TRUE(math::RotationsEqual(wheel[0]->localRotation(), math::Identity()));
    // 5 units/s for 0.2 s is 1 unit of arc, 1 / 0.3 = 3.3 radians or about 191 degrees: well away
    // from a full turn that would look like no roll.
    EXPECT_FALSE(math::RotationsEqual(wheel[2]->localRotation(), math::Identity()));
    for (int i = 0; i < 4; ++i) {
        const glm::quat q = wheel[i]->localRotation();
        // Dividing the arc by a zero radius would give infinity, and its sine and cosine would put
        // NaN into the rotation.
        EXPECT_TRUE(std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z));
    }
    // One warning in all, though two wheels share the zero radius and ten frames ran.
    EXPECT_EQ(log.texts(engine::LogLevel::Warning).size(), 1u);
}

}  // namespace
