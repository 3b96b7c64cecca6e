/*
 * Checks how a scene finds its components and what is left of them after a reload. The lookup
 * tests build small object trees and ask for components by class or by interface, upwards through
 * parents or across the scene. The reload test fills a scene with components that each hold a
 * timer, a routine and a listener on an event outside the scene, then counts what survives. Scenes
 * are built by a function that runs on loading; Start comes later, in the next frame.
 */
#include <gtest/gtest.h>

#include "tests/engine/core/Recorder.h"
#include "tests/support/SceneFixture.h"

using namespace engine;
using testing_support::Journal;

namespace {

// Not derived from Component, so finding a component through it needs a run-time cast across to
// another base class.
struct IRacerLike {
    virtual ~IRacerLike() = default;
    virtual int id() const = 0;
};

class RacerLike : public Component, public IRacerLike {
public:
    explicit RacerLike(int id) : m_Id(id) {}
    int id() const override { return m_Id; }

private:
    int m_Id;
};

class Plain : public Component {};

class SceneTest : public testing_support::SceneFixture {};

TEST_F(SceneTest, GetComponentFindsByClassAndByInterface) {
    Load([](Scene& s) {
        auto& o = s.CreateObject("kart");
        o.AddComponent<Plain>();
        o.AddComponent<RacerLike>(7);
    });
    GameObject* kart = scene().Find("kart");
    ASSERT_NE(kart, nullptr);
    EXPECT_NE(kart->GetComponent<Plain>(), nullptr);
    ASSERT_NE(kart->GetComponent<IRacerLike>(), nullptr);
    EXPECT_EQ(kart->GetComponent<IRacerLike>()->id(), 7);
    // The interface pointer may differ in address from the component's, so it is cast back to the
    // class before the two are compared.
    EXPECT_EQ(kart->GetComponent<RacerLike>(), dynamic_cast<RacerLike*>(kart->GetComponent<IRacerLike>()));
}

TEST_F(SceneTest, GetComponentInParentLooksAtSelfThenUp) {
    Load([](Scene& s) {
        auto& root = s.CreateObject("root");
        root.AddComponent<RacerLike>(1);
        auto& mid = s.CreateObject("mid", &root);
        s.CreateObject("leaf", &mid);
        mid.AddComponent<Plain>();
    });
    GameObject* leaf = scene().Find("leaf");
    // The leaf has no component of its own: the search passes mid, which has only a Plain, and
    // ends at root.
    EXPECT_EQ(leaf->GetComponentInParent<IRacerLike>()->id(), 1);
    EXPECT_EQ(leaf->GetComponentInParent<Plain>(), scene().Find("mid")->GetComponent<Plain>());
    // Plain sits on mid, below root, and the search does not go down.
    EXPECT_EQ(scene().Find("root")->GetComponentInParent<Plain>(), nullptr);
}

TEST_F(SceneTest, FindObjectsImplementingListsActiveOnesInCreationOrder) {
    Load([](Scene& s) {
        s.CreateObject("a").AddComponent<RacerLike>(1);
        s.CreateObject("b").AddComponent<RacerLike>(2);
        auto& c = s.CreateObject("c");
        c.AddComponent<RacerLike>(3);
        c.SetActive(false);
        s.CreateObject("d").AddComponent<RacerLike>(4);
    });
    std::vector<int> ids;
    for (auto* r : scene().FindObjectsImplementing<IRacerLike>()) ids.push_back(r->id());
    // The third racer's object is inactive, so 3 is missing and the others keep their order.
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 4}));
}

// Counts destructor runs and keeps a timer, a routine and a listener alive.
struct Census {
    int alive = 0;
    int timerCalls = 0;
    int listenerCalls = 0;
};

class Busy : public Component {
public:
    Busy(Census& c, Event<int>& appEvent) : m_Census(&c), m_AppEvent(&appEvent) { ++m_Census->alive; }
    ~Busy() override { --m_Census->alive; }

protected:
    void Start() override {
        InvokeRepeating("tick", [this] { ++m_Census->timerCalls; }, 0.1f, 0.1f);
        // The routine never finishes by itself, so it counts as running until something ends it.
        StartRoutine(Spin());
        // A listener on something that outlives the scene must go with the component.
        m_Listener = m_AppEvent->AddListener([this](int) { ++m_Census->listenerCalls; });
    }

private:
    Routine Spin() {
        // Gives the coroutine frame heap memory of its own, which is freed only if the frame is
        // destroyed properly.
        std::vector<int> someFrameState(100, 1);
        for (;;) co_await NextFrame{};
    }
    Census* m_Census;
    Event<int>* m_AppEvent;
    ScopedConnection m_Listener;
};

TEST_F(SceneTest, ReloadEndsEveryTimerRoutineAndListenerAndRunsEveryDestructor) {
    Census census;
    Event<int> appEvent;  // lives outside the scene, like an engine-wide event
    int builds = 0;
    engine.RegisterScene("SampleScene", [&](Scene& s) {
        ++builds;
        for (int i = 0; i < 5; ++i) {
            auto& o = s.CreateObject("busy" + std::to_string(i));
            o.AddComponent<Busy>(census, appEvent);
            // Five objects with one child each make ten Busy components, and so ten timers and ten
            // routines.
            s.CreateObject("child", &o).AddComponent<Busy>(census, appEvent);
        }
    });
    ASSERT_TRUE(engine.LoadSceneNow("SampleScene").ok());
    Step(10);
    EXPECT_EQ(census.alive, 10);
    EXPECT_EQ(scene().routineCount(), 10u);
    EXPECT_EQ(scene().timers().count(), 10u);

    engine.LoadScene("SampleScene");
    // LoadScene only asks for the reload, unlike LoadSceneNow above, which has built the scene by
    // the time it returns.
    EXPECT_EQ(builds, 1);  // not before the end of the frame
    Step(1);
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(scene().routineCount(), 0u);
    EXPECT_EQ(scene().timers().count(), 0u);
    EXPECT_EQ(census.alive, 10);  // the old ten are gone, ten new ones built
    EXPECT_EQ(appEvent.listenerCount(), 0u);  // new ones start listening in Start, next frame
    Step(1);
    // Ten and not twenty: the connections of the old components went with them.
    EXPECT_EQ(appEvent.listenerCount(), 10u);

    census.listenerCalls = 0;
    appEvent.Invoke(1);
    EXPECT_EQ(census.listenerCalls, 10);
    // Done while census and appEvent still exist, because the Busy destructors write to the first
    // and their connections belong to the second.
    engine.UnloadScene();
    EXPECT_EQ(census.alive, 0);
    EXPECT_EQ(appEvent.listenerCount(), 0u);
}

TEST_F(SceneTest, LoadingAnUnknownSceneIsAnErrorNotACrash) {
    auto loaded = engine.LoadSceneNow("Nowhere");
    ASSERT_FALSE(loaded.ok());
    EXPECT_NE(loaded.error().find("Nowhere"), std::string::npos);
}

}  // namespace
