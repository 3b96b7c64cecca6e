/*
 * Replaces small files as a whole and reads them back with a size limit, on plain POSIX calls. The
 * order in WriteFileAtomically carries the guarantee: write the temporary file, sync it, close it,
 * rename it, then sync the folder. Each failure on the way becomes an Error with the path and the
 * system's reason.
 */
#include "engine/platform/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace engine {
namespace {

Error FileError(const char* what, const std::filesystem::path& path, int err) {
    return Error{std::string("cannot ") + what + " " + path.string() + ": " + std::strerror(err)};
}

// Sole owner of a descriptor; copying is off because two owners would close the same number twice.
class Fd {
public:
    explicit Fd(int fd) : m_Fd(fd) {}
    ~Fd() {
        if (m_Fd >= 0) ::close(m_Fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_Fd; }
    // close() can report a write that failed late (NFS, a full disk).
    int Close() {
        const int r = ::close(m_Fd);
        // Forgotten even when close fails: Linux has released the number by then, and a second
        // close could hit a file another thread has just opened.
        m_Fd = -1;
        return r;
    }

private:
    int m_Fd;
};

Status WriteAll(int fd, std::span<const std::uint8_t> bytes, const std::filesystem::path& path) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than offered, so the loop goes on from `done`; a call
        // interrupted by a signal is repeated.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return FileError("write", path, errno);
        }
        done += static_cast<std::size_t>(n);
    }
    return Ok{};
}

void SyncFolder(const std::filesystem::path& folder) {
    // Makes the rename itself durable; a failure here cannot undo the rename,
    // so it is not reported.
    Fd dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) ::fsync(dir.get());
}

}  // namespace

Status WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                           const std::function<void()>& beforeRename) {
    std::filesystem::path tmp = path;
    // Beside the target, hence on the same file system, where rename can replace it in one step.
    tmp += ".tmp";
    auto fail = [&](Error e) -> Status {
        ::unlink(tmp.c_str());
        return e;
    };
    {
        Fd fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        if (fd.get() < 0) return FileError("create", tmp, errno);
        if (auto w = WriteAll(fd.get(), bytes, tmp); !w) return fail(Error{w.error()});
        // Must come before the rename; otherwise a crash could leave the new name on data that
        // never reached the disk.
        if (::fsync(fd.get()) != 0) return fail(FileError("sync", tmp, errno));
        if (fd.Close() != 0) return fail(FileError("close", tmp, errno));
    }
    if (beforeRename) beforeRename();
    if (::rename(tmp.c_str(), path.c_str()) != 0) return fail(FileError("replace", path, errno));
    SyncFolder(path.parent_path());
    return Ok{};
}

Result<std::vector<std::uint8_t>> ReadFileBounded(const std::filesystem::path& path, std::size_t maxBytes) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return FileError("open", path, errno);
    // The extra byte is how a caller sees excess: with maxBytes 100, a file of 250 bytes yields
    // 101.
    std::vector<std::uint8_t> bytes(maxBytes + 1);
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd.get(), bytes.data() + got, bytes.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return FileError("read", path, errno);
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

}  // namespace engine
