/*
 * Records the player's kart at each fixed step and replays the best lap beside it, using the step
 * number within the lap as the index into both recordings. FixedUpdate first handles a change of
 * lap or checkpoint, then records the pose, places the ghost and advances the step. EndLap
 * compares a finished lap with the best and swaps the two buffers when it is faster. Start
 * prepares both buffers and loads a stored lap if there is one.
 */
#include "game/ghost/GhostRace.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/platform/SafeFile.h"
#include "game/ghost/GhostFile.h"
#include "game/track/IRacer.h"
#include "game/track/TrackManager.h"

namespace game {

void GhostRace::Start() {
    // Both laps are prepared alike because EndLap swaps them: either may be the one recorded into,
    // and either may be saved with its name and step length.
    for (GhostLap* lap : {&m_Best, &m_Current}) {
        lap->poses.reserve(kMaxGhostPoses);
        lap->checkpointSteps.reserve(kMaxGhostCheckpoints);
        lap->trackName = trackName;
        lap->stepSeconds = time().fixedDeltaTime();
    }
    if (ghost) ghost->SetActive(false);
    if (!file) return;
    // What a save that died left beside the file (the records do the same for theirs).
    for (const std::string& failure : engine::RemoveInterruptedWrites(*file).failures)
        engine::Log::Warning("ghost: " + failure);
    auto stored = LoadGhost(*file, trackName, time().fixedDeltaTime());
    if (!stored) {
        engine::Log::Warning("ghost: " + stored.error() + "; the next best lap replaces it");
        return;
    }
    if (!*stored) return;
    // Into the reserved buffers, so that a later swap keeps both capacities.
    const GhostLap& lap = **stored;
    m_Best.lapSeconds = lap.lapSeconds;
    m_Best.checkpointSteps.assign(lap.checkpointSteps.begin(), lap.checkpointSteps.end());
    m_Best.poses.assign(lap.poses.begin(), lap.poses.end());
    m_HasBest = true;
}

void GhostRace::FixedUpdate() {
    if (!racer || !manager || !kart) return;
    const int lap = racer->GetCurrentLap();
    const auto* next = manager->NextCheckpointOf(racer);
    if (lap != m_Lap) {
        // The line was crossed in the last physics step: the lap just closed is in the racer's list.
        const auto& times = racer->GetLapTimes();
        // Lap n's time is at index n - 1: going from lap 1 to lap 2 ends the lap with times[0].
        // m_Lap starts at 0, so the first crossing ends nothing. EndLap must run before the
        // clearing below, which would wipe the lap it keeps.
        if (m_Lap >= 1 && times.size() >= static_cast<std::size_t>(m_Lap)) EndLap(times[static_cast<std::size_t>(m_Lap - 1)]);
        m_Lap = lap;
        m_Step = 0;
        m_TooLong = false;
        m_Current.poses.clear();
        m_Current.checkpointSteps.clear();
    } else if (next != m_Next && m_Lap >= 1 && manager->IsRaceRunning()) {
        // The number of checkpoints already passed is the index of this one. Passing it at step
        // 500 against the best lap's 520, at 0.02 s a step, reports -0.4 s. The subtraction is
        // done in double because the unsigned step counts would wrap when the player is ahead.
        const std::size_t index = m_Current.checkpointSteps.size();
        if (index < kMaxGhostCheckpoints) m_Current.checkpointSteps.push_back(static_cast<std::uint32_t>(m_Step));
        if (m_HasBest && index < m_Best.checkpointSteps.size())
            onSplit.Invoke(static_cast<float>(static_cast<double>(m_Step) - m_Best.checkpointSteps[index]) *
                           m_Current.stepSeconds);
    }
    // Updated on a lap change too, so the new target after the line is not taken for a passed
    // checkpoint on the following step.
    m_Next = next;

    const bool driving = m_Lap >= 1 && manager->IsRaceRunning();
    if (driving) {
        if (m_Current.poses.size() < kMaxGhostPoses)
            m_Current.poses.push_back({kart->position(), kart->rotation()});
        else
            m_TooLong = true;
    }
    // Placed before the step advances, so the ghost takes the pose with the same index as the one
    // just recorded.
    PlaceGhost();
    if (driving) ++m_Step;
}

void GhostRace::PlaceGhost() {
    if (!ghost) return;
    // A player slower than the best lap runs past its last pose; the ghost then stays hidden until
    // the next lap sets the step back to 0.
    const bool show = m_HasBest && m_Lap >= 1 && manager->IsRaceRunning() && m_Step < m_Best.poses.size() &&
                      (!enabled || enabled->isOn());
    if (show) {
        const GhostPose& p = m_Best.poses[m_Step];
        ghost->transform().SetPositionAndRotation(p.position, p.rotation);
    }
    if (ghost->activeSelf() != show) ghost->SetActive(show);
}

void GhostRace::EndLap(float lapSeconds) {
    // Reported before the swap, while m_Best is still the lap to beat, and for slower laps as
    // well.
    if (m_HasBest) onSplit.Invoke(lapSeconds - m_Best.lapSeconds);
    // An equal time keeps the old best.
    if (m_TooLong || m_Current.poses.empty() || (m_HasBest && !(lapSeconds < m_Best.lapSeconds))) return;
    m_Current.lapSeconds = lapSeconds;
    // Exchanges the buffers without copying poses. The old best lands in m_Current, which
    // FixedUpdate clears straight afterwards.
    std::swap(m_Best, m_Current);
    m_HasBest = true;
    if (!file) return;
    // A failed save costs only the file: the ghost still drives the new lap in this session.
    if (auto saved = SaveGhost(*file, m_Best); !saved)
        engine::Log::Warning("ghost: the best lap could not be saved: " + saved.error());
}

}  // namespace game
