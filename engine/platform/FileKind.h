#pragma once
// What stands at a path a file was asked for, so that "a folder" or "a named
// pipe" can be said in one clear line instead of a library's "No such file"
// or, worse, a read that waits for ever on a pipe. Only looks (stat, through
// symlinks): nothing is opened.
#include <filesystem>
#include <string_view>

#include "engine/core/Result.h"

namespace engine {

enum class FileKind { Missing, Regular, Folder, Fifo, Device, Socket, Other };

FileKind KindOfFile(const std::filesystem::path& path);
// "a folder", "a named pipe (FIFO)", ...: to follow the path in a message.
const char* Describe(FileKind kind);

// Ok for a regular file; otherwise the one line to say, with `noun` naming
// what was wanted: "P: no such track file", "P: a folder, not a track file".
Status RequireRegularFile(const std::filesystem::path& path, std::string_view noun);

}  // namespace engine
