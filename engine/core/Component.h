#pragma once
// A behaviour attached to a scene object. The engine calls the lifecycle
// steps; a component overrides those it needs.
//
// Order at scene load: Awake on every component, then OnEnable on every
// enabled one, then Start on each before the first frame. Then, per frame:
// FixedUpdate (zero or more times), Update, LateUpdate. OnDisable when the
// component or its object is switched off, OnDestroy when it goes.
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Routine.h"

namespace engine {

class Engine;
class GameObject;
class Scene;
class Time;
class Transform;

class Component {
public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& gameObject() const { return *m_GameObject; }
    Transform& transform() const;
    Scene& scene() const;
    Engine& engine() const;
    const Time& time() const;

    bool enabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);
    // Enabled and on an object that is active together with all its parents.
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInParent() const;

    // Calls `method` after firstDelay seconds of game time, then every period
    // seconds, until cancelled by name or the component goes. A period of 0 or
    // less is refused with an error in the log (it would fire every frame).
    bool InvokeRepeating(std::string name, std::function<void()> method, float firstDelay, float period);
    // Calls `method` once, after delay seconds of game time.
    void Invoke(std::string name, std::function<void()> method, float delay);
    void CancelInvoke(std::string_view name);
    void CancelInvoke();
    bool IsInvoking(std::string_view name) const;

    // Runs the routine at once up to its first wait; it belongs to this component.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // A component that does not override one of these says so the first time
    // the scene calls it, and the scene passes it by from then on: most
    // components of a scene have one of the three at most.
    virtual void FixedUpdate() { m_NoFixedUpdate = true; }
    virtual void Update() { m_NoUpdate = true; }
    virtual void LateUpdate() { m_NoLateUpdate = true; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class Scene;
    friend class GameObject;

    GameObject* m_GameObject = nullptr;
    bool m_Enabled = true;
    bool m_Awoken = false;
    bool m_Started = false;
    bool m_EnabledNow = false;  // OnEnable called, OnDisable not yet
    bool m_StartQueued = false;
    bool m_Destroying = false;
    bool m_NoFixedUpdate = false, m_NoUpdate = false, m_NoLateUpdate = false;
};

}  // namespace engine
