/*
 * Pins down when a scene calls its components, from waking to destruction. Recorders and probes
 * write the calls they get into a shared Journal, and the cases compare its whole contents, so a
 * missing, extra or misplaced call fails. Load builds the objects and wakes them, Step runs frames
 * of a given length, and Clear drops the entries already dealt with.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/engine/core/Recorder.h"
#include "tests/support/SceneFixture.h"

using namespace engine;
using testing_support::Journal;
using testing_support::Recorder;
using ::testing::ElementsAre;

namespace {

class LifecycleTest : public testing_support::SceneFixture {
protected:
    Journal j;
};

TEST_F(LifecycleTest, AwakeEverywhereThenEnableThenStartBeforeTheFirstFrame) {
    Load([&](Scene& s) {
        s.CreateObject("a").AddComponent<Recorder>(j, "a");
        auto& b = s.CreateObject("b");
        b.AddComponent<Recorder>(j, "b1");
        b.AddComponent<Recorder>(j, "b2");
    });
    // Each phase covers all objects before the next begins, so no OnEnable runs ahead of another
    // component's Awake. Start is still absent: it waits for the first frame.
    EXPECT_THAT(j.entries, ElementsAre("a.Awake", "b1.Awake", "b2.Awake", "a.OnEnable", "b1.OnEnable", "b2.OnEnable"));
    j.Clear();
    // 0.02 s is exactly one fixed step, so each component gets a single FixedUpdate.
    Step(1, 0.02);
    EXPECT_THAT(j.entries,
                ElementsAre("a.Start", "b1.Start", "b2.Start", "a.FixedUpdate", "b1.FixedUpdate", "b2.FixedUpdate",
                            "a.Update", "b1.Update", "b2.Update", "a.LateUpdate", "b1.LateUpdate", "b2.LateUpdate"));
}

// One frame in the fixed order: fixed steps, Update, timers, routines, LateUpdate.
class OrderProbe : public Component {
public:
    explicit OrderProbe(Journal& j) : m_J(&j) {}

protected:
    void Start() override {
        InvokeRepeating("Tick", [this] { m_J->Add("timer"); }, 0.0f, 0.02f);
        StartRoutine(Loop());
    }
    void FixedUpdate() override { m_J->Add("fixed"); }
    void Update() override { m_J->Add("update"); }
    void LateUpdate() override { m_J->Add("late"); }

private:
    Routine Loop() {
        for (;;) {
            // Waiting before the first entry means the routine writes nothing in the frame that
            // started it, then once per frame.
            co_await NextFrame{};
            m_J->Add("routine");
        }
    }
    Journal* m_J;
};

class PhysicsProbe : public SceneSystem {
public:
    explicit PhysicsProbe(Scene&) {}
    // Null until the test sets it, because GetOrCreateSystem builds the system from the scene
    // alone; FixedStep checks for that.
    Journal* journal = nullptr;
    void FixedStep(float dt) override {
        EXPECT_FLOAT_EQ(dt, 0.02f);
        if (journal) journal->Add("physics");
    }
};

TEST_F(LifecycleTest, OneFrameRunsInTheFixedOrder) {
    Load([&](Scene& s) {
        s.CreateObject("probe").AddComponent<OrderProbe>(j);
        s.GetOrCreateSystem<PhysicsProbe>().journal = &j;
    });
    Step(1, 0.02);  // first frame: the routine was started this frame, so it waits
    j.Clear();
    // 0.04 s holds two 0.02 s steps, so components and physics alternate twice before the single
    // update, and the 0.02 s timer makes two calls in a row.
    Step(1, 0.04);
    EXPECT_THAT(j.entries, ElementsAre("fixed", "physics", "fixed", "physics", "update", "timer", "timer", "routine",
                                       "late"));
}

TEST_F(LifecycleTest, InactiveObjectWakesOnlyWhenFirstActivated) {
    GameObject* hidden = nullptr;
    Load([&](Scene& s) {
        hidden = &s.CreateObject("hidden");
        // Leaves the per-frame calls out of the journal; Start, OnEnable and the like are still
        // written.
        hidden->AddComponent<Recorder>(j, "h").recordFrames = false;
        hidden->SetActive(false);
    });
    Step(3);
    EXPECT_TRUE(j.entries.empty());
    hidden->SetActive(true);
    EXPECT_THAT(j.entries, ElementsAre("h.Awake", "h.OnEnable"));
    Step(1);
    hidden->SetActive(false);
    hidden->SetActive(true);
    // Switching off and on again repeats only OnDisable and OnEnable; Awake and Start happen once.
    EXPECT_THAT(j.entries, ElementsAre("h.Awake", "h.OnEnable", "h.Start", "h.OnDisable", "h.OnEnable"));
}

TEST_F(LifecycleTest, ActivationWakesADisabledComponentWithoutEnablingIt) {
    GameObject* hidden = nullptr;
    Recorder* r = nullptr;
    Load([&](Scene& s) {
        hidden = &s.CreateObject("hidden");
        r = &hidden->AddComponent<Recorder>(j, "h");
        r->recordFrames = false;
        r->SetEnabled(false);
        hidden->SetActive(false);
    });
    hidden->SetActive(true);
    Step(1);
    // Awake depends on the object being active, while OnEnable and Start also need the component
    // enabled, so a frame passes without them.
    EXPECT_THAT(j.entries, ElementsAre("h.Awake"));
    r->SetEnabled(true);
    // No Start yet, since no frame has run after enabling.
    EXPECT_THAT(j.entries, ElementsAre("h.Awake", "h.OnEnable"));
}

TEST_F(LifecycleTest, DeactivatingAParentDisablesTheChildrenAndStopsTheirFrames) {
    GameObject* parent = nullptr;
    Load([&](Scene& s) {
        parent = &s.CreateObject("parent");
        s.CreateObject("child", parent).AddComponent<Recorder>(j, "c");
    });
    Step(1);
    j.Clear();
    parent->SetActive(false);
    Step(2);
    // The child is never switched itself; its parent's state alone brings one OnDisable and then
    // silence for two frames.
    EXPECT_THAT(j.entries, ElementsAre("c.OnDisable"));
}

TEST_F(LifecycleTest, DisabledComponentStartsWhenFirstEnabled) {
    Recorder* r = nullptr;
    Load([&](Scene& s) {
        r = &s.CreateObject("o").AddComponent<Recorder>(j, "r");
        r->recordFrames = false;
        r->SetEnabled(false);
    });
    Step(2);
    EXPECT_THAT(j.entries, ElementsAre("r.Awake"));
    r->SetEnabled(true);
    Step(1);
    EXPECT_THAT(j.entries, ElementsAre("r.Awake", "r.OnEnable", "r.Start"));
}

// Creates a child object from Update; the new component runs from the next frame.
class Spawner : public Component {
public:
    explicit Spawner(Journal& j) : m_J(&j) {}

protected:
    void Update() override {
        if (m_Done) return;
        // Spawns once only; otherwise each frame would add another "s" to the journal.
        m_Done = true;
        scene().CreateObject("spawned").AddComponent<Recorder>(*m_J, "s");
    }

private:
    Journal* m_J;
    bool m_Done = false;
};

TEST_F(LifecycleTest, ComponentAddedDuringAFrameWakesAtOnceAndRunsFromTheNextFrame) {
    Load([&](Scene& s) { s.CreateObject("spawner").AddComponent<Spawner>(j); });
    Step(1, 0.01);  // no fixed step in a 0.01 s frame
    EXPECT_THAT(j.entries, ElementsAre("s.Awake", "s.OnEnable"));
    j.Clear();
    // The two 0.01 s frames add up to one 0.02 s fixed step, which is why FixedUpdate appears
    // here, after Start.
    Step(1, 0.01);
    EXPECT_THAT(j.entries, ElementsAre("s.Start", "s.FixedUpdate", "s.Update", "s.LateUpdate"));
}

TEST_F(LifecycleTest, DestroyHappensAtTheEndOfTheFrame) {
    GameObject* doomed = nullptr;
    Load([&](Scene& s) {
        doomed = &s.CreateObject("doomed");
        doomed->AddComponent<Recorder>(j, "d");
        s.CreateObject("child", doomed).AddComponent<Recorder>(j, "c").recordFrames = false;
    });
    Step(1, 0.01);
    j.Clear();
    // Only marks the object and leaves it in place until the frame ends. This frame completes a
    // fixed step and "d" records frame calls, so their absence below shows that marking stops
    // them. Parent and child are both disabled before either is destroyed.
    scene().Destroy(*doomed);
    Step(1, 0.01);
    // Marked objects get no more frame calls; both go at the end of the frame.
    EXPECT_THAT(j.entries, ElementsAre("d.OnDisable", "c.OnDisable", "d.OnDestroy", "c.OnDestroy"));
    EXPECT_EQ(scene().Find("doomed"), nullptr);
    EXPECT_EQ(scene().Find("child"), nullptr);
    // Destroying the parent took the child along, leaving the scene empty.
    EXPECT_EQ(scene().objects().size(), 0u);
}

}  // namespace
