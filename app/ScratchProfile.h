#pragma once
// The singer's races are not the player's: a race the synthesized singer
// drives (--demo, --headless --singer, or a run without a display) would
// otherwise count as the player's finished races, overwrite the saved level
// and laps, and write times a person can hardly beat as the player's records.
// Such a run keeps its settings, records and log in a folder of its own under
// the system's temp folder, removed when the run ends; --data-dir still
// names a folder to keep.
#include <filesystem>
#include <optional>

#include "app/CommandLine.h"
#include "engine/core/Result.h"

namespace app {

class ScratchProfile {
public:
    // A new, empty folder under the temp folder ($TMPDIR, else /tmp).
    static engine::Result<ScratchProfile> Create();
    ScratchProfile(ScratchProfile&& other) noexcept;
    ScratchProfile& operator=(ScratchProfile&&) = delete;
    ScratchProfile(const ScratchProfile&) = delete;
    // Closes the log file kept there (later lines would go to a removed file)
    // and removes the folder with everything in it.
    ~ScratchProfile();

    const std::filesystem::path& path() const { return m_Path; }

private:
    explicit ScratchProfile(std::filesystem::path path) : m_Path(std::move(path)) {}
    std::filesystem::path m_Path;
};

// Whether the run races the singer on the player's data unless moved: the
// singer drives and no --data-dir is given.
bool NeedsScratchProfile(const Options& options);

// For such a run, a scratch profile whose folder `options.dataDir` now names;
// nothing for any other run. An error when the temp folder cannot be made.
engine::Result<std::optional<ScratchProfile>> UseScratchProfileIfNeeded(Options& options);

}  // namespace app
