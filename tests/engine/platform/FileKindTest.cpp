// What stands at a path, named for a one-line error, found without opening
// it: a named pipe must not hold the caller.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/platform/FileKind.h"
#include "tests/support/TempFolder.h"

namespace {

using engine::FileKind;

// Builds one entry of each kind in a temporary folder and checks both the enum value and its
// wording; the device is the system's own /dev/null, since making a device node normally takes
// root.
TEST(FileKindTest, EachKindIsNamedAndSymlinksAreFollowed) {
    testing_support::TempFolder temp;
    // The unnamed stream closes at the end of the statement, so the file is complete on disk
    // before it is examined.
    std::ofstream(temp / "take.wav") << "RIFF";
    std::filesystem::create_directories(temp / "folder");
    // Nothing ever opens the write end, so a lookup that did a plain blocking open for reading
    // would hang here.
    ASSERT_EQ(::mkfifo((temp / "pipe").c_str(), 0600), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (temp / "socket").string();
    // Strictly less, because strcpy also writes a terminating null into the fixed-size sun_path.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    // Binding alone creates the socket's entry in the folder; no listen or connection is needed.
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    std::filesystem::create_symlink(temp / "folder", temp / "link-to-folder");
    // The target is never created, so following this link ends at nothing and the expected kind is
    // Missing.
    std::filesystem::create_symlink(temp / "gone", temp / "dangling");

    const struct {
        std::filesystem::path path;
        FileKind kind;
        const char* words;
    } cases[] = {
        {temp / "take.wav", FileKind::Regular, "a file"},
        {temp / "none.wav", FileKind::Missing, "no such file"},
        {temp / "folder", FileKind::Folder, "a folder"},
        {temp / "pipe", FileKind::Fifo, "a named pipe (FIFO)"},
        {"/dev/null", FileKind::Device, "a device"},
        {temp / "socket", FileKind::Socket, "a socket"},
        {temp / "link-to-folder", FileKind::Folder, "a folder"},
        {temp / "dangling", FileKind::Missing, "no such file"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::KindOfFile(c.path), c.kind) << c.path;
        EXPECT_STREQ(engine::Describe(engine::KindOfFile(c.path)), c.words) << c.path;
    }
    ::close(sock);
}

TEST(FileKindTest, RequireRegularFileSaysWhatStandsThereInOneLine) {
    testing_support::TempFolder temp;
    std::ofstream(temp / "meadow.track") << "track";
    std::filesystem::create_directories(temp / "folder");
    EXPECT_TRUE(engine::RequireRegularFile(temp / "meadow.track", "track file").ok());
    const auto missing = engine::RequireRegularFile(temp / "none.track", "track file");
    ASSERT_FALSE(missing.ok());
    // The caller's noun completes the message: "track file" gives "no such track file".
    EXPECT_EQ(missing.error(), (temp / "none.track").string() + ": no such track file");
    const auto folder = engine::RequireRegularFile(temp / "folder", "recording");
    ASSERT_FALSE(folder.ok());
    EXPECT_EQ(folder.error(), (temp / "folder").string() + ": a folder, not a recording");
}

}  // namespace
