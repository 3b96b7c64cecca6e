#include <gtest/gtest.h>

#include "game/util/SimpleTrigger.h"
#include "tests/support/SceneFixture.h"

namespace {

// Stand-ins for two rigid bodies of the collision world: only their identity matters.
struct Body {
    int id;
};

class SimpleTriggerTest : public testing_support::SceneFixture {
protected:
    Body kart{1}, otherKart{2};
    SimpleTrigger* trigger = nullptr;
    int fired = 0;

    void SetUp() override {
        Load([&](engine::Scene& s) {
            trigger = &s.CreateObject("finish").AddComponent<SimpleTrigger>();
            trigger->onTriggerEnter.AddListener([this] { ++fired; });
        });
    }
};

TEST_F(SimpleTriggerTest, WithoutATriggerBodyNeverFires) {
    trigger->OnTriggerEnter(&kart);
    trigger->OnTriggerEnter(nullptr);  // a collider with no rigid body
    EXPECT_EQ(fired, 0);
}

TEST_F(SimpleTriggerTest, FiresOnlyForItsOwnBody) {
    trigger->triggerBody = &kart;
    trigger->OnTriggerEnter(&otherKart);
    trigger->OnTriggerEnter(nullptr);
    EXPECT_EQ(fired, 0);
    trigger->OnTriggerEnter(&kart);
    EXPECT_EQ(fired, 1);
    trigger->OnTriggerEnter(&kart);  // each entry counts
    EXPECT_EQ(fired, 2);
}

TEST_F(SimpleTriggerTest, AnEntryWithNoListenerDoesNothing) {
    trigger->onTriggerEnter.RemoveAllListeners();
    trigger->triggerBody = &kart;
    trigger->OnTriggerEnter(&kart);
    EXPECT_EQ(fired, 0);
}

}  // namespace
