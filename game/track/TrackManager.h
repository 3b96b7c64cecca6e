#pragma once
// The race on one track: holds the karts until the countdown releases them,
// makes every racer pass the checkpoints in order, closes laps at the
// start/finish line, keeps the four best times, and stops the race when
// every racer has driven the chosen number of laps.
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "game/kart/IMovable.h"
#include "game/track/TrackRecord.h"

namespace engine {
class Dropdown;
class GameObject;
}  // namespace engine

namespace KartGame::Track {

class Checkpoint;
class IRacer;
class KartRepositioner;

class TrackManager : public engine::Component {
public:
    // Part of the record file names: unique among the tracks, not ending in a digit.
    std::string trackName;
    // Laps of a race; replaced at wake-up by the laps dropdown (KartSystems::LapsOfOption).
    int raceLapTotal = 3;
    engine::Dropdown* lapsdropdown = nullptr;
    // In driving order; entry 0 is crossed first (normally the start/finish line).
    std::vector<Checkpoint*> checkpoints;
    KartRepositioner* kartRepositioner = nullptr;
    // The finish banner: up at height 10 during the race, down at 0.5 after it.
    engine::GameObject* finishsign = nullptr;

    // Where the finished-race count is reported, and the web score board
    // (its base address ending in "/lb/", its write and read codes).
    std::string leaderboard;
    std::string webURL;
    std::string privateCode;
    std::string publicCode;

    bool IsRaceRunning() const { return m_IsRaceRunning; }
    void StartRace();
    void StopRace();
    // Puts the kart back at the last checkpoint its racer passed.
    void ReplaceMovable(KartSystems::IMovable* movable);
    // Uploads one whole-number score to the web board of webURL/privateCode/
    // publicCode (services.json's when they are not all set), as a routine of
    // this component. Nothing in the race calls it; a scene control may.
    void UploadNewHighscore(std::string username, int score);

    // Seconds, or -1 when the slot holds no time.
    float SessionBestLap() const { return Published(m_SessionBestLap); }
    float SessionBestRace() const { return Published(m_SessionBestRace); }
    float HistoricalBestLap() const { return Published(m_HistoricalBestLap); }
    float HistoricalBestRace() const { return Published(m_HistoricalBestRace); }

    // The checkpoint the racer must cross next; null for a racer not in the race.
    Checkpoint* NextCheckpointOf(const IRacer* racer) const;
    // Why the last record of this race could not be saved (it is then kept in
    // memory only); empty when every save went through.
    const std::optional<std::string>& LastSaveFailure() const { return m_LastSaveFailure; }
    // Tests only: the store that loads and saves this track's records (set in Awake).
    TrackRecordStore* recordStore() { return m_Store ? &*m_Store : nullptr; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    enum class Phase { Waiting, Running, Stopped };
    struct Slot {
        TrackRecord record = TrackRecord::CreateDefault();
        bool improved = false;  // set in this session, so worth saving
    };
    static float Published(const Slot& slot);

    void CheckRacerHitCheckpoint(IRacer* racer, Checkpoint* checkpoint);
    engine::Routine CallWhenRaceStarts(IRacer* racer, Checkpoint* checkpoint);
    void RacerHitCorrectCheckpoint(IRacer& racer, Checkpoint& checkpoint);
    bool CanEndRace(const IRacer& crossing) const;
    void ReenableControl(KartSystems::IMovable* movable, bool doEnableControl);
    void OnLapsChanged(int index);
    void SetLapTotal(int laps);

    void LoadHistoricalLap();
    void LoadHistoricalRace();
    void Load(Slot& slot, int laps);
    void Save(Slot& slot);
    void Offer(Slot& slot, int laps, const IRacer& racer, float time);
    void CountFinishedRace();
    void MoveFinishSign(float height);
    void WarnOnce(const void* key, const std::string& message);

    bool m_IsRaceRunning = false;
    Phase m_Phase = Phase::Waiting;
    // Registration order; at most a few karts, so a list beats a map.
    std::vector<std::pair<IRacer*, Checkpoint*>> m_RacerNextCheckpoints;
    std::set<std::pair<IRacer*, Checkpoint*>> m_PendingReplays;
    std::set<const IRacer*> m_Home;  // frozen after their last lap
    std::vector<engine::Connection> m_CheckpointListeners;
    engine::Connection m_LapsListener;
    engine::Connection m_RepositionListener;
    std::set<const void*> m_Warned;

    std::optional<TrackRecordStore> m_Store;
    Slot m_SessionBestLap, m_SessionBestRace, m_HistoricalBestLap, m_HistoricalBestRace;
    int m_HistoricalBestRaceLaps = 0;  // the lap count whose file the race slot came from
    std::optional<std::string> m_LastSaveFailure;
};

}  // namespace KartGame::Track
