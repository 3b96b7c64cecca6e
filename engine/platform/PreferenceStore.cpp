#include "engine/platform/PreferenceStore.h"


#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/SafeFile.h"

namespace engine {
namespace {

using nlohmann::json;

constexpr const char* kTooLarge = "too large";

// Reads at most `limit` bytes of a regular file (never blocking on a FIFO in its place).
Result<std::string> ReadBoundedRegularFile(const std::filesystem::path& path, std::size_t limit) {
    auto bytes = ReadFileBounded(path, limit);
    if (!bytes) return Error{bytes.error()};
    if (bytes->size() > limit) return Error{kTooLarge};
    return std::string(bytes->begin(), bytes->end());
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
    const InterruptedWrites leftovers = RemoveInterruptedWrites(*m_File);
    for (const auto& kept : leftovers.keptNotFiles) {
        // Never a save of ours: leave whatever is in it alone; saves go beside it.
        Log::Warning("preferences: " + kept.string() + " is " +
                     (std::filesystem::is_directory(kept) ? "a folder" : "not a regular file") +
                     ", not an interrupted save; left it in place (saves go to another temporary file)");
    }
    for (const auto& failure : leftovers.failures)
        Log::Warning("preferences: an earlier save was interrupted; could not remove " + failure +
                     "; kept the last complete save");
    for (const auto& removed : leftovers.removed)
        Log::Warning("preferences: an earlier save was interrupted; removed " + removed.string() +
                     " and kept the last complete save");
}

void PreferenceStore::KeepAside(const std::string& reason) {
    const std::filesystem::path& file = *m_File;
    std::error_code ec;
    const std::filesystem::path aside = UnusedAsideName(file);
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
    auto fail = [&](std::string message) -> Status {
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
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    if (auto saved = WriteFileAtomically(file, std::span(bytes, text.size()), m_BeforeRename); !saved)
        return fail(saved.error());
    return Ok{};
}

PreferenceStore& PreferencesOf(const Component& component) {
    return component.engine().GetSystem<PreferenceStore>();
}

}  // namespace engine
