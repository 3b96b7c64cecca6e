// The safe-file rules on a real folder. What is not a regular file in a
// file's place is tested against every caller in tests/app/NotARegularFileTest.
#include "engine/platform/SafeFile.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;

std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Two processes replacing one file as fast as they can while a third reads
// it: every write goes through and every read is one whole version. Under one
// fixed temporary name, one process's rename took the other's half-written
// file (a torn or empty file), and the other's rename then failed.
TEST(SafeFile, TwoProcessesReplacingOneFileNeverTearIt) {
    TempFolder temp;
    const fs::path file = temp / "shared";
    const std::string versions[2] = {std::string(64 * 1024, 'a'), std::string(64 * 1024, 'b')};
    ASSERT_TRUE(engine::WriteFileAtomically(file, Bytes(versions[0])).ok());
    pid_t writers[2];
    for (int w = 0; w < 2; ++w) {
        writers[w] = ::fork();
        if (writers[w] == 0) {
            ::alarm(60);  // a guard against a hang, not a timing
            for (int i = 0; i < 200; ++i)
                if (!engine::WriteFileAtomically(file, Bytes(versions[w])).ok()) ::_exit(1);
            ::_exit(0);
        }
        ASSERT_GT(writers[w], 0);
    }
    int statuses[2] = {0, 0};
    bool done[2] = {false, false};
    int reads = 0, torn = 0;
    while (!(done[0] && done[1])) {
        for (int w = 0; w < 2; ++w)
            if (!done[w] && ::waitpid(writers[w], &statuses[w], WNOHANG) == writers[w]) done[w] = true;
        auto bytes = engine::ReadFileBounded(file, 1 << 20);
        ASSERT_TRUE(bytes.ok()) << bytes.error();
        ++reads;
        const std::string text(bytes->begin(), bytes->end());
        if (text != versions[0] && text != versions[1]) ++torn;
    }
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    for (int status : statuses) EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write failed";
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.path()), fs::directory_iterator{}), 1) << "a leftover";
}

// Reads stop one byte past the bound, whatever the file's size, so a caller
// tells "too large" without reading (or allocating for) all of it.
TEST(SafeFile, AReadStopsOneBytePastItsBound) {
    TempFolder temp;
    struct Case {
        std::size_t size, bound, read;
    };
    for (const Case& c : {Case{0, 10, 0}, Case{10, 10, 10}, Case{11, 10, 11}, Case{100000, 10, 11},
                          Case{100000, 40000, 40001}}) {
        SCOPED_TRACE(std::to_string(c.size) + " bytes, bound " + std::to_string(c.bound));
        TempFolder::Write(temp / "f", std::string(c.size, 'x'));
        auto bytes = engine::ReadFileBounded(temp / "f", c.bound);
        ASSERT_TRUE(bytes.ok()) << bytes.error();
        EXPECT_EQ(bytes->size(), c.read);
    }
}

}  // namespace
