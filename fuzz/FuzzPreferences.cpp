// Any bytes as the preference file: the store loads it or keeps it aside and
// starts empty, never crashes. Each input is written to a fresh file in a
// folder of this process's own, as the game would find it at start.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/PreferenceStore.h"

namespace {

std::filesystem::path g_Folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_Folder = std::filesystem::temp_directory_path() / ("notekart_fuzz_preferences_" + std::to_string(::getpid()));
    std::filesystem::create_directories(g_Folder);
    engine::Log::SetStderrEnabled(false);  // every corrupt input is a warning
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(g_Folder, ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = g_Folder / engine::PreferenceStore::kFileName;
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    {
        engine::PreferenceStore store(file);
        (void)store.GetInt("LapsCompleted", 0);
        (void)store.GetString("tuningvalue", "440");
    }
    // Kept-aside copies would pile up: every input starts from an empty folder.
    for (const auto& entry : std::filesystem::directory_iterator(g_Folder)) std::filesystem::remove(entry.path());
    return 0;
}
