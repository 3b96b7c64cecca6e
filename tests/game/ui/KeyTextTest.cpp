#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "game/ui/PreferenceKeys.h"

namespace {

// The key table is the only place a key's text is written: a reader that types
// "LapsCompleted" itself would go on reading the old key after a rename, or read
// a misspelt one and silently get the default. The sources are found through
// the source tree the test was built from, whatever folder it runs in.
TEST(PreferenceKeyTextTest, KeyTextsAppearInNoSourceButTheTable) {
    const std::filesystem::path sources = NOTEKART_SOURCE_DIR;
    const std::filesystem::path table = (sources / "game/ui/PreferenceKeys.h").lexically_normal();
    ASSERT_TRUE(std::filesystem::exists(table)) << table;
    int scanned = 0;
    for (const char* root : {"app", "engine", "game"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(sources / root)) {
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
