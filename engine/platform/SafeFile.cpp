#include "engine/platform/SafeFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>

namespace engine {
namespace {

Error FileError(const char* what, const std::filesystem::path& path, const std::string& why) {
    return Error{std::string("cannot ") + what + " " + path.string() + ": " + why};
}
Error FileError(const char* what, const std::filesystem::path& path, int err) {
    return FileError(what, path, std::strerror(err));
}

Status WriteAll(int fd, std::span<const std::uint8_t> bytes, const std::filesystem::path& path) {
    std::size_t done = 0;
    while (done < bytes.size()) {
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
    FileDescriptor dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) ::fsync(dir.get());
}

constexpr const char* kTempInfix = ".tmp";

// A name beside `path` that no other process or thread picks: the pid tells
// processes apart, the counter threads and saves, the random part a pid
// reused after a crash. O_EXCL makes a clash an EEXIST, never a shared file.
Result<FileDescriptor> CreateTemporaryBeside(const std::filesystem::path& path, std::filesystem::path& temp) {
    static std::atomic<unsigned> counter{0};
    static const unsigned salt = std::random_device{}();
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = path;
        temp += std::string(kTempInfix) + "-" + std::to_string(::getpid()) + "-" +
                std::to_string(counter.fetch_add(1)) + "-" + std::to_string(salt % 100000);
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) return FileDescriptor(fd);
        if (errno != EEXIST) return FileError("create a file beside", path, errno);
    }
    return FileError("create a file beside", path, "no free temporary name");
}

// Refuses a target that a rename must not replace: a FIFO, a folder, a
// device, or a link to one (someone put it there on purpose).
Status CheckReplaceable(const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return Ok{};  // absent (or unreachable: the rename will say)
    if (S_ISREG(info.st_mode)) return Ok{};
    if (S_ISLNK(info.st_mode)) {
        struct stat target {};
        if (::stat(path.c_str(), &target) != 0 || S_ISREG(target.st_mode)) return Ok{};  // dangling or a file
    }
    return FileError("replace", path, kNotARegularFile);
}

}  // namespace

FileDescriptor::~FileDescriptor() {
    if (m_Fd >= 0) ::close(m_Fd);
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        if (m_Fd >= 0) ::close(m_Fd);
        m_Fd = other.Release();
    }
    return *this;
}

int FileDescriptor::Release() {
    const int fd = m_Fd;
    m_Fd = -1;
    return fd;
}

int FileDescriptor::Close() {
    const int r = ::close(m_Fd);
    m_Fd = -1;
    return r;
}

Result<FileDescriptor> OpenRegularFile(const std::filesystem::path& path, int flags, Links links) {
    // O_NONBLOCK: a FIFO opens at once (or fails with ENXIO for writing)
    // instead of waiting for its other end; O_NOCTTY: a terminal never
    // becomes ours. Both only matter until fstat has refused such a file.
    int all = flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    if (links == Links::Refuse) all |= O_NOFOLLOW;
    FileDescriptor fd(::open(path.c_str(), all, 0666));
    if (fd.get() < 0) {
        const int err = errno;
        if (err == ELOOP && links == Links::Refuse) return FileError("open", path, "a symbolic link");
        if (err == EISDIR || err == ENXIO) return FileError("open", path, kNotARegularFile);
        return FileError("open", path, err);
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return FileError("open", path, errno);
    if (!S_ISREG(info.st_mode)) return FileError("open", path, kNotARegularFile);
    if ((flags & O_NONBLOCK) == 0) ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    return fd;
}

Result<std::vector<std::uint8_t>> ReadFileBounded(const std::filesystem::path& path, std::size_t maxBytes,
                                                  Links links) {
    auto fd = OpenRegularFile(path, O_RDONLY, links);
    if (!fd) return Error{fd.error()};
    // Sized by what the file holds, not by the bound: a small file costs
    // little whatever the cap, and a file that grows while we read still
    // stops at maxBytes + 1.
    struct stat info {};
    std::size_t expected = 0;
    if (::fstat(fd->get(), &info) == 0 && info.st_size > 0)
        expected = std::min<std::size_t>(static_cast<std::size_t>(info.st_size), maxBytes) + 1;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(expected);
    std::uint8_t chunk[16384];
    while (bytes.size() <= maxBytes) {
        const std::size_t want = std::min(sizeof chunk, maxBytes + 1 - bytes.size());
        const ssize_t n = ::read(fd->get(), chunk, want);
        if (n < 0) {
            if (errno == EINTR) continue;
            return FileError("read", path, errno);
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    return bytes;
}

Status WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                           const std::function<void()>& beforeRename) {
    if (auto replaceable = CheckReplaceable(path); !replaceable) return replaceable;
    std::filesystem::path temp;
    auto fd = CreateTemporaryBeside(path, temp);
    if (!fd) return Error{fd.error()};
    // Held until after the rename: RemoveInterruptedWrites in another process
    // sees a write in progress, not a leftover.
    ::flock(fd->get(), LOCK_EX);
    auto fail = [&](Error e) -> Status {
        ::unlink(temp.c_str());
        return e;
    };
    // Errors name the file the caller knows, not the temporary one.
    if (auto w = WriteAll(fd->get(), bytes, path); !w) return fail(Error{w.error()});
    if (::fsync(fd->get()) != 0) return fail(FileError("write", path, errno));
    if (beforeRename) beforeRename();
    if (::rename(temp.c_str(), path.c_str()) != 0) return fail(FileError("replace", path, errno));
    // Synced above, so a late error of close cannot concern these bytes.
    fd->Close();
    SyncFolder(path.parent_path());
    return Ok{};
}

InterruptedWrites RemoveInterruptedWrites(const std::filesystem::path& path) {
    InterruptedWrites result;
    const std::string prefix = path.filename().string() + kTempInfix;
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name != prefix && name.rfind(prefix + "-", 0) != 0) continue;
        std::error_code typeError;
        if (!it->is_regular_file(typeError) || it->is_symlink(typeError)) {
            result.keptNotFiles.push_back(it->path());
            continue;
        }
        // A write in progress holds its lock until its rename; a dead one's lock went with it.
        FileDescriptor fd(::open(it->path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (fd.get() >= 0 && ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
        std::error_code removeError;
        if (std::filesystem::remove(it->path(), removeError))
            result.removed.push_back(it->path());
        else if (removeError)
            result.failures.push_back(it->path().string() + ": " + removeError.message());
    }
    return result;
}

std::filesystem::path UnusedAsideName(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::path aside = path;
    aside += ".corrupt";
    for (int n = 2; std::filesystem::exists(aside, ec); ++n) {
        aside = path;
        aside += ".corrupt-" + std::to_string(n);
    }
    return aside;
}

Status CheckRegularOrAbsent(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) {
            struct stat link {};
            // A dangling link would make the library create its target elsewhere.
            if (::lstat(path.c_str(), &link) == 0) return FileError("open", path, "a link to nothing");
            return Ok{};
        }
        return FileError("open", path, errno);
    }
    if (!S_ISREG(info.st_mode)) return FileError("open", path, kNotARegularFile);
    return Ok{};
}

Result<FileLock> FileLock::Acquire(const std::filesystem::path& lockFile) {
    auto fd = OpenRegularFile(lockFile, O_RDWR | O_CREAT, Links::Refuse);
    if (!fd) return Error{fd.error()};
    while (::flock(fd->get(), LOCK_EX) != 0) {
        if (errno != EINTR) return FileError("lock", lockFile, errno);
    }
    return FileLock(std::move(fd).value());
}

}  // namespace engine
