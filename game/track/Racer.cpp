/*
 * Adds frame time to the lap being driven and, at a line crossing, moves that time into the list
 * of finished laps. The clock runs only after both a first crossing and UnpauseTimer, as it starts
 * paused.
 */
#include "game/track/Racer.h"

#include "engine/core/Core.h"

namespace KartGame::Track {

void Racer::Awake() {
    m_LapTimes.reserve(9);
    m_KartMovement = kartMovement.Resolve();
    if (!m_KartMovement)
        engine::Log::Warning("Racer " + gameObject().name() +
                             ": kartMovement is not linked to a component that implements IControllable; "
                             "the race cannot give or take this kart's control");
}

void Racer::Update() {
    if (m_CurrentLap >= 1 && !m_IsTimerPaused) m_Timer += time().deltaTime();
}

void Racer::HitStartFinishLine() {
    // The first crossing has no lap to store and just opens lap 1; the third stores lap 2 and
    // opens lap 3.
    if (m_CurrentLap >= 1) {
        m_LapTimes.push_back(m_Timer);
        m_Timer = 0;
    }
    ++m_CurrentLap;
}

float Racer::GetRaceTime() const {
    float total = m_Timer;
    for (float lap : m_LapTimes) total += lap;
    return total;
}

std::string Racer::GetName() const { return gameObject().name(); }

void Racer::EnableControl() {
    if (m_KartMovement) m_KartMovement->EnableControl();
}
void Racer::DisableControl() {
    if (m_KartMovement) m_KartMovement->DisableControl();
}
bool Racer::IsControlled() const { return m_KartMovement && m_KartMovement->IsControlled(); }

}  // namespace KartGame::Track
