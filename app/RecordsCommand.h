#pragma once
// `notekart records`: the best times on disk, for players who want to see
// them and for us checking record files.
//
//   notekart records [--data-dir D]   every record file of the data folder
//   notekart records --file F         one file
//
// Output is CSV, a header and one line per file: file,track,laps,time,name.
// The time follows the read-out's ".##" rule with a point (a comma would
// split the field) and is empty when the record holds none. Fields with a
// comma or a quote are quoted; control characters show as "?".
#include <cstdio>
#include <optional>
#include <string>

namespace app {

inline constexpr const char* kRecordsHeader = "file,track,laps,time,name";

// Lists the folder's records in file-name order; exit code 0, or 1 when the
// data folder cannot be found or the record folder cannot be read.
int RunRecordsList(const std::optional<std::string>& dataDir, std::FILE* out, std::FILE* err);
// Exit code 0 with the record's line, or 1 with a one-line reason on `err`
// when the file is missing, unreadable or not a valid record.
int RunRecordsFile(const std::string& file, std::FILE* out, std::FILE* err);

}  // namespace app
