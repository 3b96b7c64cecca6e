#pragma once
// A real locale of the user's, made for the test: `localedef` compiles it
// into a folder of the test's own, and the test runs again in a fresh
// process of this test program whose environment (LOCPATH, LC_ALL) names it
// from the start, as a player's would. A fresh process, because the game
// may read the user's locale once and keep it; the program's global locale
// is never changed either way.
//
//   testing_support::GeneratedLocale german("de_DE.UTF-8");
//   if (!german.ok()) GTEST_SKIP() << german.why();
//   if (german.RanInAFreshProcess()) return;
//   ... the checks, made in the fresh process ...
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

namespace testing_support {

class GeneratedLocale {
public:
    static constexpr const char* kMarker = "NOTEKART_TEST_GENERATED_LOCALE";

    explicit GeneratedLocale(const std::string& name) : m_Name(name) {
        if (const char* marker = std::getenv(kMarker); marker && name == marker) {
            m_InChild = m_Ok = true;
            return;
        }
        m_Folder.emplace();
        const auto dot = name.find('.');
        const std::string source = name.substr(0, dot);
        const std::string charmap = dot == std::string::npos ? "UTF-8" : name.substr(dot + 1);
        const std::filesystem::path target = m_Folder->path() / name;
        const std::string command = "localedef -i '" + source + "' -f '" + charmap + "' '" + target.string() +
                                    "' >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        if (status != 0 || !std::filesystem::exists(target)) {
            m_Why = "localedef could not make " + name + " (status " + std::to_string(status) +
                    "); the locales package provides it";
            return;
        }
        m_Ok = true;
    }

    bool ok() const { return m_Ok; }
    const std::string& why() const { return m_Why; }

    // In the test's own process: runs this one test again in a fresh process
    // under the locale, expects it to pass, and returns true. In that fresh
    // process: returns false, and the test goes on to its checks.
    bool RanInAFreshProcess() {
        if (m_InChild) return false;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string filter = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
        const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::setenv("LOCPATH", m_Folder->path().c_str(), 1);
            ::setenv("LC_ALL", m_Name.c_str(), 1);
            ::setenv(kMarker, m_Name.c_str(), 1);
            ::unsetenv("GTEST_OUTPUT");  // the fresh run must not write over this run's report
            ::execl(self.c_str(), self.c_str(), filter.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "the run under " << m_Name << " failed (its output is above)";
        return true;
    }

private:
    std::string m_Name;
    std::optional<TempFolder> m_Folder;
    bool m_Ok = false;
    bool m_InChild = false;
    std::string m_Why;
};

}  // namespace testing_support
