#pragma once
// The best lap on a track as the ghost drives it again: the kart's pose at
// every fixed step of the lap, the step's length, the lap time, and the step
// at which each checkpoint after the start/finish line was passed (the split
// times are measured against these).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace game {

struct GhostPose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1, 0, 0, 0};
    bool operator==(const GhostPose&) const = default;
};

struct GhostLap {
    std::string trackName;
    float stepSeconds = 0;  // the fixed step it was recorded at
    float lapSeconds = 0;   // the racer's lap time
    // The index into `poses` at which each checkpoint after the start/finish
    // line was passed, in driving order.
    std::vector<std::uint32_t> checkpointSteps;
    std::vector<GhostPose> poses;  // one per fixed step from the lap's start

    bool operator==(const GhostLap&) const = default;
};

// Five minutes at the game's 50 steps a second: the real tracks' laps take
// 35-50 s. A longer lap is not kept (a ghost that slow is no one to race).
inline constexpr std::size_t kMaxGhostPoses = 15000;
// As many as a track may have (kMaxTrackTriggers).
inline constexpr std::size_t kMaxGhostCheckpoints = 256;
// Positions stay within the tracks' world on each axis (kMaxTrackExtent).
inline constexpr float kMaxGhostCoordinate = 10000;

}  // namespace game
