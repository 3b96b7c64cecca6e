/*
 * Works out where settings and records live and creates the records folder on request.
 * ResolveAppFolders takes the command-line folder first, then the XDG variables, then the home
 * folder, and reads the environment only through the lookup it is given, so a caller can supply
 * its own variables. Only the user database query goes straight to the system.
 */
#include "engine/platform/Folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>
#include <vector>

#include "engine/core/Engine.h"

namespace engine {
namespace {

constexpr const char* kAppFolderName = "notekart";

std::optional<std::filesystem::path> AbsoluteFromVariable(const EnvironmentLookup& environment, const char* name) {
    auto value = environment(name);
    if (!value || value->empty()) return std::nullopt;
    std::filesystem::path path(*value);
    if (!path.is_absolute()) return std::nullopt;
    return path;
}

std::optional<std::filesystem::path> HomeFolder(const EnvironmentLookup& environment) {
    // A relative HOME would put the settings wherever the game was started
    // from; like a relative XDG value it is ignored.
    if (auto home = AbsoluteFromVariable(environment, "HOME")) return home;
    // No usable HOME (a service, a stripped environment): ask the user database.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when the system names no limit; 16384 bytes is the fallback.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r also returns 0 when the user has no entry, so found must be checked as well.
    // pw_dir points into buffer, and the returned path copies the text before buffer is freed.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] != '\0')
        return std::filesystem::path(found->pw_dir);
    return std::nullopt;
}

}  // namespace

std::optional<std::string> SystemEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

Result<AppFolders> ResolveAppFolders(const std::optional<std::string>& dataDirOption,
                                     const EnvironmentLookup& environment) {
    // An option that is given but empty is an error; it does not fall back to the XDG folders.
    if (dataDirOption) {
        if (dataDirOption->empty()) return Error{"the data folder must not be empty"};
        std::error_code ec;
        std::filesystem::path folder = std::filesystem::absolute(*dataDirOption, ec);
        if (ec) return Error{"cannot use \"" + *dataDirOption + "\" as the data folder: " + ec.message()};
        // Resolves dots in the text alone: /a/b/../c becomes /a/c, without looking at the disk.
        folder = folder.lexically_normal();
        return AppFolders{folder, folder};
    }
    auto config = AbsoluteFromVariable(environment, "XDG_CONFIG_HOME");
    auto data = AbsoluteFromVariable(environment, "XDG_DATA_HOME");
    // The home folder is needed only if a variable gave no usable path, so a run with both set
    // works without one.
    if (!config || !data) {
        auto home = HomeFolder(environment);
        if (!home)
            return Error{"cannot find the home folder for settings and records: set HOME or use --data-dir"};
        if (!config) config = *home / ".config";
        if (!data) data = *home / ".local" / "share";
    }
    return AppFolders{*config / kAppFolderName, *data / kAppFolderName};
}

Status PersistentDataFolder::EnsureExists() const {
    std::error_code ec;
    // A folder that already exists leaves ec clear, so repeated calls succeed.
    std::filesystem::create_directories(m_Path, ec);
    if (ec) return Error{"cannot create the data folder " + m_Path.string() + ": " + ec.message()};
    return Ok{};
}

PersistentDataFolder& PersistentDataOf(const Component& component) {
    return component.engine().GetSystem<PersistentDataFolder>();
}

}  // namespace engine
