#include "app/AnalyzeCommand.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>

#include "engine/audio/Spectrum.h"
#include "engine/audio/WavFile.h"
#include "game/voice/KeyboardInput.h"
#include "game/voice/NoteCatalogue.h"
#include "game/voice/SoundAnalysis.h"

namespace app {

std::string FormatRow(const AnalysisRow& r) {
    char line[160];
    std::snprintf(line, sizeof line, "%.3f,%.6f,%.2f,%.2f,%.2f,%d,", r.timeSeconds, r.rms, r.db, r.pitchHz, r.foldedHz,
                  r.roundedHz);
    return line + r.note;
}

engine::Status AnalyzeRecording(const std::string& path, const std::function<void(const AnalysisRow&)>& onRow,
                                int referenceHz) {
    auto opened = engine::SoundFileReader::Open(path);
    if (!opened) return engine::Error{opened.error()};
    engine::SoundFileReader& reader = **opened;

    // The game's own settings, so the tool reads a sound exactly as the game does.
    const KartGame::KartSystems::KeyboardInput defaults;
    const int bins = defaults.binSize;
    const int levelSamples = defaults.qSamples;
    const int rate = reader.sampleRate();
    const int channels = reader.channels();

    // The latest samples of channel 0, enough for the spectrum and the level.
    const std::size_t keep = static_cast<std::size_t>(std::max(2 * bins, levelSamples));
    std::vector<float> latest(keep, 0.0f);
    std::vector<float> chunk(static_cast<std::size_t>(4096) * static_cast<std::size_t>(channels));
    std::vector<float> spectrum(static_cast<std::size_t>(bins));
    std::vector<KartGame::KartSystems::Peak> peaks;
    peaks.reserve(static_cast<std::size_t>(bins));
    engine::SpectrumAnalyzer analyzer;

    std::int64_t read = 0;  // frames of the recording consumed
    bool ended = false;
    for (std::int64_t block = 1; !ended; ++block) {
        const auto blockEnd = static_cast<std::int64_t>(std::llround(static_cast<double>(block) * 0.2 * rate));
        while (read < blockEnd) {
            const auto want = static_cast<std::size_t>(std::min<std::int64_t>(blockEnd - read, 4096));
            auto got = reader.Read(std::span<float>(chunk.data(), want * static_cast<std::size_t>(channels)));
            if (!got) return engine::Error{got.error()};
            if (*got == 0) {
                ended = true;
                break;
            }
            const auto n = static_cast<std::size_t>(*got);
            // Slide the window left by n and append channel 0 of the new frames.
            if (n >= keep) {
                for (std::size_t i = 0; i < keep; ++i) latest[i] = chunk[(n - keep + i) * static_cast<std::size_t>(channels)];
            } else {
                std::move(latest.begin() + static_cast<std::ptrdiff_t>(n), latest.end(), latest.begin());
                for (std::size_t i = 0; i < n; ++i) latest[keep - n + i] = chunk[i * static_cast<std::size_t>(channels)];
            }
            read += *got;
        }
        // A block with no new sound at all (the recording ended on a block
        // boundary) adds nothing.
        const std::int64_t previousEnd = static_cast<std::int64_t>(std::llround(static_cast<double>(block - 1) * 0.2 * rate));
        if (read <= previousEnd) break;

        analyzer.Compute(std::span<const float>(latest).last(static_cast<std::size_t>(2 * bins)), spectrum,
                         engine::FFTWindow::BlackmanHarris);
        const auto r = KartGame::KartSystems::AnalyzeBlock(
            std::span<const float>(latest).last(static_cast<std::size_t>(levelSamples)), spectrum, defaults.refValue,
            defaults.threshold, rate, peaks);
        AnalysisRow row;
        row.timeSeconds = static_cast<double>(read) / rate;
        row.rms = r.rms;
        row.db = r.db;
        row.pitchHz = r.pitch;
        row.foldedHz = r.folded;
        row.roundedHz = KartGame::KartSystems::RoundHalfToEven(r.folded);
        // The pitch check's question: which note's set, shifted by the tuning offset, holds this pitch.
        row.note = KartGame::KartSystems::AcceptingNoteNames(row.roundedHz, referenceHz - 440);
        onRow(row);
    }
    return engine::Ok{};
}

int RunAnalyze(const std::string& path, std::FILE* out, std::FILE* err, int referenceHz) {
    // Nothing is printed until the file is known to be sound, so an error is one line alone.
    bool headerDone = false;
    auto status = AnalyzeRecording(path, [&](const AnalysisRow& row) {
        if (!headerDone) {
            std::fprintf(out, "%s\n", kAnalyzeHeader);
            headerDone = true;
        }
        std::fprintf(out, "%s\n", FormatRow(row).c_str());
        std::fflush(out);
    }, referenceHz);
    if (!status) {
        std::fprintf(err, "notekart: %s\n", status.error().c_str());
        return 1;
    }
    if (!headerDone) std::fprintf(out, "%s\n", kAnalyzeHeader);
    return 0;
}

}  // namespace app
