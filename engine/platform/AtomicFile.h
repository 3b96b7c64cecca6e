#pragma once
// Small files that must survive a crash: written beside the target, synced,
// then renamed over it, so the target always holds the old or the new bytes.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <vector>

#include "engine/core/Result.h"

namespace engine {

// Writes `bytes` to "<path>.tmp", syncs it, renames it over `path` and syncs
// the folder. `beforeRename` (tests only) runs after the data is on the disk
// and before the rename, to stand for a crash at the worst moment; when it
// throws, the rename does not happen. Errors name the path and the reason; a
// failed write removes its ".tmp" and leaves `path` as it was.
Status WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                           const std::function<void()>& beforeRename = {});

// At most maxBytes + 1 bytes from the start of the file, so a caller can tell
// a file that is too large without reading all of it.
Result<std::vector<std::uint8_t>> ReadFileBounded(const std::filesystem::path& path, std::size_t maxBytes);

}  // namespace engine
