/*
 * Gives a run driven by the singer a temporary data folder by pointing options.dataDir at it. The
 * ScratchProfile object owns that folder, so the caller must keep it until the run is over.
 */
#include "app/ScratchProfile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "engine/core/Log.h"

namespace app {

engine::Result<ScratchProfile> ScratchProfile::Create() {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) return engine::Error{"no temp folder for the singer's scratch profile: " + ec.message()};
    // mkdtemp replaces the X's in this string, which afterwards holds the real path.
    std::string pattern = (base / "notekart-scratch-XXXXXX").string();
    // mkdtemp: a fresh name no other run holds, made readable by this user only.
    if (!::mkdtemp(pattern.data()))
        return engine::Error{"cannot make the singer's scratch profile in " + base.string() + ": " +
                             std::strerror(errno)};
    return ScratchProfile(std::filesystem::path(pattern));
}

ScratchProfile::ScratchProfile(ScratchProfile&& other) noexcept : m_Path(std::move(other.m_Path)) {
    // An empty path marks an object that owns nothing; otherwise both destructors would remove the
    // folder.
    other.m_Path.clear();
}

ScratchProfile::~ScratchProfile() {
    if (m_Path.empty()) return;
    engine::Log::SetLogFile("");
    std::error_code ec;
    // The error code keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_Path, ec);
}

bool NeedsScratchProfile(const Options& options) {
    return !options.dataDir && (options.race.singer || options.race.demo);
}

engine::Result<std::optional<ScratchProfile>> UseScratchProfileIfNeeded(Options& options) {
    if (!NeedsScratchProfile(options)) return std::optional<ScratchProfile>{};
    auto scratch = ScratchProfile::Create();
    if (!scratch) return engine::Error{scratch.error()};
    // From here NeedsScratchProfile is false, so a second call creates nothing.
    options.dataDir = scratch->path().string();
    return std::optional<ScratchProfile>(std::move(scratch.value()));
}

}  // namespace app
