#include "app/RecordsCommand.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "engine/core/Utf8.h"
#include "engine/platform/SafeFile.h"
#include "engine/platform/Folders.h"
#include "engine/platform/Nrbf.h"
#include "game/track/TimeFormat.h"
#include "game/track/TrackRecord.h"

namespace app {
namespace {

using KartGame::Track::TrackRecord;

// Names come from files anyone can write: control characters (a terminal's
// escape sequences among them, see IsControlCharacter) are shown as "?",
// never passed through, and so is any byte that is not part of well-formed
// UTF-8, which a terminal may read as C1.
std::string Printable(const std::string& raw) {
    std::string s;
    s.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size();) {
        const engine::CodePoint cp = engine::DecodeUtf8At(raw, i);
        if (!cp.wellFormed || engine::IsControlCharacter(cp.value))
            s += '?';
        else
            s.append(raw, i, cp.length);
        i += cp.length;
    }
    return s;
}

std::string CsvField(const std::string& raw) {
    std::string s = Printable(raw);
    if (s.find_first_of(",\"") == std::string::npos) return s;
    std::string quoted = "\"";
    for (char c : s) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// The time as the game shows it where that is a number; a time too small for
// two decimals (0.004, 1e-45, -0) would show as nothing, so it is written in
// full instead. No time yet is an empty field.
std::string CsvTime(float time) {
    if (!(time < TrackRecord::k_DefaultTime)) return "";
    std::string shown = KartGame::Track::FormatTime(time, '.');
    if (shown.find_first_of("123456789") != std::string::npos) return shown;
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", time == 0 ? 0.0 : static_cast<double>(time));
    return text;
}

std::string CsvLine(const std::string& file, const TrackRecord& r) {
    return CsvField(file) + "," + CsvField(r.trackName.value_or("")) + "," + std::to_string(r.laps) + "," +
           CsvTime(r.time) + "," + CsvField(r.name.value_or("")) + "\n";
}

// The record as the game reads it, or why it is not one.
// Inside the record folder a link is not followed (`links`), as the game does.
engine::Result<TrackRecord> ReadRecord(const std::filesystem::path& path, engine::Links links) {
    auto bytes = engine::ReadFileBounded(path, engine::nrbf::kMaxMessageBytes, links);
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
        if (it->path().extension() == TrackRecord::k_FileExtension && (it->is_regular_file() || it->is_symlink()))
            files.push_back(it->path());
    if (ec) {
        std::fprintf(err, "notekart: cannot read %s: %s\n", folder.c_str(), ec.message().c_str());
        return 1;
    }
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        // Listed as the game sees it: what is not a record holds no time.
        auto record = ReadRecord(file, engine::Links::Refuse);
        std::fputs(CsvLine(file.filename().string(), record ? *record : TrackRecord::CreateDefault()).c_str(), out);
    }
    return 0;
}

int RunRecordsFile(const std::string& file, std::FILE* out, std::FILE* err) {
    auto record = ReadRecord(file, engine::Links::Follow);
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
