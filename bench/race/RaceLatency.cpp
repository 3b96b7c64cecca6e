// The time from a right note starting to sound to the kart's accelerate
// input, through the whole game, from traces of headless races that listen to
// recordings (notekart --headless --mic-file F.wav --trace T.csv).
//
// The recording: 4 s of silence, then bursts of a voice-like C4 (1.2 s of
// note, 0.8 s of silence), each starting a little later within the 0.2 s
// analysis period than the one before, so that the starts fall evenly over
// it. The level is the custom one with only C enabled, so C is on the staff
// from 3 s on. For each burst the latency is the game time of the first
// traced step with accelerate 1, minus the burst's start (the recording
// plays in game time from the first frame). Prints the median and the 95th
// percentile for each way of listening.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/HeadlessRace.h"
#include "engine/audio/Singer.h"
#include "engine/audio/WavFile.h"

namespace {

constexpr int kRate = 48000;
constexpr int kBursts = 60;
constexpr double kLead = 4.0;      // s of silence before the first burst
constexpr double kSpacing = 2.0;   // s from one burst's start to the next, plus the offset below
constexpr double kSounding = 1.2;  // s of note in each burst

double BurstStart(int k) { return kLead + kSpacing * k + 0.2 * (static_cast<double>(k % 20) / 20.0); }

std::vector<float> Recording() {
    std::vector<engine::SungNote> notes;
    double t = 0;
    for (int k = 0; k < kBursts; ++k) {
        notes.push_back({0, 0, static_cast<float>(BurstStart(k) - t)});
        notes.push_back({261.63f, 0.3f, static_cast<float>(kSounding)});
        t = BurstStart(k) + kSounding;
    }
    notes.push_back({0, 0, 2.0f});
    engine::SynthSinger singer(engine::SingerVoice::Voice(), 9);
    singer.Sing(notes);
    std::vector<float> out(static_cast<std::size_t>((t + 2.0) * kRate));
    singer.Generate(out, kRate);
    return out;
}

struct Row {
    double time;
    float accelerate;
};

std::vector<Row> ReadTrace(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<Row> rows;
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream s(line);
        for (std::string x; std::getline(s, x, ',');) f.push_back(x);
        if (f.size() < 5 || f[4].empty()) continue;
        rows.push_back({std::stod(f[0]), std::stof(f[4])});
    }
    return rows;
}

double Quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    const double pos = q * static_cast<double>(v.size() - 1);
    const auto lo = static_cast<std::size_t>(pos);
    const std::size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (pos - static_cast<double>(lo));
}

int Measure(const std::filesystem::path& dir, const char* listen) {
    const auto wav = dir / "bursts.wav";
    const auto trace = dir / (std::string("trace-") + listen + ".csv");
    const auto data = dir / (std::string("data-") + listen);
    const std::vector<float> sound = Recording();
    if (auto w = engine::WriteWav(wav.string(), sound, 1, kRate); !w) {
        std::fprintf(stderr, "%s\n", w.error().c_str());
        return 1;
    }
    const double seconds = BurstStart(kBursts - 1) + 3;
    auto options = app::ParseCommandLine({"--headless", "--mic-file", wav.string(), "--trace", trace.string(),
                                          "--level", "6", "--notes", "C", "--laps", "5", "--listen", listen,
                                          "--max-seconds", std::to_string(seconds), "--data-dir", data.string()});
    if (!options) {
        std::fprintf(stderr, "%s\n", options.error().c_str());
        return 1;
    }
    std::FILE* sink = std::fopen("/dev/null", "w");
    const int code = app::RunHeadlessRace(*options, sink, sink);
    std::fclose(sink);
    (void)code;  // five laps are not expected to finish in this time
    const std::vector<Row> rows = ReadTrace(trace);
    std::vector<double> latencies;
    int missed = 0;
    for (int k = 0; k < kBursts; ++k) {
        const double start = BurstStart(k);
        auto it = std::find_if(rows.begin(), rows.end(),
                               [&](const Row& r) { return r.time >= start && r.accelerate >= 1.0f; });
        if (it == rows.end() || it->time > start + kSounding) {
            ++missed;
            continue;
        }
        latencies.push_back(it->time - start);
    }
    if (latencies.empty()) {
        std::printf("%-8s no burst accelerated the kart (%zu trace rows)\n", listen, rows.size());
        return 1;
    }
    std::printf("%-8s bursts %d  accelerated %zu  missed %d  median %.3f s  p95 %.3f s  min %.3f s  max %.3f s\n",
                listen, kBursts, latencies.size(), missed, Quantile(latencies, 0.5), Quantile(latencies, 0.95),
                *std::min_element(latencies.begin(), latencies.end()),
                *std::max_element(latencies.begin(), latencies.end()));
    return 0;
}

}  // namespace

int main() {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "notekart-latency";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    int failed = 0;
    for (const char* listen : {"classic", "precise"}) failed += Measure(dir, listen);
    std::printf("traces in %s\n", dir.string().c_str());
    return failed ? 1 : 0;
}
