#pragma once
// Where the game's own data files (tracks, engine sounds) are. An installed
// game keeps them in share/notekart beside the folder of its executable
// (bin/ or games/), so an installed tree works wherever it is unpacked; a
// game run from its build folder reads them from the source tree, where they
// are edited.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace engine {

struct AssetLayout {
    std::filesystem::path executable;    // the running program (symbolic links are followed)
    std::filesystem::path buildFolder;   // a program inside it is a development build...
    std::filesystem::path sourceAssets;  // ...which reads these
};

// The folders to look in, in order: `../share/notekart` from the executable's
// folder, then the source tree's assets when the executable is in the build folder.
std::vector<std::filesystem::path> AssetFolderCandidates(const AssetLayout& layout);

// The first candidate that holds a `tracks` folder; otherwise an error naming
// every folder looked in.
Result<std::filesystem::path> FindAssetFolder(const AssetLayout& layout);

// This process's asset folder, looked up once (from /proc/self/exe and the
// folders this build was made in).
const Result<std::filesystem::path>& GameAssetFolder();

// `relative` inside the game's asset folder. Without one, inside the first
// folder looked in, so that whoever reads it names a path a person can check.
std::filesystem::path GameAssetPath(const std::filesystem::path& relative);

}  // namespace engine
