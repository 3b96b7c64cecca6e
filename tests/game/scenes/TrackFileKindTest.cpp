// A track file that is not a file says what it is, at once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "game/scenes/TrackData.h"
#include "tests/support/TempFolder.h"

namespace {

TEST(TrackFileKindTest, AFolderOrANamedPipeIsNamedInOneLineWithoutWaiting) {
    testing_support::TempFolder temp;
    const auto folder = temp / "meadow.track";
    std::filesystem::create_directories(folder);
    const auto pipe = temp / "pipe.track";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // In a child with an alarm: a load that opened the pipe would wait for a writer for ever.
    const int child = testing_support::InChildProcess([&] {
        ::alarm(10);
        auto dir = game::LoadTrackFile(folder);
        auto fifo = game::LoadTrackFile(pipe);
        const bool said = !dir.ok() && dir.error() == folder.string() + ": a folder, not a track file" &&
                          !fifo.ok() && fifo.error() == pipe.string() + ": a named pipe (FIFO), not a track file";
        ::_exit(said ? 0 : 1);
    });
    EXPECT_EQ(child, 0);
    auto dir = game::LoadTrackFile(folder);
    ASSERT_FALSE(dir.ok());
    EXPECT_EQ(dir.error().find('\n'), std::string::npos);
}

}  // namespace
