// Any bytes as a ghost file: a lap or the reason it is none, never a crash, a
// hang, a leak or an allocation sized by the input beyond the format's
// limits. What reads as a lap writes back to the same bytes and stays within
// those limits.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "game/ghost/GhostFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    auto lap = game::DecodeGhost(bytes);
    if (!lap) return 0;
    if (lap->poses.empty() || lap->poses.size() > game::kMaxGhostPoses ||
        lap->checkpointSteps.size() > game::kMaxGhostCheckpoints || !(lap->lapSeconds > 0) ||
        !std::isfinite(lap->lapSeconds))
        std::abort();
    for (std::uint32_t s : lap->checkpointSteps)
        if (s >= lap->poses.size()) std::abort();
    const auto again = game::EncodeGhost(*lap);
    if (again.size() != size || !std::equal(again.begin(), again.end(), data)) std::abort();
    return 0;
}
