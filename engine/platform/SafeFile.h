#pragma once
// The rules for every small file the game reads or writes (records,
// preferences, the log, pictures, the score database's path), kept in one
// place so that they cannot drift apart:
// - only a regular file is opened; a FIFO, a folder or a device in its place
//   is refused, and opening never blocks (a FIFO would hang the start until a
//   writer came);
// - a read is bounded before anything is allocated for it;
// - a write goes to a fresh file beside the target under a name no other
//   process uses, is synced, renamed over the target and the folder synced, so
//   the target always holds the old or the new bytes, even with two games on
//   one folder.
// Depends on nothing but POSIX and header-only parts of the engine, so that
// the log (engine/core) can use it too.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace engine {

// An open file descriptor, closed when it goes.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : m_Fd(fd) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept : m_Fd(other.Release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_Fd; }
    // Hands the descriptor over (to fdopen, say); this object then holds none.
    int Release();
    // close(2)'s own result: it can report a write that failed late (NFS, a full disk).
    int Close();

private:
    int m_Fd = -1;
};

// Whether the last part of a path may be a symbolic link. Files inside a
// folder of ours (records) refuse links, so that a link planted there can
// neither be read through nor make us create its target elsewhere.
enum class Links { Follow, Refuse };

// The text of errors for something that is not a regular file in a file's place.
inline constexpr const char* kNotARegularFile = "not a regular file";

// Opens `path` with open(2) `flags` (O_RDONLY, O_RDWR, O_WRONLY | O_APPEND,
// with or without O_CREAT) only when it is a regular file, without blocking
// on a FIFO or a device. O_CLOEXEC is always added; O_CREAT creates with 0666
// less the umask. Errors read "cannot open <path>: <why>".
Result<FileDescriptor> OpenRegularFile(const std::filesystem::path& path, int flags, Links links = Links::Follow);

// At most maxBytes + 1 bytes from the start of a regular file, so a caller can
// tell a file that is too large without reading all of it.
Result<std::vector<std::uint8_t>> ReadFileBounded(const std::filesystem::path& path, std::size_t maxBytes,
                                                  Links links = Links::Follow);

// Writes `bytes` to a fresh file beside `path` ("<path>.tmp-<unique>"), syncs
// it, renames it over `path` and syncs the folder. A FIFO, folder or device
// at `path` (or at the end of a link there) is refused and left alone; a
// link is replaced, never written through. `beforeRename` (tests only) runs
// after the data is on the disk and before the rename, to stand for a crash
// at the worst moment; when it throws, the rename does not happen. Errors
// name the path and the reason; a failed write removes its temporary file
// and leaves `path` as it was.
Status WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                           const std::function<void()>& beforeRename = {});

// What writes that died before their rename left beside `path` (the temporary
// files of WriteFileAtomically, and "<path>.tmp" of earlier versions).
// Regular files nobody is writing are removed; a write in progress in
// another process is left to finish; anything else is kept and listed.
struct InterruptedWrites {
    std::vector<std::filesystem::path> removed;
    std::vector<std::filesystem::path> keptNotFiles;  // a folder or a pipe under such a name: never ours
    std::vector<std::string> failures;                // "<path>: <why>" of what could not be removed
};
InterruptedWrites RemoveInterruptedWrites(const std::filesystem::path& path);

// Where a damaged `path` is set aside: `<path>.corrupt`, or `.corrupt-2`,
// `-3`... when earlier ones are there, so that none is ever overwritten.
std::filesystem::path UnusedAsideName(const std::filesystem::path& path);

// For a file another library opens by name (a database): Ok when nothing is
// there or a regular file is (through links); otherwise an error naming it.
Status CheckRegularOrAbsent(const std::filesystem::path& path);

// Holds an exclusive flock(2) on a lock file while it lives, for a short
// read-compare-write shared with other processes on the same folder.
class FileLock {
public:
    // Waits for the lock; creates the lock file (a regular file, never a link) when missing.
    static Result<FileLock> Acquire(const std::filesystem::path& lockFile);

private:
    explicit FileLock(FileDescriptor fd) : m_Fd(std::move(fd)) {}
    FileDescriptor m_Fd;  // closing it releases the lock
};

}  // namespace engine
