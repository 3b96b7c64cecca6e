#pragma once
// Plays the countdown: starts the timeline player that shows it and fires
// timed events along it on its own clock of game time. The scene binds one
// of the events to the race start.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace engine {
class TimelinePlayer;
}

namespace KartGame::Timeline {

class DirectorTrigger : public engine::Component {
public:
    struct TimelineEvent {
        float time = 0;  // seconds after the trigger
        engine::SceneEvent timedEvent;

        // Fires once `currentTime` has reached `time`, at most once until Reset.
        void CheckAndTriggerEvent(float currentTime);
        void Reset() { m_Triggered = false; }
        bool triggered() const { return m_Triggered; }

    private:
        bool m_Triggered = false;
    };

    engine::TimelinePlayer* director = nullptr;
    std::vector<TimelineEvent> events;

    // Called when the pause menu first closes.
    void TriggerDirector();
    // Stops the player and the clock; every event may fire again.
    void ResetTrigger();

    bool isRunning() const { return m_StartTimer; }
    float clock() const { return m_Timer; }

protected:
    void Awake() override;
    void Update() override;

private:
    bool m_StartTimer = false;
    float m_Timer = 0;  // seconds since the trigger
};

}  // namespace KartGame::Timeline
