/*
 * Finds the track files in a folder and turns a player's words or stored choice into the path of
 * one of them. ListTracks loads each file to learn its name, FindTrack searches that list, and
 * ChosenTrackPath joins the two, falling back to the default path when there is no store or no
 * match.
 */
#include "game/scenes/TrackCatalogue.h"

#include <algorithm>
#include <system_error>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/AssetFolder.h"
#include "engine/platform/PreferenceStore.h"
#include "game/scenes/TrackData.h"

namespace game {
namespace {

constexpr std::size_t kMaxTracks = 256;  // a folder of more is not ours

// Only the letters A to Z are folded; other bytes must be equal. Passing both ends to std::equal
// makes texts of different length unequal, so "meadow" does not match "meadows".
bool SameWords(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

}  // namespace

std::filesystem::path TrackFolder() { return engine::GameAssetPath("tracks"); }

std::vector<TrackEntry> ListTracks(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // The error_code overloads report a missing or unreadable folder through `ec` instead of
    // throwing. Files gathered before an error are still loaded below.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end && files.size() < kMaxTracks;
         it.increment(ec))
        if (it->path().extension() == ".track") files.push_back(it->path());
    if (ec) engine::Log::Warning("tracks: cannot list " + folder.string() + " (" + ec.message() + ")");
    // Directory order is unspecified; sorting gives the list the same order each time, which
    // matters because FindTrack returns the first match.
    std::sort(files.begin(), files.end());
    std::vector<TrackEntry> tracks;
    for (const auto& file : files) {
        auto data = LoadTrackFile(file);
        if (!data) {
            engine::Log::Warning("tracks: left out: " + data.error());
            continue;
        }
        tracks.push_back({file.stem().string(), data->name, file});
    }
    return tracks;
}

engine::Result<TrackEntry> FindTrack(std::string_view words, const std::vector<TrackEntry>& tracks) {
    for (const TrackEntry& t : tracks)
        if (SameWords(words, t.name) || SameWords(words, t.fileName)) return t;
    std::string known;
    // The separator goes in only once there is text before it, giving for example "coast, meadow".
    for (const TrackEntry& t : tracks) known += (known.empty() ? "" : ", ") + t.fileName;
    return engine::Error{"no track is called '" + std::string(words) + "' (the tracks: " +
                         (known.empty() ? "none" : known) + ")"};
}

std::filesystem::path ChosenTrackPath(const engine::Engine& engine, bool sayWhenGone) {
    const std::filesystem::path fallback = DefaultTrackPath();
    const auto* store = engine.FindSystem<engine::PreferenceStore>();
    if (!store) return fallback;
    const std::string chosen =
        store->GetString(AddedPreferenceKeys::track.key, AddedPreferenceKeys::track.defaultValue);
    // The default needs no listing: the file is known.
    if (chosen == AddedPreferenceKeys::track.defaultValue) return fallback;
    // This reads every listed track file again on each call, so a file removed or broken since the
    // choice was stored ends in the fallback.
    auto found = FindTrack(chosen, ListTracks());
    if (found) return found->path;
    if (sayWhenGone) engine::Log::Warning("tracks: the chosen track is gone, racing the default: " + found.error());
    return fallback;
}

}  // namespace game
