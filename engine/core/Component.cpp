/*
 * Gives a component its way to the scene, the clock, timers and routines, all reached through
 * m_GameObject. That pointer is null until GameObject::Attach sets it, so a component's
 * constructor can't use these calls. Timers and routines are held by the scene with this component
 * passed as their owner.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace engine {

Transform& Component::transform() const { return m_GameObject->transform(); }
Scene& Component::scene() const { return m_GameObject->scene(); }
Engine& Component::engine() const { return scene().engine(); }
const Time& Component::time() const { return engine().time(); }

void Component::SetEnabled(bool enabled) {
    if (m_Enabled == enabled) return;
    m_Enabled = enabled;
    // The flag is already changed when the scene is told, so isActiveAndEnabled gives the new
    // answer during this call.
    scene().OnComponentEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const { return m_Enabled && m_GameObject->activeInHierarchy(); }

bool Component::InvokeRepeating(std::string name, std::function<void()> method, float firstDelay, float period) {
    // Written as a negated comparison so that a NaN period is refused too; period <= 0 would let
    // it through.
    if (!(period > 0)) {
        Log::Error("InvokeRepeating of '" + name + "' refused: the period must be greater than 0");
        return false;
    }
    return scene().timers().Schedule(this, std::move(name), std::move(method), time().timeAsDouble(),
                                     SecondsFromFloat(firstDelay), SecondsFromFloat(period));
}

// A period of 0 marks a timer that fires once, which InvokeRepeating can't pass on because it
// refuses that value.
void Component::Invoke(std::string name, std::function<void()> method, float delay) {
    (void)scene().timers().Schedule(this, std::move(name), std::move(method), time().timeAsDouble(),
                                            SecondsFromFloat(delay), 0);
}

void Component::CancelInvoke(std::string_view name) { scene().timers().Cancel(this, name); }
void Component::CancelInvoke() { scene().timers().CancelAll(this); }
bool Component::IsInvoking(std::string_view name) const { return scene().timers().IsScheduled(this, name); }

RoutineId Component::StartRoutine(Routine routine) { return scene().StartRoutine(*this, std::move(routine)); }
void Component::StopRoutine(RoutineId id) { scene().StopRoutine(*this, id); }
void Component::StopAllRoutines() { scene().StopAllRoutines(*this); }

}  // namespace engine
