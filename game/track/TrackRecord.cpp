#include "game/track/TrackRecord.h"

#include <fcntl.h>

#include <cmath>
#include <system_error>

#include "engine/platform/SafeFile.h"
#include "engine/platform/Nrbf.h"
#include "game/track/IRacer.h"

namespace KartGame::Track {
namespace {

using engine::nrbf::MemberKind;

const std::vector<engine::nrbf::Member>& RecordMembers() {
    static const std::vector<engine::nrbf::Member> members = {
        {"trackName", MemberKind::String},
        {"laps", MemberKind::Int32},
        {"time", MemberKind::Single},
        {"name", MemberKind::String},
    };
    return members;
}

engine::nrbf::Value Text(const std::optional<std::string>& s) {
    if (s) return *s;
    return engine::nrbf::Null{};
}
std::optional<std::string> Text(const engine::nrbf::Value& v) {
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    return std::nullopt;
}

engine::Error FileSystemError(const char* what, const std::filesystem::path& path, const std::error_code& ec) {
    return engine::Error{std::string("cannot ") + what + " " + path.string() + ": " + ec.message()};
}

engine::Status EnsureFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return FileSystemError("create the record folder", folder, ec);
    if (!std::filesystem::is_directory(folder, ec)) return engine::Error{folder.string() + " is not a folder"};
    return engine::Ok{};
}

}  // namespace

void TrackRecord::SetRecord(const std::string& track, int lapCount, const IRacer& racer, float newTime) {
    trackName = track;
    laps = lapCount;
    name = racer.GetName();
    time = newTime;
}

std::vector<std::uint8_t> EncodeTrackRecord(const TrackRecord& record) {
    engine::nrbf::ClassMessage message;
    message.libraryName = TrackRecord::k_LibraryName;
    message.className = TrackRecord::k_ClassName;
    message.members = RecordMembers();
    message.values = {Text(record.trackName), std::int32_t{record.laps}, record.time, Text(record.name)};
    auto bytes = engine::nrbf::Write(message);
    return std::move(bytes).value();  // the members and values above always match
}

engine::Result<TrackRecord> DecodeTrackRecord(std::span<const std::uint8_t> bytes) {
    auto message = engine::nrbf::Read(bytes);
    if (!message) return engine::Error{message.error()};
    if (message->className != TrackRecord::k_ClassName)
        return engine::Error{"the class is " + message->className + ", not " + TrackRecord::k_ClassName};
    if (message->members != RecordMembers()) return engine::Error{"the members are not those of a track record"};
    TrackRecord r;
    r.trackName = Text(message->values[0]);
    r.laps = std::get<std::int32_t>(message->values[1]);
    r.time = std::get<float>(message->values[2]);
    r.name = Text(message->values[3]);
    // No lap takes a negative time; such a record could never be beaten.
    if (std::isnan(r.time) || r.time < 0) return engine::Error{"the time is not a time"};
    return r;
}

engine::Result<std::filesystem::path> TrackRecordStore::FilePath(const std::string& track, int lapCount) const {
    if (track == "." || track == ".." || track.find('/') != std::string::npos ||
        track.find('\0') != std::string::npos)
        return engine::Error{"the track name \"" + track + "\" cannot be part of a file name"};
    return folder() / (track + std::to_string(lapCount) + TrackRecord::k_FileExtension);
}

engine::Result<TrackRecord> TrackRecordStore::Load(const std::string& track, int lapCount) const {
    auto path = FilePath(track, lapCount);
    if (!path) return engine::Error{path.error()};
    if (auto made = EnsureFolder(folder()); !made) return engine::Error{made.error()};
    // What a save that died before its rename left beside the file; the
    // record itself is the last complete save. Under the records' lock, which
    // every save holds: a save of another game has then either renamed its
    // file or not begun, so a fresh temporary file is never taken for a
    // leftover in the moment between its creation and its own lock.
    if (auto lock = engine::FileLock::Acquire(folder() / TrackRecord::k_LockFileName))
        (void)engine::RemoveInterruptedWrites(*path);
    return LoadFile(*path);
}

engine::Result<TrackRecord> TrackRecordStore::LoadFile(const std::filesystem::path& path) const {
    // A missing file is created empty, as loading always did: the first run
    // leaves an empty file for each record it looked for. Never through a
    // link: a dangling one would create its target outside the data folder.
    {
        auto created = engine::OpenRegularFile(path, O_RDONLY | O_CREAT, engine::Links::Refuse);
        if (!created) return engine::Error{created.error()};
    }
    auto bytes = engine::ReadFileBounded(path, engine::nrbf::kMaxMessageBytes, engine::Links::Refuse);
    if (!bytes) return engine::Error{bytes.error()};
    if (bytes->empty()) return TrackRecord::CreateDefault();
    auto record = DecodeTrackRecord(*bytes);
    return record ? std::move(record).value() : TrackRecord::CreateDefault();
}

engine::Status TrackRecordStore::Save(const TrackRecord& record) const {
    auto path = FilePath(record.trackName.value_or(""), record.laps);
    if (!path) return engine::Error{path.error()};
    if (auto made = EnsureFolder(folder()); !made) return made;
    const auto bytes = EncodeTrackRecord(record);
    return engine::WriteFileAtomically(*path, bytes, beforeRenameForTesting);
}

engine::Result<TrackRecord> TrackRecordStore::SaveIfBetter(const TrackRecord& record) const {
    auto path = FilePath(record.trackName.value_or(""), record.laps);
    if (!path) return engine::Error{path.error()};
    if (auto made = EnsureFolder(folder()); !made) return engine::Error{made.error()};
    // Another game on this folder may have saved since this one loaded: the
    // read, the comparison and the write happen under one lock, so the
    // better time always stays, whichever game finishes last.
    auto lock = engine::FileLock::Acquire(folder() / TrackRecord::k_LockFileName);
    if (!lock) return engine::Error{lock.error()};
    auto stored = LoadFile(*path);
    if (!stored) return engine::Error{stored.error()};
    if (!(record.time < stored->time)) return std::move(stored).value();  // equal is not a record
    if (auto saved = engine::WriteFileAtomically(*path, EncodeTrackRecord(record), beforeRenameForTesting); !saved)
        return engine::Error{saved.error()};
    return record;
}

}  // namespace KartGame::Track
