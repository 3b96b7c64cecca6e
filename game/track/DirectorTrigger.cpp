#include "game/track/DirectorTrigger.h"

#include "engine/core/Core.h"
#include "engine/timeline/TimelinePlayer.h"

namespace KartGame::Timeline {

void DirectorTrigger::TimelineEvent::CheckAndTriggerEvent(float currentTime) {
    if (m_Triggered || !(time <= currentTime)) return;
    m_Triggered = true;  // first, so an event that resets the trigger fires again only after that reset
    timedEvent.Invoke();
}

void DirectorTrigger::Awake() { ResetTrigger(); }

void DirectorTrigger::ResetTrigger() {
    if (director) director->Stop();
    m_Timer = 0;
    m_StartTimer = false;
    for (auto& e : events) e.Reset();
}

void DirectorTrigger::TriggerDirector() {
    if (director) director->Play();
    m_StartTimer = true;
}

void DirectorTrigger::Update() {
    if (!m_StartTimer) return;
    // The clock is read before it advances: events at 0 fire in the first frame.
    for (auto& e : events) {
        e.CheckAndTriggerEvent(m_Timer);
        if (!m_StartTimer) return;  // an event reset the trigger
    }
    m_Timer += time().deltaTime();
}

}  // namespace KartGame::Timeline
