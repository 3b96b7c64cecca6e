/*
 * Maps what stat reports about a path to a FileKind and words it as an error line.
 * RequireRegularFile looks once through KindOfFile, answers a missing path itself and takes the
 * wording for the other kinds from Describe.
 */
#include "engine/platform/FileKind.h"

#include <string>

namespace engine {

FileKind KindOfFile(const std::filesystem::path& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Passing ec selects the overload that does not throw, so a failure shows up only as the type.
    // A stat error such as a symlink loop gives none, which counts as Missing.
    switch (fs::status(path, ec).type()) {
        case fs::file_type::regular: return FileKind::Regular;
        case fs::file_type::directory: return FileKind::Folder;
        case fs::file_type::fifo: return FileKind::Fifo;
        case fs::file_type::block:
        case fs::file_type::character: return FileKind::Device;
        case fs::file_type::socket: return FileKind::Socket;
        case fs::file_type::not_found:
        case fs::file_type::none: return FileKind::Missing;
        default: return FileKind::Other;
    }
}

const char* Describe(FileKind kind) {
    switch (kind) {
        case FileKind::Missing: return "no such file";
        case FileKind::Regular: return "a file";
        case FileKind::Folder: return "a folder";
        case FileKind::Fifo: return "a named pipe (FIFO)";
        case FileKind::Device: return "a device";
        case FileKind::Socket: return "a socket";
        case FileKind::Other: break;
    }
    // Reached by Other, whose case leaves the switch.
    return "not a regular file";
}

Status RequireRegularFile(const std::filesystem::path& path, std::string_view noun) {
    const FileKind kind = KindOfFile(path);
    if (kind == FileKind::Regular) return Ok{};
    if (kind == FileKind::Missing) return Error{path.string() + ": no such " + std::string(noun)};
    return Error{path.string() + ": " + Describe(kind) + ", not a " + std::string(noun)};
}

}  // namespace engine
