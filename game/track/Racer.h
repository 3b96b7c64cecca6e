#pragma once
// The racer on a kart: counts its laps and times them in game time, and passes
// the control switches on to the kart's movement.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "game/kart/IControllable.h"
#include "game/track/IRacer.h"
#include "game/util/RequireInterface.h"

namespace KartGame::Track {

class Racer : public engine::Component, public IRacer {
public:
    // The kart's movement; it must implement IControllable.
    InterfaceLink<KartSystems::IControllable> kartMovement;

    void PauseTimer() override { m_IsTimerPaused = true; }
    void UnpauseTimer() override { m_IsTimerPaused = false; }
    void HitStartFinishLine() override;
    int GetCurrentLap() const override { return m_CurrentLap; }
    const std::vector<float>& GetLapTimes() const override { return m_LapTimes; }
    float GetLapTime() const override { return m_Timer; }
    float GetRaceTime() const override;
    std::string GetName() const override;

    // Without a movement to pass them to, the switches do nothing and the
    // racer counts as not controlled (the scene error was logged at wake-up).
    void EnableControl() override;
    void DisableControl() override;
    bool IsControlled() const override;

    bool isTimerPaused() const { return m_IsTimerPaused; }

protected:
    void Awake() override;
    void Update() override;

private:
    KartSystems::IControllable* m_KartMovement = nullptr;
    bool m_IsTimerPaused = true;
    float m_Timer = 0;  // seconds of the lap being driven
    int m_CurrentLap = 0;
    std::vector<float> m_LapTimes = std::vector<float>();  // seconds, lap order
};

}  // namespace KartGame::Track
