#pragma once
// Where the game keeps what outlives it: settings under the XDG config folder,
// records under the XDG data folder, or both in one folder named on the
// command line (--data-dir), which is how tests and portable installs work.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Result.h"
#include "engine/core/System.h"

namespace engine {

struct AppFolders {
    std::filesystem::path config;  // the preference store lives here
    std::filesystem::path data;    // the persistent data folder (records)
};

// Reads one environment variable; nullopt when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;
std::optional<std::string> SystemEnvironment(const char* name);

// With `dataDirOption`, both folders are that folder (made absolute, so a later
// change of the working folder moves nothing). Otherwise $XDG_CONFIG_HOME/notekart
// and $XDG_DATA_HOME/notekart, falling back to ~/.config/notekart and
// ~/.local/share/notekart when the variable is unset, empty or relative (the XDG
// rules ignore relative values). An error only when no home folder can be found.
// Nothing is created here: folders appear on the first save.
Result<AppFolders> ResolveAppFolders(const std::optional<std::string>& dataDirOption,
                                     const EnvironmentLookup& environment = SystemEnvironment);

// The app's persistent data folder, as an engine system so that any component
// can find it. Parts that store files make their own subfolders inside.
class PersistentDataFolder : public EngineSystem {
public:
    explicit PersistentDataFolder(std::filesystem::path path) : m_Path(std::move(path)) {}
    const std::filesystem::path& path() const { return m_Path; }
    // Creates the folder (and its parents) when missing.
    Status EnsureExists() const;

private:
    std::filesystem::path m_Path;
};

// The installed persistent data folder, for a component.
PersistentDataFolder& PersistentDataOf(const Component& component);

}  // namespace engine
