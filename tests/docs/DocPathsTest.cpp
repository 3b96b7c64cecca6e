// Every relative link and every source path in backticks in the markdown
// files must exist: the docs sit beside the code and name it, and a rename
// that forgets them leaves a newcomer following a dead path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Backticked paths are written from the project root; only these folders are
// source (build/ and the user's folders are outputs, never checked).
const std::set<std::string> kSourceRoots = {"app",  "assets", "bench", "cmake",   "docs",  "engine",
                                            "fuzz", "game",   "packaging", "scripts", "tests", ".ci"};

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// `*` stands for any run of characters within one name, as the docs use it
// for "every file of this stem" (`app/AnalyzeCommand.*`).
bool NameMatches(const std::string& pattern, const std::string& name) {
    std::string re;
    for (char c : pattern) {
        if (c == '*')
            re += ".*";
        else if (std::isalnum(static_cast<unsigned char>(c)))
            re += c;
        else
            re += std::string("\\") + c;
    }
    return std::regex_match(name, std::regex(re));
}

bool PathExists(const fs::path& path) {
    const std::string name = path.filename().string();
    if (name.find('*') == std::string::npos) return fs::exists(path);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(path.parent_path(), ec))
        if (NameMatches(name, entry.path().filename().string())) return true;
    return false;
}

bool IsSourcePath(const std::string& text) {
    static const std::regex shape(R"([A-Za-z0-9_.*-]+(/[A-Za-z0-9_.*-]+)*/?)");
    if (text.find('/') == std::string::npos || !std::regex_match(text, shape)) return false;
    return kSourceRoots.count(text.substr(0, text.find('/'))) > 0;
}

// One line per dead path: "file:line: what".
std::vector<std::string> DeadPaths(const fs::path& root, const fs::path& markdown) {
    std::vector<std::string> dead;
    std::istringstream lines(ReadText(markdown));
    const std::string where = fs::relative(markdown, root).string();
    static const std::regex link(R"(\]\(([^)\s]+)\))");
    static const std::regex code("`([^`]+)`");
    std::string line;
    bool inFence = false;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (line.rfind("```", 0) == 0) {
            inFence = !inFence;
            continue;
        }
        if (inFence) continue;
        for (std::sregex_iterator m(line.begin(), line.end(), link), end; m != end; ++m) {
            std::string target = (*m)[1].str();
            if (target.find("://") != std::string::npos || target.rfind("mailto:", 0) == 0) continue;
            target = target.substr(0, target.find('#'));
            if (target.empty()) continue;
            if (!PathExists(markdown.parent_path() / target))
                dead.push_back(where + ":" + std::to_string(number) + ": link " + target);
        }
        for (std::sregex_iterator m(line.begin(), line.end(), code), end; m != end; ++m) {
            const std::string text = (*m)[1].str();
            if (IsSourcePath(text) && !PathExists(root / text))
                dead.push_back(where + ":" + std::to_string(number) + ": path " + text);
        }
    }
    return dead;
}

std::vector<fs::path> MarkdownFiles(const fs::path& root) {
    std::vector<fs::path> found;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().filename().string();
        if (it->is_directory() && (name.rfind("build", 0) == 0 || name[0] == '.' || name == "corpus")) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file() && it->path().extension() == ".md") found.push_back(it->path());
    }
    return found;
}

TEST(DocPaths, EveryPathTheDocsNameExists) {
    const fs::path root = NOTEKART_SOURCE_DIR;
    const std::vector<fs::path> files = MarkdownFiles(root);
    ASSERT_TRUE(std::count(files.begin(), files.end(), root / "docs" / "architecture.md") == 1);
    std::string report;
    for (const fs::path& file : files)
        for (const std::string& dead : DeadPaths(root, file)) report += dead + "\n";
    EXPECT_EQ(report, "");
}

// The checker on a small tree: what it must report and what it must leave,
// so that a checker gone blind cannot pass the test above.
TEST(DocPaths, TheCheckerReportsDeadPathsOnly) {
    testing_support::TempFolder tree;
    fs::create_directories(tree / "engine/core");
    fs::create_directories(tree / "docs");
    testing_support::TempFolder::Write(tree / "engine/core/Log.h", "");
    testing_support::TempFolder::Write(tree / "engine/core/README.md", "");
    struct Case {
        const char* line;
        bool dead;
    };
    const Case cases[] = {
        {"`engine/core/Log.h`", false},
        {"`engine/core/`", false},
        {"`engine/core/Lo*.h`", false},
        {"[core](../engine/core/README.md#timers)", false},
        {"[site](https://example.org/x.md)", false},
        {"`build/bench/bench_core` and `<config>/preferences.json` and `~/.config/notekart`", false},
        {"`app → game → engine`", false},
        {"```\nengine/gone.h [x](gone.md)\n```", false},
        {"`engine/core/Gone.h`", true},
        {"`engine/core/Gone.*`", true},
        {"[core](../engine/core/GONE.md)", true},
        {"see [below](nowhere.md#part)", true},
    };
    for (const Case& c : cases) {
        testing_support::TempFolder::Write(tree / "docs/page.md", std::string(c.line) + "\n");
        EXPECT_EQ(DeadPaths(tree.path(), tree / "docs/page.md").size(), c.dead ? 1u : 0u) << c.line;
    }
}

}  // namespace
