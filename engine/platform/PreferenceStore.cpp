#include "engine/platform/PreferenceStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

using nlohmann::json;

std::filesystem::path TempPathFor(const std::filesystem::path& file) {
    std::filesystem::path temp = file;
    temp += ".tmp";
    return temp;
}

std::string ErrnoText(const char* what, const std::filesystem::path& path) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

// The whole buffer, despite short writes and signals.
bool WriteAll(int fd, const std::string& text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Makes the rename itself durable; a folder that cannot be synced (some file
// systems refuse) still has the complete file, so this is best effort.
void SyncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

PreferenceStore::PreferenceStore(std::filesystem::path file) : m_File(std::move(file)) { Load(); }

int PreferenceStore::GetInt(std::string_view key, int defaultValue) const {
    auto it = m_Values.find(key);
    if (it == m_Values.end()) return defaultValue;
    if (const int* v = std::get_if<int>(&it->second)) return *v;
    return defaultValue;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    auto it = m_Values.find(key);
    if (it == m_Values.end()) return std::string(defaultValue);
    if (const std::string* v = std::get_if<std::string>(&it->second)) return *v;
    return std::string(defaultValue);
}

void PreferenceStore::SetInt(std::string_view key, int value) { m_Values.insert_or_assign(std::string(key), value); }

void PreferenceStore::SetString(std::string_view key, std::string value) {
    m_Values.insert_or_assign(std::string(key), std::move(value));
}

bool PreferenceStore::HasKey(std::string_view key) const { return m_Values.find(key) != m_Values.end(); }

void PreferenceStore::Load() {
    const std::filesystem::path& file = *m_File;
    std::error_code ec;

    // A save that died before its rename: the file still holds the last complete save.
    const std::filesystem::path temp = TempPathFor(file);
    if (std::filesystem::exists(temp, ec)) {
        std::filesystem::remove(temp, ec);
        Log::Warning("preferences: an earlier save was interrupted; removed " + temp.string() +
                     " and kept the last complete save");
    }

    if (!std::filesystem::exists(file, ec)) return;  // a fresh install
    std::ifstream in(file, std::ios::binary);
    if (!in || !std::filesystem::is_regular_file(file, ec)) {
        // Not corrupt, only unreadable (permissions): leave it where it is for the player to fix.
        Log::Warning("preferences: cannot read " + file.string() + " (not a readable file); starting with the defaults");
        return;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();

    json document;
    try {
        document = json::parse(text);
    } catch (const json::parse_error& e) {
        KeepAside(std::string("not valid JSON (") + e.what() + ")");
        return;
    }
    if (!document.is_object() || !document.contains("format") || !document.contains("preferences")) {
        KeepAside("not a preference file (expected an object with \"format\" and \"preferences\")");
        return;
    }
    const json& format = document["format"];
    if (!format.is_number_integer() || format.get<long long>() != kFormat) {
        KeepAside("format " + format.dump() + " is not the format " + std::to_string(kFormat) +
                  " this version reads");
        return;
    }
    const json& entries = document["preferences"];
    if (!entries.is_object()) {
        KeepAside("\"preferences\" is not an object");
        return;
    }
    std::map<std::string, Value, std::less<>> values;
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        const json& v = it.value();
        if (v.is_string()) {
            values.emplace(it.key(), v.get<std::string>());
        } else if (v.is_number_integer() && v.get<long long>() >= std::numeric_limits<int>::min() &&
                   v.get<long long>() <= std::numeric_limits<int>::max() &&
                   !(v.is_number_unsigned() && v.get<unsigned long long>() > std::numeric_limits<int>::max())) {
            values.emplace(it.key(), static_cast<int>(v.get<long long>()));
        } else {
            KeepAside("the value of \"" + it.key() + "\" is neither a string nor a whole number in the int range");
            return;
        }
    }
    m_Values = std::move(values);
}

void PreferenceStore::KeepAside(const std::string& reason) {
    const std::filesystem::path& file = *m_File;
    std::error_code ec;
    std::filesystem::path aside = file;
    aside += ".corrupt";
    for (int n = 2; std::filesystem::exists(aside, ec); ++n) {
        aside = file;
        aside += ".corrupt-" + std::to_string(n);
    }
    std::filesystem::rename(file, aside, ec);
    if (ec) {
        // It stays in place; the next save replaces it, so say so.
        Log::Warning("preferences: " + file.string() + " is unreadable (" + reason + ") and could not be moved to " +
                     aside.string() + " (" + ec.message() + "); starting with the defaults");
        return;
    }
    Log::Warning("preferences: " + file.string() + " is unreadable (" + reason + "); kept it as " + aside.string() +
                 " and started with the defaults");
}

Status PreferenceStore::Save() {
    if (!m_File) return Ok{};
    const std::filesystem::path& file = *m_File;
    const std::filesystem::path temp = TempPathFor(file);
    auto fail = [&](std::string message) -> Status {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        Log::Warning("preferences: could not save: " + message);
        return Error{std::move(message)};
    };

    json entries = json::object();
    for (const auto& [key, value] : m_Values) {
        if (const int* i = std::get_if<int>(&value))
            entries[key] = *i;
        else
            entries[key] = std::get<std::string>(value);
    }
    json document = {{"format", kFormat}, {"preferences", std::move(entries)}};
    // Text that is not UTF-8 cannot be JSON; such bytes are written as U+FFFD
    // rather than failing the whole save.
    std::string text = document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";

    std::error_code ec;
    if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path(), ec);
        if (ec) return fail("cannot create " + file.parent_path().string() + ": " + ec.message());
    }
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return fail(ErrnoText("cannot create", temp));
    if (!WriteAll(fd, text)) {
        std::string message = ErrnoText("cannot write", temp);
        ::close(fd);
        return fail(message);
    }
    if (::fsync(fd) != 0) {
        std::string message = ErrnoText("cannot flush", temp);
        ::close(fd);
        return fail(message);
    }
    if (::close(fd) != 0) return fail(ErrnoText("cannot close", temp));
    if (m_BeforeRename) m_BeforeRename();
    if (::rename(temp.c_str(), file.c_str()) != 0) return fail(ErrnoText("cannot replace", file));
    SyncFolder(file.parent_path());
    return Ok{};
}

PreferenceStore& PreferencesOf(const Component& component) {
    return component.engine().GetSystem<PreferenceStore>();
}

}  // namespace engine
