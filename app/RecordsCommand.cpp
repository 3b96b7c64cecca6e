#include "app/RecordsCommand.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "engine/platform/AtomicFile.h"
#include "engine/platform/Folders.h"
#include "engine/platform/Nrbf.h"
#include "game/track/TimeFormat.h"
#include "game/track/TrackRecord.h"

namespace app {
namespace {

using KartGame::Track::TrackRecord;

// Names come from files anyone can write: control characters (a terminal's
// escape sequences among them) are shown as "?", never passed through.
std::string CsvField(const std::string& raw) {
    std::string s = raw;
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    if (s.find_first_of(",\"") == std::string::npos) return s;
    std::string quoted = "\"";
    for (char c : s) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string CsvLine(const std::string& file, const TrackRecord& r) {
    const std::string time = r.time < TrackRecord::k_DefaultTime ? KartGame::Track::FormatTime(r.time, '.') : "";
    return CsvField(file) + "," + CsvField(r.trackName.value_or("")) + "," + std::to_string(r.laps) + "," + time +
           "," + CsvField(r.name.value_or("")) + "\n";
}

// The record as the game reads it, or why it is not one.
engine::Result<TrackRecord> ReadRecord(const std::filesystem::path& path) {
    auto bytes = engine::ReadFileBounded(path, engine::nrbf::kMaxMessageBytes);
    if (!bytes) return engine::Error{bytes.error()};
    if (bytes->empty()) return engine::Error{"the file is empty (no time recorded yet)"};
    return KartGame::Track::DecodeTrackRecord(*bytes);
}

}  // namespace

int RunRecordsList(const std::optional<std::string>& dataDir, std::FILE* out, std::FILE* err) {
    auto folders = engine::ResolveAppFolders(dataDir);
    if (!folders) {
        std::fprintf(err, "notekart: %s\n", folders.error().c_str());
        return 1;
    }
    const auto folder = folders->data / TrackRecord::k_FolderName;
    std::fputs(kRecordsHeader, out);
    std::fputc('\n', out);
    std::error_code ec;
    if (!std::filesystem::exists(folder, ec)) return 0;  // no race finished yet
    std::vector<std::filesystem::path> files;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == TrackRecord::k_FileExtension && it->is_regular_file()) files.push_back(it->path());
    if (ec) {
        std::fprintf(err, "notekart: cannot read %s: %s\n", folder.c_str(), ec.message().c_str());
        return 1;
    }
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        // Listed as the game sees it: what is not a record holds no time.
        auto record = ReadRecord(file);
        std::fputs(CsvLine(file.filename().string(), record ? *record : TrackRecord::CreateDefault()).c_str(), out);
    }
    return 0;
}

int RunRecordsFile(const std::string& file, std::FILE* out, std::FILE* err) {
    auto record = ReadRecord(file);
    if (!record) {
        std::fprintf(err, "notekart: %s is not a track record: %s\n", file.c_str(), record.error().c_str());
        return 1;
    }
    std::fputs(kRecordsHeader, out);
    std::fputc('\n', out);
    std::fputs(CsvLine(std::filesystem::path(file).filename().string(), *record).c_str(), out);
    return 0;
}

}  // namespace app
