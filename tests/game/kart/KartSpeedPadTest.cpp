// Speed pads in a real scene: a kart's rigid body and capsule drive into a
// pad's trigger volume through the collision world.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/physics/Physics.h"
#include "game/kart/KartMovement.h"
#include "game/kart/KartSpeedPad.h"
#include "tests/support/SceneFixture.h"

using namespace engine;
using namespace KartGame::KartSystems;

namespace {

constexpr float kTopSpeed = 10;
constexpr float kBodyBonus = 2;   // the kart's own modifier adds this to topSpeed
constexpr float kBoost = 1.5f;    // the pad multiplies topSpeed by this
const glm::vec3 kOnPad(0, 0, 5), kAway(0, 0, -20), kFarAway(0, 0, 40);

class KartSpeedPadTest : public testing_support::SceneFixture {
protected:
    KartSpeedPad* pad = nullptr;
    KartMovement* kart = nullptr;
    Rigidbody* body = nullptr;
    AddativeKartModifier bodyModifier;

    void SetUp() override {
        bodyModifier.modifiers.topSpeed = kBodyBonus;
        Load([this](Scene& s) {
            auto& padObject = s.CreateObject("pad");
            padObject.transform().SetPosition(kOnPad);
            auto& volume = padObject.AddComponent<BoxCollider>();
            volume.size = {4, 1, 2};
            volume.isTrigger = true;
            pad = &padObject.AddComponent<KartSpeedPad>();
            pad->boostStats.modifiers.topSpeed = kBoost;

            auto& kartObject = s.CreateObject("kart");
            kartObject.transform().SetPosition(kAway);
            body = &kartObject.AddComponent<Rigidbody>();
            auto& capsule = kartObject.AddComponent<CapsuleCollider>();
            capsule.radius = 0.5f;
            capsule.height = 2;
            capsule.direction = 2;
            kart = &kartObject.AddComponent<KartMovement>();
            kart->defaultStats = KartStats(1.0f);
            kart->defaultStats.topSpeed = kTopSpeed;
            kart->kart = &bodyModifier;
        });
        Step(1);
    }

    // Drives the kart to `where` in the next fixed step.
    void DriveTo(glm::vec3 where) {
        body->MovePosition(where);
        Step(1);
    }
    float topSpeed() const { return kart->CurrentStats().topSpeed; }
    long boosts() const {
        auto list = kart->currentModifiers();
        return std::count(list.begin(), list.end(), static_cast<IKartModifier*>(&pad->boostStats));
    }
};

TEST_F(KartSpeedPadTest, BoostCountsFromTheNextStepAfterTheKartsOwnModifiersAndEndsAfterItsDuration) {
    EXPECT_EQ(topSpeed(), kTopSpeed + kBodyBonus);
    DriveTo(kOnPad);
    EXPECT_EQ(boosts(), 1) << "added within the trigger call";
    EXPECT_EQ(topSpeed(), kTopSpeed + kBodyBonus) << "this step's stats were folded before the entry";
    Step(1);
    EXPECT_EQ(topSpeed(), (kTopSpeed + kBodyBonus) * kBoost) << "after the kart's own modifier";
    EXPECT_EQ(kart->CurrentStats().acceleration, 1.0f) << "other stats untouched";
    DriveTo(kFarAway);  // leaving does not end the boost
    StepSeconds(0.9);
    EXPECT_EQ(topSpeed(), (kTopSpeed + kBodyBonus) * kBoost);
    StepSeconds(0.2);
    EXPECT_EQ(boosts(), 0);
    EXPECT_EQ(topSpeed(), kTopSpeed + kBodyBonus);
    EXPECT_EQ(kart->currentModifiers().size(), 1u) << "the kart's own modifier stays";
}

TEST_F(KartSpeedPadTest, APausedGameNeverEndsABoost) {
    DriveTo(kOnPad);
    engine.time().SetTimeScale(0);
    Step(1000);  // 20 s of real time
    EXPECT_EQ(boosts(), 1);
    engine.time().SetTimeScale(1);
    StepSeconds(0.9);
    EXPECT_EQ(boosts(), 1) << "the wait resumes where it stood";
    StepSeconds(0.2);
    EXPECT_EQ(boosts(), 0);
}

TEST_F(KartSpeedPadTest, TwoOverlappingBoostsApplyTwiceAndEndOnTheirOwnTimers) {
    DriveTo(kOnPad);
    DriveTo(kAway);
    StepSeconds(0.36);
    DriveTo(kOnPad);  // 0.4 s after the first entry
    DriveTo(kAway);
    EXPECT_EQ(boosts(), 2);
    const float base = kTopSpeed + kBodyBonus;
    EXPECT_FLOAT_EQ(topSpeed(), base * kBoost * kBoost);
    StepSeconds(0.6);  // the first has run out, the second has not
    EXPECT_EQ(boosts(), 1);
    EXPECT_FLOAT_EQ(topSpeed(), base * kBoost);
    StepSeconds(0.4);
    EXPECT_EQ(boosts(), 0);
    EXPECT_FLOAT_EQ(topSpeed(), base);
}

TEST_F(KartSpeedPadTest, AZeroDurationBoostMayCoverNoFixedStep) {
    pad->duration = 0;
    body->MovePosition(kOnPad);
    // Half-step frames: the frame after the one whose fixed step saw the
    // entry has no fixed step of its own.
    while (boosts() == 0 && engine.time().frameCount() < 100) Step(1, 0.01);
    ASSERT_EQ(boosts(), 1);
    Step(1, 0.01);
    EXPECT_EQ(boosts(), 0) << "removed at the routine's first resumption";
    for (int i = 0; i < 10; ++i) {
        Step(1, 0.01);
        EXPECT_EQ(topSpeed(), kTopSpeed + kBodyBonus);
    }
}

TEST_F(KartSpeedPadTest, AnythingButAKartPassesThroughUnchanged) {
    // A rigid body without kart movement drives through the pad.
    auto& crate = scene().CreateObject("crate");
    crate.transform().SetPosition(kAway);
    auto& crateBody = crate.AddComponent<Rigidbody>();
    crate.AddComponent<SphereCollider>();
    Step(1);
    crateBody.MovePosition(kOnPad);
    Step(2);
    // A collider without a rigid body, told directly (static things never enter).
    auto& post = scene().CreateObject("post").AddComponent<BoxCollider>();
    pad->OnTriggerEnter(post);
    EXPECT_EQ(scene().routineCount(), 0u);
    EXPECT_EQ(boosts(), 0);
    EXPECT_EQ(topSpeed(), kTopSpeed + kBodyBonus);
}

TEST_F(KartSpeedPadTest, TheRoutineIsMadeUnstartedAndBelongsToTheKart) {
    Routine boost = pad->KartModifier(*kart, 0.5f);
    EXPECT_EQ(boosts(), 0) << "nothing happens before it is started";
    kart->StartRoutine(std::move(boost));
    EXPECT_EQ(boosts(), 1);
    // The kart goes: its routine goes with it, and the pad is untouched.
    scene().Destroy(kart->gameObject());
    Step(1);
    EXPECT_EQ(scene().routineCount(), 0u);
    StepSeconds(1);
}

TEST_F(KartSpeedPadTest, ADestroyedPadTakesItsBoostOffTheKart) {
    DriveTo(kOnPad);
    DriveTo(kAway);
    ASSERT_EQ(boosts(), 1);
    scene().Destroy(pad->gameObject());
    Step(1);
    // The kart's list no longer refers to the freed modifier; the routine
    // still ends on time and removes nothing else.
    ASSERT_EQ(kart->currentModifiers().size(), 1u);
    EXPECT_EQ(kart->currentModifiers()[0], &bodyModifier);
    StepSeconds(1.5);
    EXPECT_EQ(kart->currentModifiers().size(), 1u);
    EXPECT_EQ(topSpeed(), kTopSpeed + kBodyBonus);
}

// Through the real trigger: the boost routine runs on the kart, so a kart
// destroyed during a boost takes its routine with it (run on the pad, the
// routine would outlive the kart and resume on freed memory).
TEST_F(KartSpeedPadTest, AKartDestroyedDuringATriggeredBoostTakesTheBoostRoutineWithIt) {
    DriveTo(kOnPad);
    ASSERT_EQ(boosts(), 1);
    ASSERT_EQ(scene().routineCount(), 1u);
    scene().Destroy(kart->gameObject());
    Step(1);
    EXPECT_EQ(scene().routineCount(), 0u);
    StepSeconds(1.5);  // past the boost's end: nothing left to resume
    EXPECT_EQ(scene().routineCount(), 0u);
    EXPECT_NE(scene().Find("pad"), nullptr);
}

}  // namespace
