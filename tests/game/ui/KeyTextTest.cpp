#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "game/ui/PreferenceKeys.h"

namespace {

// The key table is the only place a key's text is written: a reader that types
// "LapsCompleted" itself would go on reading the old key after a rename, or read
// a misspelt one and silently get the default. Tests run from the project root.
TEST(PreferenceKeyTextTest, KeyTextsAppearInNoSourceButTheTable) {
    const std::filesystem::path table = std::filesystem::path("game/ui/PreferenceKeys.h");
    ASSERT_TRUE(std::filesystem::exists(table)) << "run from the project root";
    int scanned = 0;
    for (const char* root : {"app", "engine", "game"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            const auto ext = entry.path().extension();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
            if (entry.path().lexically_normal() == table) continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            const std::string source = text.str();
            ++scanned;
            for (const auto& key : PreferenceKeys::all) {
                const std::string quoted = "\"" + std::string(key.key) + "\"";
                EXPECT_EQ(source.find(quoted), std::string::npos)
                    << entry.path() << " spells the key " << quoted << "; use PreferenceKeys instead";
            }
        }
    }
    EXPECT_GT(scanned, 0);
}

}  // namespace
