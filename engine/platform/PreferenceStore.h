#pragma once
// The key-value preference store: ints and strings under string keys, kept in
// one JSON file that a person can read and edit:
//
//   { "format": 1, "preferences": { "races": 3, "pitch": "440" } }
//
// A JSON number is an int, a JSON string is a string; the two never mix, so a
// key set as a string reads as absent through GetInt and the other way round.
//
// Nothing reaches the disk until Save. A save never leaves a half-written file:
// the new content goes to "<file>.tmp", is flushed to the disk, then renamed
// over the file, so after a crash the file holds either the old or the new
// content, never part of one. A leftover "<file>.tmp" from a crash is removed
// at the next start.
//
// A missing file is an empty store. A file that cannot be understood (not JSON,
// another shape, a value that is neither an int nor a string) is moved aside to
// "<file>.corrupt" (or ".corrupt-2", ".corrupt-3", ... so that no earlier copy
// is overwritten), reported with a warning, and the store starts empty; the
// next save writes a fresh file. So is a file over 1 MiB or nested more deeply
// than a preference file ever is. Only a regular file is read, and opening it
// never blocks (a FIFO in its place is reported and left alone).
// Main thread only.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/core/Component.h"
#include "engine/core/Result.h"
#include "engine/core/System.h"

namespace engine {

class PreferenceStore : public EngineSystem {
public:
    static constexpr const char* kFileName = "preferences.json";
    // The file format written by this version; a file of another format is kept aside.
    static constexpr int kFormat = 1;
    // A larger file is not one we wrote (ours holds a few dozen short values): it is corrupt.
    static constexpr std::size_t kMaxFileBytes = 1 << 20;

    using Value = std::variant<int, std::string>;
    using Values = std::map<std::string, Value, std::less<>>;

    // A store in memory only: Save succeeds and writes nothing (tests, throwaway runs).
    PreferenceStore() = default;
    // Loads `file` at once (see above for a missing or corrupt file).
    explicit PreferenceStore(std::filesystem::path file);

    const std::optional<std::filesystem::path>& file() const { return m_File; }

    // The stored int, or `defaultValue` when the key is absent or holds a string.
    int GetInt(std::string_view key, int defaultValue) const;
    // The stored string, or `defaultValue` when the key is absent or holds an int.
    std::string GetString(std::string_view key, std::string_view defaultValue) const;
    void SetInt(std::string_view key, int value);
    void SetString(std::string_view key, std::string value);
    bool HasKey(std::string_view key) const;

    // Writes every value to the file. On failure the values stay in memory, the
    // previous file stays as it was, and the error is also logged as a warning.
    Status Save();

    // Tests only: called after the new content is on the disk and before the
    // rename, to stand for a crash at the worst moment.
    void SetBeforeRenameHookForTesting(std::function<void()> hook) { m_BeforeRename = std::move(hook); }

private:
    void Load();
    void RemoveInterruptedSave();
    void KeepAside(const std::string& reason);

    std::optional<std::filesystem::path> m_File;
    Values m_Values;
    std::function<void()> m_BeforeRename;
};

// The values of a preference file's text, or why it is not one (a short reason
// that never quotes more than a few characters of the text). Bounded in time
// and stack for any input of up to kMaxFileBytes; larger texts are refused.
Result<PreferenceStore::Values> ParsePreferenceText(std::string_view text);

// The installed preference store, for a component.
PreferenceStore& PreferencesOf(const Component& component);

}  // namespace engine
