/*
 * Takes a snapshot of the race, filled afresh from the racer and the track manager on each call.
 * Either may be null: what it would have supplied keeps its default, except that running falls
 * back to the racer's own control flag.
 */
#include "game/play/RaceStatus.h"

#include <algorithm>

#include "game/track/TrackManager.h"

namespace game {

namespace {

// The track manager publishes -1 for a slot without a time.
std::optional<float> Published(float seconds) {
    if (seconds < 0) return std::nullopt;
    return seconds;
}

}  // namespace

RaceStatus ReadRaceStatus(const engine::Scene&, const RaceParts& parts) {
    RaceStatus s;
    if (parts.racer) {
        s.lap = parts.racer->GetCurrentLap();
        s.lapTimes = parts.racer->GetLapTimes();
        s.raceTime = parts.racer->GetRaceTime();
    }
    if (const KartGame::Track::TrackManager* track = parts.track) {
        s.running = track->IsRaceRunning();
        s.lapTotal = track->raceLapTotal;
        // Over: no longer running, and the player has driven every lap.
        s.finished = !s.running && s.lapTotal > 0 && static_cast<int>(s.lapTimes.size()) >= s.lapTotal;
        s.bestLap = Published(track->SessionBestLap());
        s.bestRace = Published(track->SessionBestRace());
        s.bestLapEver = Published(track->HistoricalBestLap());
        s.bestRaceEver = Published(track->HistoricalBestRace());
        s.recordNotSaved = track->LastSaveFailure();
        if (parts.racer)
            if (const KartGame::Track::Checkpoint* next = track->NextCheckpointOf(parts.racer)) {
                const auto& all = track->checkpoints;
                const auto it = std::find(all.begin(), all.end(), next);
                // A checkpoint missing from the track's list leaves the index empty.
                if (it != all.end()) s.nextCheckpoint = static_cast<int>(it - all.begin());
            }
    } else if (parts.racer) {
        s.running = parts.racer->IsControlled();
    }
    return s;
}

}  // namespace game
