// Any bytes as a track file: the loader gives a track or one placed error,
// never a crash; a track it accepts is one the game can build (the rounded
// line and every mesh), within the fuzzer's memory and time limits.
#include <cstdint>
#include <string_view>

#include "engine/core/Log.h"
#include "game/scenes/TrackData.h"
#include "game/scenes/TrackGeometry.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetStderrEnabled(false);  // a name ending in a digit is a warning
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto track = game::ParseTrack(text, "fuzz.track");
    if (!track) {
        if (track.error().rfind("fuzz.track:", 0) != 0) __builtin_trap();  // every error names the file
        return 0;
    }
    auto line = game::BuildCentreLine(*track);
    if (!line) __builtin_trap();  // the loader built this line once already
    // The cap is measured in double as the line is drawn, the line's length in float.
    if (line->length() > game::kMaxTrackLength * 1.001f) __builtin_trap();
    (void)game::BuildTrackMeshes(*track, *line);
    return 0;
}
