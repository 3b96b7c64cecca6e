#pragma once
// A scene owns its objects, their timers and routines, and its scene systems
// (the collision world). Destroying the scene ends all of them: every
// component gets OnDisable and OnDestroy, every routine frame and every timer
// is freed, then every destructor runs.
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/System.h"
#include "engine/core/Timers.h"

namespace engine {

class Engine;

class Scene {
public:
    Scene(Engine& engine, std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return m_Name; }
    Engine& engine() const { return *m_Engine; }
    // True once the scene has been started (Awake and OnEnable have run).
    bool live() const { return m_Live; }

    GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
    // At the end of the frame: the object, its children and their components.
    void Destroy(GameObject& object);
    GameObject* Find(std::string_view name) const;
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return m_Objects; }

    // Components of active objects that implement T (by class or interface), in creation order.
    template <class T>
    std::vector<T*> FindObjectsImplementing() const {
        std::vector<T*> out;
        for (auto& object : m_Objects) {
            if (object->destroying() || !object->activeInHierarchy()) continue;
            for (auto& c : object->components())
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        }
        return out;
    }
    template <class T>
    T* FindObjectImplementing() const {
        auto all = FindObjectsImplementing<T>();
        return all.empty() ? nullptr : all.front();
    }

    // The scene's system of type T, made on first use with T(Scene&).
    template <class T>
    T& GetOrCreateSystem() {
        if (T* found = FindSystem<T>()) return *found;
        auto owned = std::make_unique<T>(*this);
        T& ref = *owned;
        m_Systems.push_back(std::move(owned));
        return ref;
    }
    template <class T>
    T* FindSystem() const {
        for (auto& s : m_Systems)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

    TimerScheduler& timers() { return m_Timers; }

    // ---- driven by the engine's frame loop ----
    void Start();  // Awake all, then OnEnable all; Start waits for the first frame
    void RunPendingStarts();
    void FixedUpdate(float dt);
    void Update();
    void RunTimers(double now);
    void ResumeRoutines(std::int64_t frame, double now);
    void LateUpdate();
    void FlushDestroyed();

    // ---- used by Component and GameObject ----
    void OnComponentAttached(Component& c);
    void OnActiveChanged(GameObject& object);
    void OnComponentEnabledChanged(Component& c);
    RoutineId StartRoutine(Component& owner, Routine routine);
    void StopRoutine(const Component& owner, RoutineId id);
    void StopAllRoutines(const Component& owner);
    std::size_t routineCount() const;

private:
    struct RoutineEntry {
        RoutineId id;
        Component* owner;
        Routine::Handle handle;
        std::int64_t suspendedFrame;
        double suspendedAt;
        bool dead;
    };
    void Resume(std::size_t index);
    void DestroyRoutineFrame(RoutineEntry& e);
    void RefreshEnabled(Component& c);
    void CallAwake(Component& c);
    void MarkDestroying(GameObject& object);
    void DestroyNow(std::vector<GameObject*> doomed);

    Engine* m_Engine;
    std::string m_Name;
    bool m_Live = false;
    std::vector<std::unique_ptr<GameObject>> m_Objects;
    std::vector<Component*> m_Components;  // every attached component, creation order
    std::vector<Component*> m_PendingStart;
    std::vector<GameObject*> m_PendingDestroy;
    TimerScheduler m_Timers;
    std::vector<RoutineEntry> m_Routines;
    RoutineId m_NextRoutineId = 1;
    Routine::Handle m_RunningRoutine;
    std::vector<std::unique_ptr<SceneSystem>> m_Systems;
};

}  // namespace engine
