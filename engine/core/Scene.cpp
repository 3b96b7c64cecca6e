/*
 * Drives components through their lifecycle and owns the scene's objects, while the component,
 * start and destroy lists hold plain pointers into them. Attachment, activation and enabling all
 * lead to RefreshEnabled, which wakes a component, reports on/off changes and queues its Start;
 * the update phases then skip whatever has not started. Destruction has two stages: Destroy marks
 * and queues, and FlushDestroyed later runs the last callbacks and frees memory. Routines are kept
 * in a list that may grow while one of them runs, so they are addressed by index.
 */
#include "engine/core/Scene.h"

#include <algorithm>
#include <exception>

#include "engine/core/Engine.h"
#include "engine/core/Guard.h"
#include "engine/core/Log.h"

namespace engine {
Scene::Scene(Engine& engine, std::string name) : m_Engine(&engine), m_Name(std::move(name)) {}

Scene::~Scene() {
    // Going through DestroyNow gives components their OnDisable and OnDestroy while the scene's
    // lists and systems still exist.
    std::vector<GameObject*> all;
    for (auto& o : m_Objects) all.push_back(o.get());
    DestroyNow(std::move(all));
    // Systems last: colliders leave the collision world in their destructors.
    m_Systems.clear();
}

GameObject& Scene::CreateObject(std::string name, GameObject* parent) {
    m_Objects.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    GameObject& object = *m_Objects.back();
    if (parent) object.transform().SetParent(&parent->transform(), false);
    return object;
}

GameObject* Scene::Find(std::string_view name) const {
    for (auto& o : m_Objects)
        if (!o->destroying() && o->name() == name) return o.get();
    return nullptr;
}

void Scene::Destroy(GameObject& object) {
    // Marking covers the whole subtree, so destroying a child of an already doomed parent stops
    // here and is not queued again.
    if (object.destroying()) return;
    MarkDestroying(object);
    m_PendingDestroy.push_back(&object);
}

void Scene::MarkDestroying(GameObject& object) {
    object.m_Destroying = true;
    for (auto& c : object.m_Components) c->m_Destroying = true;
    for (Transform* child : object.transform().children()) MarkDestroying(child->gameObject());
}

void Scene::CallAwake(Component& c) {
    if (c.m_Awoken) return;
    // Set before the call: an Awake that changes its own active state comes back through
    // RefreshEnabled and must not be woken twice. An Awake that throws still counts as done.
    c.m_Awoken = true;
    RunGuarded("Awake", [&] { c.Awake(); });
}

// Brings OnEnable/OnDisable in line with the component's current state.
void Scene::RefreshEnabled(Component& c) {
    // Before the scene is live nothing is reported; Start catches up on every component.
    if (!m_Live || c.m_Destroying) return;
    // Awake comes with the object's first activation, even for a disabled component.
    if (!c.m_Awoken && c.gameObject().activeInHierarchy()) CallAwake(c);
    bool shouldBeOn = c.isActiveAndEnabled();
    if (shouldBeOn == c.m_EnabledNow) return;
    // Holds the state last reported, and is updated before the callback so that a nested change
    // compares against the new state. Enabling an already enabled component therefore calls
    // nothing, and m_Started keeps a later re-enable from queuing Start again.
    c.m_EnabledNow = shouldBeOn;
    if (shouldBeOn) {
        RunGuarded("OnEnable", [&] { c.OnEnable(); });
        if (!c.m_Started && !c.m_StartQueued) {
            c.m_StartQueued = true;
            m_PendingStart.push_back(&c);
        }
    } else {
        RunGuarded("OnDisable", [&] { c.OnDisable(); });
    }
}

void Scene::Start() {
    m_Live = true;
    // Awake everywhere first, then OnEnable: a component's OnEnable may rely on
    // every other component having woken up.
    for (std::size_t i = 0; i < m_Components.size(); ++i) {
        Component& c = *m_Components[i];
        if (!c.m_Destroying && c.gameObject().activeInHierarchy()) CallAwake(c);
    }
    for (std::size_t i = 0; i < m_Components.size(); ++i) RefreshEnabled(*m_Components[i]);
}

void Scene::OnComponentAttached(Component& c) {
    m_Components.push_back(&c);
    // On an inactive object Awake waits until OnActiveChanged reaches the component.
    if (m_Live && c.gameObject().activeInHierarchy()) {
        CallAwake(c);
        RefreshEnabled(c);
    }
}

void Scene::OnActiveChanged(GameObject& object) {
    // The change reaches every component below the object too.
    for (auto& c : object.m_Components) RefreshEnabled(*c);
    // Iterates over a copy because callbacks may reparent objects and change the child list.
    for (Transform* child : std::vector<Transform*>(object.transform().children()))
        OnActiveChanged(child->gameObject());
}

void Scene::OnComponentEnabledChanged(Component& c) { RefreshEnabled(c); }

void Scene::RunPendingStarts() {
    if (m_PendingStart.empty()) return;
    // Start may add components (and so queue more starts): take the list first.
    std::vector<Component*> pending;
    pending.swap(m_PendingStart);
    for (Component* c : pending) {
        if (c->m_Destroying) continue;
        if (!c->isActiveAndEnabled()) {  // switched off again before its first frame
            // m_StartQueued stays true while it waits, so switching it on again does not add a
            // second entry.
            m_PendingStart.push_back(c);
            continue;
        }
        c->m_StartQueued = false;
        // Set before Start runs, so a component whose Start throws still receives its updates.
        c->m_Started = true;
        RunGuarded("Start", [&] { c->Start(); });
    }
}

// Components added during a phase wait for the next frame; destroyed ones
// stay in memory until FlushDestroyed, so the pointers stay valid here.
#define NK_FOR_EACH_RUNNING(call, step)                                                 \
    for (std::size_t i = 0, n = m_Components.size(); i < n; ++i) {                      \
        Component* c = m_Components[i];                                                 \
        if (c->m_Started && !c->m_Destroying && !c->m_No##call && c->isActiveAndEnabled()) \
            RunGuarded(step, [&] { c->call(); });                                      \
    }

void Scene::FixedUpdate(float dt) {
    // Components go first, so the systems step with what this tick's FixedUpdate calls have
    // changed.
    NK_FOR_EACH_RUNNING(FixedUpdate, "FixedUpdate")
    for (auto& s : m_Systems) RunGuarded("physics step", [&] { s->FixedStep(dt); });
}
void Scene::Update() { NK_FOR_EACH_RUNNING(Update, "Update") }
void Scene::LateUpdate() { NK_FOR_EACH_RUNNING(LateUpdate, "LateUpdate") }
#undef NK_FOR_EACH_RUNNING

void Scene::RunTimers(double now) { m_Timers.RunDue(now); }

RoutineId Scene::StartRoutine(Component& owner, Routine routine) {
    if (!routine.valid()) return 0;
    RoutineId id = m_NextRoutineId++;
    const Time& time = m_Engine->time();
    // Release hands the coroutine frame to this entry, and DestroyRoutineFrame frees it from now
    // on. The first stretch runs inside this call, so the routine may already be finished when its
    // id is returned.
    m_Routines.push_back({id, &owner, routine.Release(), time.frameCount(), time.timeAsDouble(), false});
    Resume(m_Routines.size() - 1);
    return id;
}

void Scene::Resume(std::size_t index) {
    Routine::Handle h = m_Routines[index].handle;
    // A routine can start another while running, so resumes nest and the outer handle is put back
    // afterwards.
    Routine::Handle outer = m_RunningRoutine;
    m_RunningRoutine = h;
    h.promise().wait = {};
    h.resume();
    m_RunningRoutine = outer;
    // The vector may have grown inside: find the entry again by position.
    RoutineEntry& e = m_Routines[index];
    if (auto ex = h.promise().exception) {
        h.promise().exception = nullptr;
        LogStepException("routine", ex);
        e.dead = true;
    }
    if (h.done()) e.dead = true;
    const Time& time = m_Engine->time();
    // Stamped after the resume, because waits count from the suspension. A routine suspended in
    // frame 12 is looked at again in frame 13 at the earliest, even for a zero-second wait.
    e.suspendedFrame = time.frameCount();
    e.suspendedAt = time.timeAsDouble();
    if (e.dead) DestroyRoutineFrame(e);
}

void Scene::DestroyRoutineFrame(RoutineEntry& e) {
    // Dead with a handle means the frame is still to be freed; dead without one means the entry
    // can be erased. Resume calls here again after a routine that stopped itself has suspended.
    e.dead = true;
    // A routine that stops itself is still running: its frame goes once it suspends.
    if (e.handle && e.handle != m_RunningRoutine) {
        e.handle.destroy();
        e.handle = {};
    }
}

void Scene::ResumeRoutines(std::int64_t frame, double now) {
    // The count is fixed up front, so routines started during this pass are left for a later one.
    for (std::size_t i = 0, n = m_Routines.size(); i < n; ++i) {
        RoutineEntry& e = m_Routines[i];
        if (e.dead || !e.handle || e.suspendedFrame >= frame) continue;
        const RoutineWait& wait = e.handle.promise().wait;
        bool due = false;
        switch (wait.kind) {
            case RoutineWait::Kind::None:
            case RoutineWait::Kind::NextFrame: due = true; break;
            // A 0.5 s wait suspended at 10.0 is due once now plus the tolerance reaches 10.5.
            case RoutineWait::Kind::Seconds: due = now + kDueTolerance >= e.suspendedAt + wait.seconds; break;
            case RoutineWait::Kind::Until: due = wait.until && wait.until(); break;
        }
        if (due) Resume(i);
    }
    for (auto& e : m_Routines)
        if (e.dead && e.handle) DestroyRoutineFrame(e);
    std::erase_if(m_Routines, [](const RoutineEntry& e) { return e.dead && !e.handle; });
}

void Scene::StopRoutine(const Component& owner, RoutineId id) {
    // Entries are only marked and their frames freed, not erased, so indexes held by a running
    // Resume or ResumeRoutines keep their meaning.
    for (auto& e : m_Routines)
        if (e.owner == &owner && e.id == id && !e.dead) DestroyRoutineFrame(e);
}

void Scene::StopAllRoutines(const Component& owner) {
    for (auto& e : m_Routines)
        if (e.owner == &owner && !e.dead) DestroyRoutineFrame(e);
}

std::size_t Scene::routineCount() const {
    return static_cast<std::size_t>(
        std::count_if(m_Routines.begin(), m_Routines.end(), [](const RoutineEntry& e) { return !e.dead; }));
}

void Scene::FlushDestroyed() {
    if (m_PendingDestroy.empty()) return;
    std::vector<GameObject*> doomed;
    doomed.swap(m_PendingDestroy);
    DestroyNow(std::move(doomed));
}

void Scene::DestroyNow(std::vector<GameObject*> roots) {
    // Every object below a doomed one goes too.
    std::vector<GameObject*> doomed;
    std::function<void(GameObject*)> collect = [&](GameObject* o) {
        // Roots may contain both a parent and its child, as they do when the scene closes; each
        // object must be listed once or its OnDestroy would run twice.
        if (std::find(doomed.begin(), doomed.end(), o) != doomed.end()) return;
        doomed.push_back(o);
        for (Transform* child : o->transform().children()) collect(&child->gameObject());
    };
    for (GameObject* o : roots) {
        MarkDestroying(*o);
        collect(o);
    }

    // 1. Callbacks, while every doomed object still exists.
    for (GameObject* o : doomed) {
        for (auto& c : o->m_Components) {
            if (c->m_EnabledNow) {
                c->m_EnabledNow = false;
                RunGuarded("OnDisable", [&] { c->OnDisable(); });
            }
        }
    }
    // A separate pass, so every doomed component has had its OnDisable before the first OnDestroy.
    // Components that never woke get no OnDestroy.
    for (GameObject* o : doomed)
        for (auto& c : o->m_Components)
            if (c->m_Awoken) RunGuarded("OnDestroy", [&] { c->OnDestroy(); });

    // 2. Timers and routine frames before the components they point at.
    for (GameObject* o : doomed) {
        for (auto& c : o->m_Components) {
            m_Timers.CancelAll(c.get());
            StopAllRoutines(*c);
        }
    }
    std::erase_if(m_Routines, [](const RoutineEntry& e) { return e.dead && !e.handle; });

    // 3. Forget and free.
    std::erase_if(m_Components, [](Component* c) { return c->m_Destroying && c->gameObject().destroying(); });
    // These lists hold plain pointers, so they are cleared before the objects are freed below.
    std::erase_if(m_PendingStart, [](Component* c) { return c->gameObject().destroying(); });
    std::erase_if(m_PendingDestroy, [](GameObject* o) { return o->destroying(); });
    // Unlinks each object while all of them still exist, so no transform is left tied to a freed
    // parent or child.
    for (GameObject* o : doomed) o->transform().SetParent(nullptr, false);
    std::erase_if(m_Objects, [&](const std::unique_ptr<GameObject>& o) {
        return std::find(doomed.begin(), doomed.end(), o.get()) != doomed.end();
    });
}

}  // namespace engine
