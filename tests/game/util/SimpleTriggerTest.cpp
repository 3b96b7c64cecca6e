#include <gtest/gtest.h>

#include "engine/physics/Physics.h"
#include "game/util/SimpleTrigger.h"
#include "tests/support/SceneFixture.h"

namespace {

// A 2-unit trigger box at the origin; two karts (a rigid body and a sphere
// each) start 5 units away and are driven through it by fixed-step moves.
class SimpleTriggerTest : public testing_support::SceneFixture {
protected:
    SimpleTrigger* trigger = nullptr;
    engine::Rigidbody* kart = nullptr;
    engine::Rigidbody* otherKart = nullptr;
    engine::GameObject* looseCollider = nullptr;
    int fired = 0;

    engine::Rigidbody* MakeKart(engine::Scene& s, const char* name, float x) {
        auto& o = s.CreateObject(name);
        o.transform().SetPosition({x, 0, -5});
        o.AddComponent<engine::SphereCollider>().radius = 0.4f;
        return &o.AddComponent<engine::Rigidbody>();
    }

    void SetUp() override {
        Load([&](engine::Scene& s) {
            auto& volume = s.CreateObject("finish");
            auto& box = volume.AddComponent<engine::BoxCollider>();
            box.size = {4, 2, 2};
            box.isTrigger = true;
            trigger = &volume.AddComponent<SimpleTrigger>();
            trigger->onTriggerEnter.AddListener([this] { ++fired; });
            kart = MakeKart(s, "kart", -1);
            otherKart = MakeKart(s, "other", 1);
        });
    }

    // Moves both karts to z in one fixed step.
    void DriveTo(float z) {
        for (auto* body : {kart, otherKart}) {
            glm::vec3 p = body->position();
            body->MovePosition({p.x, p.y, z});
        }
        Step(1, 0.02);
    }
};

TEST_F(SimpleTriggerTest, WithoutATriggerBodyNeverFires) {
    DriveTo(0);
    DriveTo(5);
    DriveTo(0);
    EXPECT_EQ(fired, 0);
}

TEST_F(SimpleTriggerTest, FiresOnceForEachEntryOfItsOwnBodyOnly) {
    trigger->triggerBody = kart;
    DriveTo(0);  // both karts enter: only one is ours
    EXPECT_EQ(fired, 1);
    DriveTo(0.2f);  // still inside: no new entry
    EXPECT_EQ(fired, 1);
    DriveTo(5);
    DriveTo(0);
    EXPECT_EQ(fired, 2);
}

}  // namespace
