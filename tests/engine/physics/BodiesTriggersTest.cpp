// Kinematic bodies and trigger entries, stepped through real frames.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "tests/engine/physics/PhysicsFixture.h"

using namespace physics_test;

namespace {

// Runs a test's code in every FixedUpdate / Update of its object.
class Script : public Component {
public:
    std::function<void()> fixed, update;

protected:
    void FixedUpdate() override {
        if (fixed) fixed();
    }
    void Update() override {
        if (update) update();
    }
};

struct Entry {
    Collider* other;
    Rigidbody* body;
    glm::vec3 bodyPosition;  // where the entering body stood when told
    std::int64_t frame;
};

class EntryLog : public Component, public ITriggerListener {
public:
    std::vector<Entry> entries;
    void OnTriggerEnter(Collider& other) override {
        Rigidbody* body = other.attachedRigidbody();
        entries.push_back({&other, body, body ? body->position() : glm::vec3(NAN), time().frameCount()});
    }
};

class BodiesTriggersTest : public PhysicsFixture {
protected:
    // A kart-like body: rigid body and a capsule along Z on one object.
    Rigidbody& Kart(const std::string& name, glm::vec3 position) {
        auto& capsule = Capsule(name, position, 0.5f, 2, 2);
        return capsule.gameObject().AddComponent<Rigidbody>();
    }
    EntryLog& Trigger(const std::string& name, glm::vec3 position, glm::vec3 size) {
        auto& box = Box(name, position, size);
        box.isTrigger = true;
        return box.gameObject().AddComponent<EntryLog>();
    }
};

TEST_F(BodiesTriggersTest, MovesTakeEffectAtThePhysicsStepOfTheirFixedStep) {
    auto& body = Kart("kart", {0, 0, 0});
    auto& mover = body.gameObject().AddComponent<Script>();
    auto& spinner = Kart("spinner", {50, 0, 0});
    auto& watcher = Object("watcher", {0, 0, 0}).AddComponent<Script>();  // runs after the mover
    std::vector<float> seenInStep, seenByWatcher;
    std::vector<float> rayDistances;
    mover.fixed = [&] {
        // A query in this step sees the body where the last step put it.
        RaycastHit hit;
        world->Raycast({{0, 0, -10}, {0, 0, 1}}, hit, 100, LayerMask::Everything(), QueryTriggerInteraction::Ignore);
        rayDistances.push_back(hit.distance);
        body.MovePosition(body.position() + glm::vec3(0, 0, 1));
        seenInStep.push_back(body.position().z);
    };
    watcher.fixed = [&] {
        seenByWatcher.push_back(body.position().z);
        spinner.MoveRotation(Yaw(10) * spinner.rotation());
    };
    Step(3);
    EXPECT_EQ(seenInStep, (std::vector<float>{0, 1, 2})) << "not moved before the physics step";
    EXPECT_EQ(seenByWatcher, (std::vector<float>{0, 1, 2}));
    // The capsule's cap is 1 behind its centre: the ray meets it at 10 - 1 + z.
    ASSERT_EQ(rayDistances.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(rayDistances[i], 9.0f + i, 1e-3f);
    EXPECT_EQ(body.transform().position(), glm::vec3(0, 0, 3)) << "the transform is the body's pose";
    EXPECT_NEAR(glm::degrees(glm::angle(spinner.rotation())), 30.0f, 1e-3f);
    EXPECT_NEAR(glm::degrees(glm::angle(spinner.transform().rotation())), 30.0f, 1e-3f);
}

TEST_F(BodiesTriggersTest, ARotationWrittenBetweenStepsIsTheBodysLiveRotation) {
    auto& body = Kart("kart", {0, 0, 0});
    auto& script = body.gameObject().AddComponent<Script>();
    float yaw = 0;
    std::vector<float> seen;
    script.update = [&] {
        yaw += 5;
        body.transform().SetRotation(Yaw(yaw));  // as the auto-steering does
    };
    script.fixed = [&] { seen.push_back(glm::degrees(glm::angle(body.rotation()))); };
    Step(3);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_NEAR(seen[0], 0, 1e-3f);
    EXPECT_NEAR(seen[1], 5, 1e-3f);
    EXPECT_NEAR(seen[2], 10, 1e-3f);
}

TEST_F(BodiesTriggersTest, EnteringStayingLeavingAndReenteringGivesTwoEntries) {
    auto& log = Trigger("pad", {0, 0, 5}, {4, 2, 2});  // z from 4 to 6
    auto& body = Kart("kart", {0, 0, -10});
    auto& script = body.gameObject().AddComponent<Script>();
    // Where the kart goes in each step.
    const std::vector<float> path = {-10, 5, 5.2f, 4.8f, 20, 20, 5, 5};
    std::size_t step = 0;
    script.fixed = [&] {
        if (step < path.size()) body.MovePosition({0, 0, path[step++]});
    };
    Step(static_cast<int>(path.size()));
    ASSERT_EQ(log.entries.size(), 2u);
    const auto& capsule = *body.GetComponent<CapsuleCollider>();
    for (const Entry& e : log.entries) {
        EXPECT_EQ(e.other, &capsule);
        EXPECT_EQ(e.body, &body);
        EXPECT_EQ(e.bodyPosition, glm::vec3(0, 0, 5)) << "told after the step's moves";
    }
    EXPECT_EQ(log.entries[0].frame, 2);
    EXPECT_EQ(log.entries[1].frame, 7);
}

TEST_F(BodiesTriggersTest, OnlyOverlapsCountAndStaticSceneryNeverEnters) {
    auto& log = Trigger("gate", {0, 0, 0}, {2, 2, 2});
    // Turned by 45 degrees, the gate's bounding box reaches 1.41 along X and Z
    // while its faces stay 1 from the centre.
    log.transform().SetRotation(Yaw(45));
    Box("static wall", {0, 0, 0}, {1, 1, 1});  // inside the gate from the start, no body
    auto& ball = Sphere("ball", {1.2f, 0, 1.2f}, 0.2f);  // in the bounding box, 0.5 from the gate
    auto& body = ball.gameObject().AddComponent<Rigidbody>();
    Step(2);
    EXPECT_TRUE(log.entries.empty());
    body.MovePosition({0.6f, 0, 0.6f});
    Step(1);
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].body, &body);
}

TEST_F(BodiesTriggersTest, AMovingTriggerEntersStaticColliders) {
    auto& log = Trigger("sensor", {0, 0, -10}, {1, 1, 1});
    auto& body = log.gameObject().AddComponent<Rigidbody>();
    Box("post", {0, 0, 0}, {1, 1, 1});
    Step(1);
    body.MovePosition({0, 0, 0.5f});
    Step(1);
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].other->gameObject().name(), "post");
    EXPECT_EQ(log.entries[0].body, nullptr);
}

TEST_F(BodiesTriggersTest, SwitchingACollidersOffInsideAndOnAgainIsANewEntry) {
    auto& log = Trigger("pad", {0, 0, 0}, {4, 4, 4});
    auto& body = Kart("kart", {0, 0, 0});
    Step(2);
    ASSERT_EQ(log.entries.size(), 1u);
    auto& capsule = *body.GetComponent<CapsuleCollider>();
    capsule.SetEnabled(false);
    Step(1);
    capsule.SetEnabled(true);
    Step(1);
    EXPECT_EQ(log.entries.size(), 2u);
}

TEST_F(BodiesTriggersTest, EveryEnabledListenerOnTheTriggerHearsEachEntryOnce) {
    auto& first = Trigger("pad", {0, 0, 0}, {4, 4, 4});
    auto& second = first.gameObject().AddComponent<EntryLog>();
    auto& off = first.gameObject().AddComponent<EntryLog>();
    off.SetEnabled(false);
    auto& body = Kart("kart", {0, 0, 10});
    Step(1);
    body.MovePosition({0, 0, 0});
    Step(3);
    EXPECT_EQ(first.entries.size(), 1u);
    EXPECT_EQ(second.entries.size(), 1u);
    EXPECT_TRUE(off.entries.empty());
}

// A listener that destroys what entered, and one that switches its own trigger off.
class Destroyer : public Component, public ITriggerListener {
public:
    void OnTriggerEnter(Collider& other) override { scene().Destroy(other.gameObject()); }
};

TEST_F(BodiesTriggersTest, ListenersMayDestroyOrSwitchOffDuringEntries) {
    auto& box = Box("trap", {0, 0, 0}, {4, 4, 4});
    box.isTrigger = true;
    box.gameObject().AddComponent<Destroyer>();
    auto& log = Trigger("second trap", {0, 0, 0}, {4, 4, 4});
    Kart("kart", {0, 0, 0});
    Step(3);
    EXPECT_EQ(s->Find("kart"), nullptr);
    // Which trigger is told first is the world's business; the second one
    // hears of the kart only if it came first.
    EXPECT_LE(log.entries.size(), 1u);
    EXPECT_EQ(world->colliderCount(), 2u);
}

TEST_F(BodiesTriggersTest, ReloadingTheSceneFreesEveryColliderAndBody) {
    for (int round = 0; round < 3; ++round) {
        Load([](Scene& scene) {
            auto& o = scene.CreateObject("kart");
            o.AddComponent<CapsuleCollider>();
            o.AddComponent<Rigidbody>();
            auto& pad = scene.CreateObject("pad");
            pad.AddComponent<BoxCollider>().isTrigger = true;
            pad.AddComponent<EntryLog>();
        });
        Step(2);
        ASSERT_NE(scene().FindSystem<PhysicsWorld>(), nullptr);
        EXPECT_EQ(scene().FindSystem<PhysicsWorld>()->colliderCount(), 2u);
        EXPECT_EQ(scene().Find("pad")->GetComponent<EntryLog>()->entries.size(), 1u);
    }
}

}  // namespace

namespace {

TEST_F(BodiesTriggersTest, EntriesInOneStepComeInTheOrderTheCollidersCame) {
    auto& log = Trigger("finish line", {0, 0, 0}, {40, 4, 2});
    // Freed memory is reused by the karts made next, so their addresses need
    // not follow the order in which they were made.
    for (int i = 0; i < 6; ++i) s->Destroy(Box("scrap" + std::to_string(i), {0, 50, 0}, {1, 1, 1}).gameObject());
    Step(1);
    std::vector<Rigidbody*> karts;
    for (int i = 0; i < 6; ++i) karts.push_back(&Kart("kart" + std::to_string(i), {-15.0f + 6 * i, 0, -10}));
    Step(1);
    for (Rigidbody* kart : karts) kart->MovePosition(kart->position() + glm::vec3(0, 0, 10));
    Step(1);
    ASSERT_EQ(log.entries.size(), karts.size());
    for (std::size_t i = 0; i < karts.size(); ++i) EXPECT_EQ(log.entries[i].body, karts[i]) << i;
}

}  // namespace
