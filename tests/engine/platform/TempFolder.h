/*
 * Builds a folder path from the running test's suite and name plus the process id, creates the
 * folder empty, and deletes it with its contents in the destructor. The static Write and Read take
 * full paths, usually made with operator/.
 */
#pragma once
// A real folder of its own for each test, removed afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace testing_support {

class TempFolder {
public:
    TempFolder() {
        // Null when no test is running, so a TempFolder can only be made inside one.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("notekart_") + info->test_suite_name() + "_" + info->name() + "_" +
                           std::to_string(::getpid());
        // Parameterised tests have slashes in their names, which would otherwise make nested
        // folders.
        for (char& c : name)
            if (c == '/') c = '_';
        m_Path = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(m_Path);
        std::filesystem::create_directories(m_Path);
    }
    ~TempFolder() {
        // The error_code form keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(m_Path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return m_Path; }
    std::filesystem::path operator/(const std::string& name) const { return m_Path / name; }

    static void Write(const std::filesystem::path& file, const std::string& text) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << text;
    }
    static std::string Read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    std::filesystem::path m_Path;
};

}  // namespace testing_support
