// The bounce sparks: the capsule clamp at wake-up and one burst per bounce.
#include "game/kart/EmitParticlesOnKartBounce.h"

#include <gtest/gtest.h>

#include "engine/physics/Colliders.h"
#include "game/kart/KartMovement.h"
#include "tests/support/SceneFixture.h"

namespace {

using KartGame::KartSystems::KartMovement;

class EmitParticlesOnKartBounceTest : public testing_support::SceneFixture {
protected:
    KartMovement* movement = nullptr;
    engine::CapsuleCollider* capsule = nullptr;
    engine::ParticleBurst* burst = nullptr;
    EmitParticlesOnKartBounce* sparks = nullptr;

    void Build(float capsuleHeight) {
        Load([&](engine::Scene& s) {
            auto& kart = s.CreateObject("Kart");
            capsule = &kart.AddComponent<engine::CapsuleCollider>();
            capsule->height = capsuleHeight;
            capsule->direction = 2;
            movement = &kart.AddComponent<KartMovement>();
            auto& model = s.CreateObject("Model", &kart);
            auto& o = s.CreateObject("Sparks", &model);  // two levels down: found in the ancestors
            burst = &o.AddComponent<engine::ParticleBurst>();
            sparks = &o.AddComponent<EmitParticlesOnKartBounce>();
        });
    }
};

TEST_F(EmitParticlesOnKartBounceTest, WakeUpClampsTheKartsCapsuleHeightToZeroToOne) {
    const std::pair<float, float> cases[] = {{2.0f, 1.0f}, {0.8f, 0.8f}, {1.0f, 1.0f}, {-0.5f, 0.0f}};
    for (auto [height, want] : cases) {
        Build(height);
        EXPECT_EQ(capsule->height, want) << height;
        engine.UnloadScene();
    }
}

TEST_F(EmitParticlesOnKartBounceTest, ABouncePlaysExactlyOneBurst) {
    Build(1);
    // What one Play() of a burst with this seed throws, to tell one burst from two.
    Load([](engine::Scene&) {}, "Reference");
    auto& reference = engine.activeScene()->CreateObject("Reference").AddComponent<engine::ParticleBurst>();
    reference.Play();
    const auto once = reference.particles();
    engine.UnloadScene();

    Build(1);
    EXPECT_FALSE(burst->isPlaying());
    // Switching the sparks off and on again must not listen twice.
    sparks->gameObject().SetActive(false);
    sparks->gameObject().SetActive(true);
    movement->OnKartCollision.Invoke();
    ASSERT_TRUE(burst->isPlaying());
    ASSERT_EQ(burst->particles().size(), once.size());
    for (std::size_t i = 0; i < once.size(); ++i)
        EXPECT_EQ(burst->particles()[i].velocity, once[i].velocity) << "a second burst throws other directions";

    Step(1, 0.02);
    EXPECT_GT(burst->particles()[0].age, 0) << "no burst without a bounce";
    movement->OnKartCollision.Invoke();
    EXPECT_EQ(burst->particles()[0].age, 0) << "the next bounce starts a new one";

    // Sparks that go before the kart stop listening.
    engine.activeScene()->Destroy(sparks->gameObject());
    Step(1, 0.02);
    movement->OnKartCollision.Invoke();
}

}  // namespace
