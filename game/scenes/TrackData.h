#pragma once
// A race track as data, read from a text file under assets/tracks/.
//
// The file is treated as hostile: it is bounded in size, every line is
// checked, and anything wrong gives one error naming the file and the line
// ("assets/tracks/meadow.track:12: 'point' wants 3 numbers and an optional
// corner radius"). The format is documented in docs/architecture.md and at
// the top of assets/tracks/meadow.track.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Result.h"

namespace game {

// One corner of the closed centre line.
struct TrackPoint {
    glm::vec3 position{0.0f};  // world units; y is the road's height there
    float cornerRadius = 0;    // world units; 0 keeps a sharp corner
    int line = 0;              // where it was written, for errors found later
};

// A trigger across the road at a distance along the centre line.
struct TrackMarker {
    float distance = 0;  // world units along the centre line from point 0
    float length = 0;    // world units along the road (speed pads only)
    int line = 0;
};

struct SceneryItem {
    enum class Kind { Tree, Cone, Hill };
    Kind kind = Kind::Tree;
    glm::vec2 position{0.0f};  // x, z in world units; it stands on the ground
    float radius = 0;          // hills: world units at the foot
    float height = 0;          // world units
};

struct TrackData {
    std::string source;  // the file it came from, for messages
    // Record files are named after it: see the format's note on digits.
    std::string name;
    float roadWidth = 0;   // world units, kerb to kerb
    float vergeWidth = 2;  // world units of kerb on each side, between road and wall
    float wallHeight = 0;  // world units above the road
    std::vector<TrackPoint> centre;
    // Entry 0 is the start/finish line and lies at distance 0.
    std::vector<TrackMarker> checkpoints;
    std::vector<TrackMarker> speedPads;
    glm::vec3 startPosition{0.0f};  // where the kart stands before the race
    float startYaw = 0;             // degrees about +Y; 0 faces +Z
    std::vector<SceneryItem> scenery;
};

// Limits that keep a hostile file from costing memory or time.
inline constexpr std::size_t kMaxTrackFileBytes = 1 << 20;
inline constexpr std::size_t kMaxTrackItems = 10000;  // points, markers or scenery items each
inline constexpr float kMaxTrackCoordinate = 100000;  // world units, any number in the file
// Limits that keep a file the parser accepts one the game can run.
// Everything stands within this distance of the origin on each axis (world
// units): a float there still resolves 1/1024 of a unit, a tenth of the
// physics' contact skin (0.01); at the 100000 a number may hold, its step is
// 1/128, and contacts jitter.
inline constexpr float kMaxTrackExtent = 10000;
// The rounded centre line's length (world units). Each sample of it (every
// 1.5 units) gives a wall 6 triangles, and Bullet's mesh tree numbers
// triangles in 21 bits (2,097,152 a mesh): past 524,288 units the tree walk
// reads out of bounds. 20000 is a lap of about 19 minutes at top speed, 25
// times the real tracks' 400-900 units, and meshes of about 13 MB.
inline constexpr float kMaxTrackLength = 20000;
// Checkpoints and speed pads each. Every one is a trigger with a contact test
// of its own in each fixed step; a long track needs a few dozen.
inline constexpr std::size_t kMaxTrackTriggers = 256;

// Parses the text of a track file; `source` names it in every error.
// Checks the statements and the geometry (corners that fit their segments,
// markers on the loop, a road that fits inside its corners).
engine::Result<TrackData> ParseTrack(std::string_view text, const std::string& source);
// Reads and parses a file.
engine::Result<TrackData> LoadTrackFile(const std::filesystem::path& path);

// The game's track file (tracks/meadow.track in the game's asset folder, engine/platform/AssetFolder.h).
std::filesystem::path DefaultTrackPath();

}  // namespace game
