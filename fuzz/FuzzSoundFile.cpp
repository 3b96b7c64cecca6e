// Any bytes as a recording, the way `analyze` and `--mic-file` open one: the
// header and size checks of the streaming reader, the whole read and the
// microphone's channel-0 read. Each gives sound or one error naming the file.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/CaptureSource.h"
#include "engine/audio/WavFile.h"

namespace {

std::filesystem::path g_File;

template <class T>
void CheckError(const engine::Result<T>& r) {
    if (!r.ok() && r.error().rfind(g_File.string() + ": ", 0) != 0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_File = std::filesystem::temp_directory_path() / ("notekart_fuzz_sound_" + std::to_string(::getpid()) + ".wav");
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove(g_File, ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream out(g_File, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const std::string path = g_File.string();

    auto reader = engine::SoundFileReader::Open(path);
    CheckError(reader);
    if (reader.ok()) {
        // A few blocks, as analyze reads them; the header's length is only a claim.
        std::vector<float> block(engine::kReadBlockFrames * static_cast<std::size_t>((*reader)->channels()));
        for (int i = 0; i < 4; ++i) {
            auto got = (*reader)->Read(block);
            CheckError(got);
            if (!got.ok() || *got == 0) break;
        }
    }

    auto whole = engine::ReadSoundFile(path);
    CheckError(whole);
    if (whole.ok() && whole->samples.size() % static_cast<std::size_t>(whole->channels) != 0) __builtin_trap();

    auto capture = engine::WavCapture::Open(path, engine::WavCapture::Clock::Real, /*loop=*/true);
    CheckError(capture);
    if (capture.ok()) {
        std::vector<float> out(512);
        (*capture)->Generate(out, 48000);
    }
    return 0;
}
