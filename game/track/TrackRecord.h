#pragma once
// One best time: a lap record (laps 1) or a race record (laps = the race's lap
// total), and where it lives on disk.
//
// Files: <persistent data folder>/BinaryTrackRecordData/<track><laps>.dat, one
// MS-NRBF message holding a KartGame.Track.TrackRecord. The track name and the
// lap count are joined without a separator, so "Oval1" with 1 lap and "Oval"
// with 11 laps share a file: track names must not end in a digit.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace KartGame::Track {

class IRacer;

struct TrackRecord {
    static constexpr float k_DefaultTime = std::numeric_limits<float>::infinity();
    static constexpr const char* k_FolderName = "BinaryTrackRecordData";
    static constexpr const char* k_FileExtension = ".dat";
    // Beside the records: the lock that two games on one folder take turns on.
    static constexpr const char* k_LockFileName = "records.lock";
    static constexpr const char* k_ClassName = "KartGame.Track.TrackRecord";
    // The module our files name as the class's library; readers accept any.
    static constexpr const char* k_LibraryName = "notekart, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

    std::optional<std::string> trackName;  // absent in a default record
    int laps = 0;
    float time = k_DefaultTime;  // seconds; +infinity: no time yet
    std::optional<std::string> name;  // the racer who drove it

    static TrackRecord CreateDefault() { return TrackRecord{}; }
    void SetRecord(const std::string& track, int lapCount, const IRacer& racer, float newTime);

    bool operator==(const TrackRecord&) const = default;
};

// The file's bytes for a record.
std::vector<std::uint8_t> EncodeTrackRecord(const TrackRecord& record);
// The record in a file's bytes, or why they are not one (a foreign class, a
// malformed message, a NaN or negative time).
engine::Result<TrackRecord> DecodeTrackRecord(std::span<const std::uint8_t> bytes);

// The records of one persistent data folder.
class TrackRecordStore {
public:
    explicit TrackRecordStore(std::filesystem::path dataFolder) : m_DataFolder(std::move(dataFolder)) {}

    std::filesystem::path folder() const { return m_DataFolder / TrackRecord::k_FolderName; }
    // An error for a track name that is not one file name ("/", NUL, "." or "..").
    engine::Result<std::filesystem::path> FilePath(const std::string& track, int lapCount) const;

    // The stored record, or the default record when the file is missing (it is
    // then created empty), empty, too large or not a record. An error when the
    // file system refuses, when something else than a regular file is in the
    // file's place (a link, a folder, a pipe, a device: never followed or
    // read; the message names the path), or the track name cannot be a file name.
    engine::Result<TrackRecord> Load(const std::string& track, int lapCount) const;
    // Writes the record to the file of its own track name and lap count, by
    // way of a file beside it that is synced and renamed over it, so a crash
    // mid-save leaves the earlier record readable.
    engine::Status Save(const TrackRecord& record) const;
    // Save, unless the file holds a time at least as good (another game on the
    // same folder may have saved one since this game loaded): under a lock on
    // the folder the stored record is read again and the better one kept.
    // The record the file holds afterwards.
    engine::Result<TrackRecord> SaveIfBetter(const TrackRecord& record) const;

    // Tests only: runs between the synced write and the rename.
    std::function<void()> beforeRenameForTesting;

private:
    engine::Result<TrackRecord> LoadFile(const std::filesystem::path& path) const;

    std::filesystem::path m_DataFolder;
};

}  // namespace KartGame::Track
