/*
 * Works out where the game's data lives from the path of the running program.
 * AssetFolderCandidates turns a layout into an ordered list, FindAssetFolder takes the first entry
 * with a tracks folder, and GameAssetFolder does this once for the process and keeps the answer,
 * be it a folder or an error. GameAssetPath builds on that kept answer.
 */
#include "engine/platform/AssetFolder.h"

#ifndef NOTEKART_BUILD_FOLDER
#define NOTEKART_BUILD_FOLDER ""
#endif
#ifndef NOTEKART_SOURCE_ASSETS
#define NOTEKART_SOURCE_ASSETS "assets"
#endif

namespace engine {
namespace fs = std::filesystem;
namespace {

// The real location: a link in /usr/local/bin to an unpacked tree must find
// that tree's files, not /usr/local/share's.
fs::path RealPath(const fs::path& path) {
    std::error_code ec;
    fs::path real = fs::weakly_canonical(path, ec);
    return ec ? path.lexically_normal() : real;
}

// Compares whole path components: seen from /src/build, /src/build/bin/game is "bin/game" and
// inside, while /src/build2/game is "../build2/game" and outside. The folder itself gives "." and
// counts as inside.
bool IsInside(const fs::path& path, const fs::path& folder) {
    if (folder.empty()) return false;
    const fs::path relative = path.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != "..";
}

}  // namespace

std::vector<fs::path> AssetFolderCandidates(const AssetLayout& layout) {
    const fs::path executable = RealPath(layout.executable);
    // Two steps up: /opt/x/bin/game leads to /opt/x/share/notekart.
    std::vector<fs::path> candidates{(executable.parent_path().parent_path() / "share" / "notekart")};
    if (!layout.buildFolder.empty() && IsInside(executable, RealPath(layout.buildFolder)))
        candidates.push_back(layout.sourceAssets);
    return candidates;
}

Result<fs::path> FindAssetFolder(const AssetLayout& layout) {
    const std::vector<fs::path> candidates = AssetFolderCandidates(layout);
    std::string tried;
    for (const fs::path& folder : candidates) {
        std::error_code ec;
        // With an error code passed, a folder that cannot be examined counts as not found instead
        // of throwing.
        if (fs::is_directory(folder / "tracks", ec)) return folder;
        tried += (tried.empty() ? "" : " and ") + folder.string();
    }
    return Error{"the game's data files (tracks, sounds) are missing: looked in " + tried};
}

const Result<fs::path>& GameAssetFolder() {
    static const Result<fs::path> folder = [] {
        std::error_code ec;
        const fs::path executable = fs::read_symlink("/proc/self/exe", ec);
        if (ec) return Result<fs::path>(Error{"cannot find the game's own program file: " + ec.message()});
        return FindAssetFolder({executable, NOTEKART_BUILD_FOLDER, NOTEKART_SOURCE_ASSETS});
    }();
    return folder;
}

fs::path GameAssetPath(const fs::path& relative) {
    const Result<fs::path>& folder = GameAssetFolder();
    if (folder) return folder.value() / relative;
    std::error_code ec;
    const fs::path executable = fs::read_symlink("/proc/self/exe", ec);
    return AssetFolderCandidates({executable, NOTEKART_BUILD_FOLDER, NOTEKART_SOURCE_ASSETS}).front() / relative;
}

}  // namespace engine
