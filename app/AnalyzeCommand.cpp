#include "app/AnalyzeCommand.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstring>

#include "app/PitchPlot.h"
#include "engine/audio/PitchDetector.h"
#include "engine/audio/Spectrum.h"
#include "engine/audio/WavFile.h"
#include "game/voice/KeyboardInput.h"
#include "game/voice/NoteCatalogue.h"
#include "game/voice/SoundAnalysis.h"

namespace app {
namespace {

using KartGame::KartSystems::ListeningMode;

constexpr double kBlockSeconds = 0.2;
// Recordings longer than this show progress on a terminal.
constexpr double kProgressAfterSeconds = 60.0;

// Channel 0 of a recording, read ahead by one chunk so that the end of the
// recording is known as soon as the last sample has been taken.
class Channel0 {
public:
    explicit Channel0(engine::SoundFileReader& reader)
        : m_Reader(reader),
          m_Channels(static_cast<std::size_t>(reader.channels())),
          m_Chunk(engine::kReadBlockFrames * m_Channels) {}

    // Moves up to `want` frames into the end of `latest` (sliding it left).
    engine::Result<std::int64_t> Take(std::int64_t want, std::vector<float>& latest) {
        std::int64_t taken = 0;
        while (taken < want) {
            auto more = Fill();
            if (!more) return engine::Error{more.error()};
            if (!*more) break;
            const auto n = static_cast<std::size_t>(std::min<std::int64_t>(want - taken, static_cast<std::int64_t>(m_Have - m_Next)));
            const std::size_t keep = latest.size();
            if (n >= keep) {
                for (std::size_t i = 0; i < keep; ++i) latest[i] = Sample(m_Next + n - keep + i);
            } else {
                std::move(latest.begin() + static_cast<std::ptrdiff_t>(n), latest.end(), latest.begin());
                for (std::size_t i = 0; i < n; ++i) latest[keep - n + i] = Sample(m_Next + i);
            }
            m_Next += n;
            taken += static_cast<std::int64_t>(n);
        }
        return taken;
    }
    // True once every frame has been taken.
    engine::Result<bool> AtEnd() {
        auto more = Fill();
        if (!more) return engine::Error{more.error()};
        return !*more;
    }

private:
    float Sample(std::size_t frame) const { return m_Chunk[frame * m_Channels]; }
    // Whether a frame is waiting, reading the next chunk when none is.
    engine::Result<bool> Fill() {
        if (m_Next < m_Have) return true;
        if (m_Ended) return false;
        auto got = m_Reader.Read(m_Chunk);
        if (!got) return engine::Error{got.error()};
        m_Have = static_cast<std::size_t>(*got);
        m_Next = 0;
        if (m_Have == 0) m_Ended = true;
        return m_Have > 0;
    }

    engine::SoundFileReader& m_Reader;
    std::size_t m_Channels;
    std::vector<float> m_Chunk;
    std::size_t m_Have = 0, m_Next = 0;
    bool m_Ended = false;
};

std::string PreciseNoteNames(float hz, int tuningOffset) {
    std::string names;
    for (int n = 1; n <= KartGame::KartSystems::kNoteCount; ++n)
        if (KartGame::KartSystems::PreciseAccepts(hz, n, tuningOffset)) {
            if (!names.empty()) names += '/';
            names += KartGame::KartSystems::SharpName(n);
        }
    return names;
}

}  // namespace

std::string FormatRow(const AnalysisRow& r) {
    char line[160];
    std::snprintf(line, sizeof line, "%.3f,%.6f,%.2f,%.2f,%.2f,%d,", r.timeSeconds, r.rms, r.db, r.pitchHz, r.foldedHz,
                  r.roundedHz);
    return line + r.note;
}

engine::Status AnalyzeRecording(const std::string& path, const std::function<void(const AnalysisRow&)>& onRow,
                                const AnalyzeSettings& settings) {
    namespace voice = KartGame::KartSystems;
    auto opened = engine::SoundFileReader::Open(path);
    if (!opened) return engine::Error{opened.error()};
    engine::SoundFileReader& reader = **opened;

    // The game's own settings, so the tool reads a sound exactly as the game does.
    const voice::KeyboardInput defaults;
    const int bins = defaults.binSize;
    const int levelSamples = defaults.qSamples;
    const int rate = reader.sampleRate();
    const int offset = settings.referenceHz - 440;
    const bool precise = settings.listening == ListeningMode::Precise;
    const double total = rate > 0 ? static_cast<double>(reader.frames()) / rate : 0.0;

    // The latest samples of channel 0, enough for the spectrum and the level.
    const std::size_t keep = static_cast<std::size_t>(std::max(2 * bins, levelSamples));
    std::vector<float> latest(keep, 0.0f);
    std::vector<float> spectrum(static_cast<std::size_t>(bins));
    std::vector<voice::Peak> peaks;
    peaks.reserve(static_cast<std::size_t>(bins));
    engine::SpectrumAnalyzer analyzer;
    engine::PitchDetector detector;
    Channel0 channel(reader);

    std::int64_t read = 0;  // frames of the recording consumed
    double lastProgress = 0;
    for (std::int64_t block = 1;; ++block) {
        // Block ends are times, not sample counts: at a sample rate of a few
        // hertz several blocks end between two samples, and each is a row.
        const double blockTime = static_cast<double>(block) * kBlockSeconds;
        const auto blockEnd = static_cast<std::int64_t>(std::llround(blockTime * rate));
        if (read < blockEnd) {
            auto taken = channel.Take(blockEnd - read, latest);
            if (!taken) return engine::Error{taken.error()};
            read += *taken;
        }
        auto ended = channel.AtEnd();
        if (!ended) return engine::Error{ended.error()};
        const double recorded = static_cast<double>(read) / rate;
        // A block that holds nothing of the recording (it ended at or before
        // the block began) is not a row.
        if (*ended && !(recorded > blockTime - kBlockSeconds + 1e-9)) break;

        const auto level = std::span<const float>(latest).last(static_cast<std::size_t>(levelSamples));
        const auto window = std::span<const float>(latest).last(static_cast<std::size_t>(2 * bins));
        AnalysisRow row;
        row.timeSeconds = *ended ? std::min(blockTime, recorded) : blockTime;
        if (precise) {
            row.rms = voice::Rms(level);
            row.db = voice::LevelDb(row.rms, defaults.refValue);
            row.pitchHz = detector.Detect(window, rate).hz;
            row.foldedHz = voice::FoldPitch(row.pitchHz);
            row.roundedHz = voice::RoundHalfToEven(row.foldedHz);
            row.note = PreciseNoteNames(row.pitchHz, offset);
        } else {
            analyzer.Compute(window, spectrum, engine::FFTWindow::BlackmanHarris);
            const auto r = voice::AnalyzeBlock(level, spectrum, defaults.refValue, defaults.threshold, rate, peaks);
            row.rms = r.rms;
            row.db = r.db;
            row.pitchHz = r.pitch;
            row.foldedHz = r.folded;
            row.roundedHz = voice::RoundHalfToEven(r.folded);
            // The pitch check's question: which note's set, shifted by the tuning offset, holds this pitch.
            row.note = voice::AcceptingNoteNames(row.roundedHz, offset);
        }
        onRow(row);
        if (settings.onProgress && row.timeSeconds - lastProgress >= 1.0) {
            settings.onProgress(row.timeSeconds, total);
            lastProgress = row.timeSeconds;
        }
        if (*ended && recorded <= blockTime) break;
    }
    return engine::Ok{};
}

int RunAnalyzeCommand(const Options& options, std::FILE* out, std::FILE* err) {
    AnalyzeSettings settings;
    settings.referenceHz = options.analyzeTuning;
    if (options.listening) settings.listening = *options.listening;
    const bool terminal = ::isatty(::fileno(err)) == 1;
    bool progressShown = false;
    if (terminal)
        settings.onProgress = [&](double done, double total) {
            if (total <= kProgressAfterSeconds) return;
            std::fprintf(err, "\rnotekart: analysed %.0f of %.0f s (%.0f %%)", done, total, 100.0 * std::min(done / total, 1.0));
            std::fflush(err);
            progressShown = true;
        };

    // Nothing is printed until the file is known to be sound, so an error is one line alone.
    bool headerDone = false;
    bool writeFailed = false;
    int writeErrno = 0;
    auto write = [&](const std::string& line) {
        if (writeFailed) return;
        if (std::fprintf(out, "%s\n", line.c_str()) < 0 || std::fflush(out) != 0) {
            writeFailed = true;
            writeErrno = errno;
        }
    };
    std::vector<AnalysisRow> rows;
    const bool plotting = options.analyzePlot.has_value();
    auto status = AnalyzeRecording(options.analyzeFile, [&](const AnalysisRow& row) {
        if (!headerDone) {
            write(kAnalyzeHeader);
            headerDone = true;
        }
        write(FormatRow(row));
        if (plotting) rows.push_back(row);
    }, settings);
    if (progressShown) std::fputs("\n", err);
    if (!status) {
        std::fprintf(err, "notekart: %s\n", status.error().c_str());
        return 1;
    }
    if (!headerDone) write(kAnalyzeHeader);
    if (!writeFailed && (std::fflush(out) != 0 || std::ferror(out))) {
        writeFailed = true;
        writeErrno = errno;
    }
    if (writeFailed) {
        std::fprintf(err, "notekart: could not write the analysis: %s\n",
                     writeErrno ? std::strerror(writeErrno) : "write error");
        return 1;
    }
    if (plotting) {
        PlotSettings plot;
        plot.width = options.plotWidth;
        plot.height = options.plotHeight;
        plot.referenceHz = options.analyzeTuning;
        plot.listening = settings.listening;
        plot.title = options.analyzeFile;
        if (auto drawn = WritePitchPlot(*options.analyzePlot, rows, plot); !drawn) {
            std::fprintf(err, "notekart: %s\n", drawn.error().c_str());
            return 1;
        }
    }
    return 0;
}

int RunAnalyze(const std::string& path, std::FILE* out, std::FILE* err, int referenceHz) {
    Options options;
    options.mode = Options::Mode::Analyze;
    options.analyzeFile = path;
    options.analyzeTuning = referenceHz;
    return RunAnalyzeCommand(options, out, err);
}

}  // namespace app
