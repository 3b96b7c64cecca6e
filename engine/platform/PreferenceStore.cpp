#include "engine/platform/PreferenceStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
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

// The descriptor of a fresh, empty regular file to write the next save into:
// "<file>.tmp" as a rule; when something that is not a regular file holds that
// name (a folder, a pipe, a link), a unique name beside it, so that the save
// still goes through. `temp` is set to the name used. -1 with errno on failure.
int OpenTemporaryFile(std::filesystem::path& temp) {
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd >= 0) {
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            return fd;
        }
        ::close(fd);
    } else if (errno != EISDIR && errno != ELOOP && errno != ENXIO && errno != ETXTBSY) {
        return -1;
    }
    // Readable by the player only (mkostemp's 0600), which suits settings.
    std::string pattern = temp.string() + "-XXXXXX";
    fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0) temp = pattern;
    return fd;
}

constexpr const char* kTooLarge = "too large";

// Reads at most `limit` bytes of a regular file. Opening never blocks: a FIFO
// in the file's place would otherwise hang the start until a writer comes.
Result<std::string> ReadBoundedRegularFile(const std::filesystem::path& path, std::size_t limit) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return Error{std::strerror(errno)};
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return Error{"not a regular file"};
    }
    if (static_cast<unsigned long long>(info.st_size) > limit) {
        ::close(fd);
        return Error{kTooLarge};
    }
    std::string text;
    char chunk[16384];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            std::string message = std::strerror(errno);
            ::close(fd);
            return Error{message};
        }
        if (n == 0) break;
        text.append(chunk, static_cast<std::size_t>(n));
        if (text.size() > limit) {  // grew while we read
            ::close(fd);
            return Error{kTooLarge};
        }
    }
    ::close(fd);
    return text;
}

// Arrays and objects nested deeper than this are not a preference file (ours
// nests two deep); refusing them before parsing keeps every later step —
// parsing, destroying, describing — far from the stack's end.
constexpr int kMaxNesting = 16;

bool NestedTooDeeply(std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxNesting) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// A key from the file, for a warning: short, and without control characters,
// so that a hostile file cannot flood the log or forge lines in it.
std::string Quoted(std::string_view text) {
    constexpr std::size_t kShown = 40;
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size() && i < kShown; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += text.size() > kShown ? "\"..." : "\"";
    return out;
}

std::string TypeName(const json& v) {
    switch (v.type()) {
        case json::value_t::null: return "null";
        case json::value_t::object: return "an object";
        case json::value_t::array: return "an array";
        case json::value_t::string: return "a string";
        case json::value_t::boolean: return "a boolean";
        case json::value_t::number_float: return "a fraction";
        case json::value_t::binary: return "binary data";
        default: return "a whole number";
    }
}

}  // namespace

Result<PreferenceStore::Values> ParsePreferenceText(std::string_view text) {
    if (text.size() > PreferenceStore::kMaxFileBytes)
        return Error{"larger than " + std::to_string(PreferenceStore::kMaxFileBytes) + " bytes"};
    if (NestedTooDeeply(text)) return Error{"nested more than " + std::to_string(kMaxNesting) + " levels deep"};
    json document;
    try {
        document = json::parse(text);
    } catch (const json::parse_error& e) {
        // The parser's own text quotes the token it stopped at, which may be
        // the whole file: say where, not what.
        return Error{"not valid JSON (error at byte " + std::to_string(e.byte) + ")"};
    } catch (const json::exception&) {
        return Error{"not valid JSON (a number out of range)"};
    }
    if (!document.is_object() || !document.contains("format") || !document.contains("preferences"))
        return Error{"not a preference file (expected an object with \"format\" and \"preferences\")"};
    const json& format = document["format"];
    if (!format.is_number_integer() || format.get<long long>() != PreferenceStore::kFormat) {
        std::string which = format.is_number_integer() ? "format " + std::to_string(format.get<long long>())
                                                       : "a format that is " + TypeName(format);
        return Error{which + " is not the format " + std::to_string(PreferenceStore::kFormat) + " this version reads"};
    }
    const json& entries = document["preferences"];
    if (!entries.is_object()) return Error{"\"preferences\" is not an object"};
    PreferenceStore::Values values;
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        const json& v = it.value();
        if (v.is_string()) {
            values.emplace(it.key(), v.get<std::string>());
        } else if (v.is_number_integer() && v.get<long long>() >= std::numeric_limits<int>::min() &&
                   v.get<long long>() <= std::numeric_limits<int>::max() &&
                   !(v.is_number_unsigned() && v.get<unsigned long long>() > std::numeric_limits<int>::max())) {
            values.emplace(it.key(), static_cast<int>(v.get<long long>()));
        } else {
            return Error{"the value of " + Quoted(it.key()) +
                         " is neither a string nor a whole number in the int range"};
        }
    }
    return values;
}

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
    RemoveInterruptedSave();

    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec))) return;  // a fresh install
    auto text = ReadBoundedRegularFile(file, kMaxFileBytes);
    if (!text) {
        if (text.error() == kTooLarge) {
            KeepAside("larger than " + std::to_string(kMaxFileBytes) + " bytes");
            return;
        }
        // Not corrupt, only unreadable (permissions, a folder or a pipe in its
        // place): leave it where it is for the player to fix.
        Log::Warning("preferences: cannot read " + file.string() + " (" + text.error() +
                     "); starting with the defaults");
        return;
    }
    auto values = ParsePreferenceText(*text);
    if (!values) {
        KeepAside(values.error());
        return;
    }
    m_Values = std::move(*values);
}

void PreferenceStore::RemoveInterruptedSave() {
    // A save that died before its rename: the file still holds the last complete save.
    const std::filesystem::path temp = TempPathFor(*m_File);
    std::error_code ec;
    auto status = std::filesystem::symlink_status(temp, ec);
    if (!std::filesystem::exists(status)) return;
    if (std::filesystem::is_directory(status)) {
        // Never a save of ours: leave whatever is in it alone, and save beside it.
        Log::Warning("preferences: " + temp.string() +
                     " is a folder, not an interrupted save; left it in place (saves go to another temporary file)");
        return;
    }
    if (!std::filesystem::remove(temp, ec) || ec) {
        Log::Warning("preferences: an earlier save was interrupted; could not remove " + temp.string() + " (" +
                     ec.message() + "); kept the last complete save");
        return;
    }
    Log::Warning("preferences: an earlier save was interrupted; removed " + temp.string() +
                 " and kept the last complete save");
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
    std::filesystem::path temp = TempPathFor(file);
    bool madeTemp = false;
    auto fail = [&](std::string message) -> Status {
        std::error_code ignored;
        if (madeTemp) std::filesystem::remove(temp, ignored);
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
    int fd = OpenTemporaryFile(temp);
    if (fd < 0) return fail(ErrnoText("cannot create", temp));
    madeTemp = true;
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
