#pragma once
// The tracks the game can race: every `*.track` file in assets/tracks/, found
// by the player's words for it. A track is called by its name inside the file
// ("Meadow") or by its file's base name ("meadow"), either in any case, so a
// command line and a stored choice both stay valid when one of them is
// written differently.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"
#include "game/ui/AddedPreferenceKeys.h"

namespace engine {
class Engine;
}

namespace game {

struct TrackEntry {
    std::string fileName;  // base name without ".track": "meadow"
    std::string name;      // the file's `name` statement: "Meadow"
    std::filesystem::path path;
};

// The folder the game's tracks are read from (assets/tracks/ under the source tree).
std::filesystem::path TrackFolder();

// The tracks in `folder` that load, by file name; a file that does not load
// is logged (a warning) and left out, so one broken file never hides the rest.
std::vector<TrackEntry> ListTracks(const std::filesystem::path& folder = TrackFolder());

// The track the words name (see above), or an error that lists the tracks there are.
engine::Result<TrackEntry> FindTrack(std::string_view words, const std::vector<TrackEntry>& tracks);

// The track file to build: the stored choice (AddedPreferenceKeys::track) when
// the engine has a preference store and the choice names a track, else the
// default (meadow.track). A stored choice that names no track is logged
// when `sayWhenGone` (the scene's builder says it; the menu only shows it).
std::filesystem::path ChosenTrackPath(const engine::Engine& engine, bool sayWhenGone = true);

}  // namespace game
