#include "game/track/TrackManager.h"

#include <algorithm>

#include "engine/core/Core.h"
#include "engine/platform/Folders.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/ui/Controls.h"
#include "game/GameRules.h"
#include "game/track/Checkpoint.h"
#include "game/track/IRacer.h"
#include "game/track/KartRepositioner.h"
#include "game/track/RaceStopReport.h"
#include "game/track/WebBoardUpload.h"
#include "game/ui/Preferences.h"

namespace KartGame::Track {
namespace {

// Heights of the finish banner, world units: out of sight during the race,
// over the line after it.
constexpr float kFinishSignRaised = 10.0f;
constexpr float kFinishSignLowered = 0.5f;

}  // namespace

// ---- wake-up, enable, start ----

void TrackManager::Awake() {
    if (checkpoints.size() <= 2)
        engine::Log::Warning("There are currently " + std::to_string(checkpoints.size()) +
                             " checkpoints set on the Track Manager.  A minimum of 3 is recommended but kart "
                             "control will not be enabled with 0.");
    raceLapTotal = std::max(1, raceLapTotal);

    if (auto* data = engine().FindSystem<engine::PersistentDataFolder>())
        m_Store.emplace(data->path());
    else
        engine::Log::Warning("Track records: no persistent data folder; best times are kept for this session only");
    LoadHistoricalLap();
    LoadHistoricalRace();

    if (!lapsdropdown) {
        engine::Log::Warning("TrackManager: lapsdropdown is not set; the race keeps " +
                             std::to_string(raceLapTotal) + " laps");
        return;
    }
    SetLapTotal(KartSystems::LapsOfOption(lapsdropdown->value()));
    m_LapsListener = lapsdropdown->onValueChanged.AddListener([this](int index) { OnLapsChanged(index); });
}

void TrackManager::OnEnable() {
    for (Checkpoint* checkpoint : checkpoints) {
        if (!checkpoint) continue;
        m_CheckpointListeners.push_back(checkpoint->OnKartHitCheckpoint.AddListener(
            [this](IRacer* racer, Checkpoint* hit) { CheckRacerHitCheckpoint(racer, hit); }));
    }
}

void TrackManager::OnDisable() {
    for (auto& c : m_CheckpointListeners) c.Disconnect();
    m_CheckpointListeners.clear();
    m_RepositionListener.Disconnect();
}

void TrackManager::Start() {
    if (checkpoints.empty()) return;
    for (IRacer* racer : scene().FindObjectsImplementing<IRacer>()) {
        m_RacerNextCheckpoints.emplace_back(racer, checkpoints[0]);
        racer->DisableControl();
    }
}

// ---- the race ----

void TrackManager::StartRace() {
    m_IsRaceRunning = true;
    m_Phase = Phase::Running;
    MoveFinishSign(kFinishSignRaised);
    for (auto& [racer, next] : m_RacerNextCheckpoints) {
        racer->EnableControl();
        racer->UnpauseTimer();
    }
}

void TrackManager::CheckRacerHitCheckpoint(IRacer* racer, Checkpoint* checkpoint) {
    if (m_Phase == Phase::Stopped || !racer || !checkpoint) return;
    if (!m_IsRaceRunning) {
        // One replay per racer and checkpoint: a kart sitting on the line
        // during the countdown is replayed once, however often it touched it.
        if (m_PendingReplays.emplace(racer, checkpoint).second) StartRoutine(CallWhenRaceStarts(racer, checkpoint));
        return;
    }
    auto entry = std::find_if(m_RacerNextCheckpoints.begin(), m_RacerNextCheckpoints.end(),
                              [racer](const auto& e) { return e.first == racer; });
    if (entry == m_RacerNextCheckpoints.end()) {
        WarnOnce(racer, "TrackManager: " + racer->GetName() + " is not in the race; its checkpoints are ignored");
        return;
    }
    if (entry->second != checkpoint) return;
    auto it = std::find(checkpoints.begin(), checkpoints.end(), checkpoint);
    entry->second = (it == checkpoints.end() || std::next(it) == checkpoints.end()) ? checkpoints.front() : *std::next(it);
    RacerHitCorrectCheckpoint(*racer, *checkpoint);
}

engine::Routine TrackManager::CallWhenRaceStarts(IRacer* racer, Checkpoint* checkpoint) {
    while (!m_IsRaceRunning) {
        if (m_Phase == Phase::Stopped) {
            m_PendingReplays.erase({racer, checkpoint});
            co_return;
        }
        co_await engine::NextFrame{};
    }
    m_PendingReplays.erase({racer, checkpoint});
    CheckRacerHitCheckpoint(racer, checkpoint);
}

void TrackManager::RacerHitCorrectCheckpoint(IRacer& racer, Checkpoint& checkpoint) {
    if (!checkpoint.isStartFinishLine) return;
    const int lap = racer.GetCurrentLap();
    if (lap >= 1) {
        // Read before the crossing moves the lap from the racer's timer into its list.
        const float lapTime = racer.GetLapTime();
        Offer(m_SessionBestLap, 1, racer, lapTime);
        Offer(m_HistoricalBestLap, 1, racer, lapTime);
        if (lap == raceLapTotal) {
            const float raceTime = racer.GetRaceTime();
            Offer(m_SessionBestRace, raceLapTotal, racer, raceTime);
            Offer(m_HistoricalBestRace, raceLapTotal, racer, raceTime);
        }
        // At or past the total (a total lowered mid-race), the racer is done.
        if (lap >= raceLapTotal) {
            racer.DisableControl();
            racer.PauseTimer();
            m_Home.insert(&racer);
        }
    }
    if (CanEndRace(racer)) StopRace();
    racer.HitStartFinishLine();
}

bool TrackManager::CanEndRace(const IRacer& crossing) const {
    // The racer crossing now has not yet moved to its next lap; the others
    // have finished only once they have crossed after their last lap. A racer
    // already home stays home when the total is raised after it: it no longer
    // drives, so waiting for it would keep the race running for ever.
    for (const auto& [racer, next] : m_RacerNextCheckpoints) {
        const int lap = racer->GetCurrentLap();
        const bool finished =
            m_Home.contains(racer) || (racer == &crossing ? lap >= raceLapTotal : lap > raceLapTotal);
        if (!finished) return false;
    }
    return true;
}

void TrackManager::StopRace() {
    m_IsRaceRunning = false;
    m_Phase = Phase::Stopped;
    MoveFinishSign(kFinishSignLowered);
    CountFinishedRace();
    for (auto& [racer, next] : m_RacerNextCheckpoints) {
        racer->DisableControl();
        racer->PauseTimer();
    }
    Save(m_HistoricalBestLap);
    Save(m_HistoricalBestRace);
}

Checkpoint* TrackManager::NextCheckpointOf(const IRacer* racer) const {
    for (const auto& [r, next] : m_RacerNextCheckpoints)
        if (r == racer) return next;
    return nullptr;
}

// ---- putting a kart back ----

void TrackManager::ReplaceMovable(KartSystems::IMovable* movable) {
    if (!movable) {
        WarnOnce(&m_RepositionListener, "TrackManager: no kart to put back (the reset link is not set)");
        return;
    }
    IRacer* racer = movable->GetRacer();
    if (!racer) return;
    if (!kartRepositioner) {
        WarnOnce(&kartRepositioner, "TrackManager: kartRepositioner is not set; karts cannot be put back");
        return;
    }
    Checkpoint* next = NextCheckpointOf(racer);
    if (!next) {
        WarnOnce(racer, "TrackManager: " + racer->GetName() + " is not in the race and cannot be put back");
        return;
    }
    const auto n = checkpoints.size();
    const auto i = static_cast<std::size_t>(std::find(checkpoints.begin(), checkpoints.end(), next) - checkpoints.begin());
    Checkpoint* target = checkpoints[(i + n - 1) % n];
    const bool wasControlled = movable->IsControlled();
    movable->DisableControl();
    if (!m_RepositionListener.connected())
        m_RepositionListener = kartRepositioner->OnRepositionComplete.AddListener(
            [this](KartSystems::IMovable* m, bool enable) { ReenableControl(m, enable); });
    kartRepositioner->Reposition(*target, *movable, wasControlled);
}

void TrackManager::ReenableControl(KartSystems::IMovable* movable, bool doEnableControl) {
    if (doEnableControl && movable) movable->EnableControl();
    m_RepositionListener.Disconnect();
}

// ---- lap count ----

void TrackManager::OnLapsChanged(int index) {
    engine::Log::Info(std::to_string(index));
    engine::Log::Info(std::to_string(raceLapTotal));
    SetLapTotal(KartSystems::LapsOfOption(index));
}

void TrackManager::SetLapTotal(int laps) {
    raceLapTotal = std::max(1, laps);
    // Until the race stops, the best race shown and compared is always the
    // one stored for the lap count being driven: the pause menu offers the
    // dropdown mid-race, and a record loaded for another count would be
    // overwritten by a slower time of this count, or would hide a new best.
    // A racer already home may have set a best of the old count: it is kept.
    if (m_Phase != Phase::Stopped && m_HistoricalBestRaceLaps != raceLapTotal) {
        Save(m_HistoricalBestRace);
        LoadHistoricalRace();
    }
}

// ---- records ----

float TrackManager::Published(const Slot& slot) {
    return slot.record.time < TrackRecord::k_DefaultTime ? slot.record.time : -1.0f;
}

void TrackManager::LoadHistoricalLap() { Load(m_HistoricalBestLap, 1); }

void TrackManager::LoadHistoricalRace() {
    Load(m_HistoricalBestRace, raceLapTotal);
    m_HistoricalBestRaceLaps = raceLapTotal;
}

void TrackManager::Load(Slot& slot, int laps) {
    slot = Slot{};
    if (!m_Store) return;
    auto loaded = m_Store->Load(trackName, laps);
    if (!loaded) {
        engine::Log::Error("Track records: " + loaded.error() + "; the race goes on with the best times in memory");
        return;
    }
    slot.record = std::move(loaded).value();
}

void TrackManager::Save(Slot& slot) {
    // Only what this session improved: a default record would wipe a stored time.
    if (!slot.improved || !m_Store) return;
    auto saved = m_Store->SaveIfBetter(slot.record);
    if (!saved) {
        m_LastSaveFailure = saved.error();
        engine::Log::Error("Track records: " + saved.error() + "; the best time is kept in memory only");
        return;
    }
    // Another game on this data folder may have stored a better time meanwhile.
    slot.record = std::move(saved).value();
}

void TrackManager::Offer(Slot& slot, int laps, const IRacer& racer, float time) {
    if (!(time < slot.record.time)) return;
    slot.record.SetRecord(trackName, laps, racer, time);
    slot.improved = true;
}

void TrackManager::CountFinishedRace() {
    auto* store = engine().FindSystem<engine::PreferenceStore>();
    if (!store) {
        engine::Log::Warning("TrackManager: no preference store; the finished race is not counted");
        return;
    }
    const int count = Preferences(*store).Increment(PreferenceKeys::LapsCompleted);
    ReportRaceStop(*this, leaderboard, count);
}

void TrackManager::MoveFinishSign(float height) {
    if (!finishsign) return;
    glm::vec3 p = finishsign->transform().position();
    p.y = height;
    finishsign->transform().SetPosition(p);
}

void TrackManager::WarnOnce(const void* key, const std::string& message) {
    if (m_Warned.insert(key).second) engine::Log::Warning(message);
}

void TrackManager::UploadNewHighscore(std::string username, int score) {
    StartRoutine(KartGame::Track::UploadNewHighscore(*this, {webURL, privateCode, publicCode}, std::move(username), score));
}

}  // namespace KartGame::Track
