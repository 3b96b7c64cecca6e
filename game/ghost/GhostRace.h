#pragma once
// Time trial against the best lap: the player's kart's pose is recorded at
// every fixed step of every lap; a lap faster than the best so far becomes
// the best (kept in the ghost file, see GhostFile.h) and the ghost drives it
// again from the start of each of the player's laps: a see-through kart that
// collides with nothing. At each checkpoint and at the line the player's time
// is compared with the best lap's there (`onSplit`).
//
// Recording reserves its buffers once (kMaxGhostPoses): a fixed step only
// copies a pose, and a better lap swaps buffers, so the race allocates
// nothing per step.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Controls.h"
#include "game/ghost/GhostLap.h"

namespace KartGame::Track {
class Checkpoint;
class IRacer;
class TrackManager;
}  // namespace KartGame::Track

namespace game {

class GhostRace : public engine::Component {
public:
    KartGame::Track::IRacer* racer = nullptr;
    const KartGame::Track::TrackManager* manager = nullptr;
    const engine::Transform* kart = nullptr;
    // Moved to the best lap's pose at every step and shown while it drives.
    engine::GameObject* ghost = nullptr;
    // The setting: while it is off the ghost is not shown (recording and splits go on). Unset: on.
    const engine::Toggle* enabled = nullptr;
    std::string trackName;
    // Where the best lap is kept; none: for this session only.
    std::optional<std::filesystem::path> file;

    // Seconds against the best lap: at a checkpoint (from the steps driven
    // since the line), and at the line (the lap times). Negative: ahead.
    engine::Event<float> onSplit;

    // The lap the ghost drives; null before any lap is recorded or loaded.
    const GhostLap* best() const { return m_HasBest ? &m_Best : nullptr; }
    // The lap being recorded (tests).
    const GhostLap& recording() const { return m_Current; }

protected:
    void Start() override;
    void FixedUpdate() override;

private:
    void EndLap(float lapSeconds);
    void PlaceGhost();

    GhostLap m_Best, m_Current;
    bool m_HasBest = false;
    bool m_TooLong = false;  // this lap outgrew the buffers: it is not kept
    int m_Lap = 0;
    std::size_t m_Step = 0;  // fixed steps into the lap
    const KartGame::Track::Checkpoint* m_Next = nullptr;
};

}  // namespace game
