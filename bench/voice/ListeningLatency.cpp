// How soon the kart answers the voice, through the whole path the game runs:
// the synthesized singer as the microphone → capture clip → the voice's audio
// source → KeyboardInput, in a headless engine at 60 frames a second, 48 kHz.
//
// The singer sings a voice-like A4 (amplitude 0.3) and rests, over and over;
// the length of every note and rest is shifted by a different amount, so the
// edges fall at every phase of a frame and of the classic 0.2 s check. For
// each edge:
//
//   onset    the time the note's first sample was sung → the first frame the
//            voice's acceleration is above 0
//   release  the time its last sample was sung → the first frame it is 0 again
//
// and for precise mode the number of times the held reading changes note
// during the steady middle of the notes (from 0.15 s after the onset to
// 0.05 s before the end). Printed: p50, p95 and the largest, per mode.
//
// Usage: build/bench/bench_voice_latency   (a couple of seconds)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Core.h"
#include "game/voice/KeyboardInput.h"
#include "game/voice/NoteCatalogue.h"

namespace voice = KartGame::KartSystems;

namespace {

constexpr int kRate = 48000;
constexpr double kFrame = 1.0 / 60.0;
constexpr int kNotes = 120;
constexpr int kA = 10;

struct Edge {
    double sungAt;  // s of device time
    bool onset;
    double answeredAt = -1;
};

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(std::ceil(p * static_cast<double>(v.size())) - 1);
    return v[std::min(i, v.size() - 1)];
}

void Measure(voice::ListeningMode mode) {
    engine::Log::SetStderrEnabled(false);
    engine::Engine engine;
    auto& audio = engine.AddSystem<engine::AudioSystem>(engine, std::make_unique<engine::OfflineAudioDevice>(kRate, 2));
    auto singer = std::make_shared<engine::SynthSinger>(engine::SingerVoice::Voice(), 9);
    audio.microphone().UseCaptureSource(singer);
    voice::KeyboardInput* input = nullptr;
    engine.RegisterScene("Bench", [&](engine::Scene& s) {
        auto& kart = s.CreateObject("Kart");
        kart.AddComponent<engine::AudioSource>();
        input = &kart.AddComponent<voice::KeyboardInput>();
        input->listening = mode;
        input->masterMixer = &audio.mixer();
    });
    if (!engine.LoadSceneNow("Bench").ok()) return;
    engine.Run(static_cast<int>(3.5 / kFrame), kFrame);  // past the first delay; no drill runs without a level
    const voice::ForwardSelection a = voice::SelectForward(kA, voice::LogNames::Sharp, 0);
    input->forwardvalues = a.forwardvalues;
    input->intunevalue = a.intunevalue;
    input->minimumvalue = a.minimumvalue;
    input->maximumvalue = a.maximumvalue;
    input->forwardnote = kA;

    // Notes of 0.5-0.7 s and rests of 0.35-0.55 s, each shifted by its own
    // share of 0.2 s, so the edges sweep every phase of both checks.
    std::vector<engine::SungNote> song;
    for (int k = 0; k < kNotes; ++k) {
        song.push_back({440.0f, 0.3f, static_cast<float>(0.5 + std::fmod(k * 0.0373, 0.2))});
        song.push_back({0.0f, 0.0f, static_cast<float>(0.35 + std::fmod(k * 0.0619, 0.2))});
    }
    // The song starts with the next sample the microphone asks for.
    const std::int64_t start = singer->samplesSung();
    singer->Sing(song);
    std::vector<std::int64_t> edgeSamples;
    std::int64_t at = start;
    for (const auto& n : song) {
        edgeSamples.push_back(at);
        at += static_cast<std::int64_t>(std::llround(static_cast<double>(n.seconds) * kRate));
    }

    std::vector<Edge> edges;
    std::size_t next = 0;  // the next edge not yet sung
    int changes = 0;
    float lastHeld = 0;
    double previousTime = engine.time().unscaledTimeAsDouble();
    std::int64_t previousSung = singer->samplesSung();
    bool answeredNote = input->Acceleration() > 0;
    while (next < edgeSamples.size() || (!edges.empty() && edges.back().answeredAt < 0)) {
        engine.Run(1, kFrame);
        const double now = engine.time().unscaledTimeAsDouble();
        const std::int64_t sung = singer->samplesSung();
        // Samples are sung at device pace across the frame.
        while (next < edgeSamples.size() && edgeSamples[next] < sung) {
            const double share = static_cast<double>(edgeSamples[next] - previousSung) /
                                 static_cast<double>(std::max<std::int64_t>(1, sung - previousSung));
            edges.push_back({previousTime + share * (now - previousTime), next % 2 == 0});
            ++next;
        }
        const bool driving = input->Acceleration() > 0;
        if (!edges.empty() && edges.back().answeredAt < 0 && driving == edges.back().onset && driving != answeredNote)
            edges.back().answeredAt = now;
        answeredNote = driving;
        if (mode == voice::ListeningMode::Precise && !edges.empty() && edges.back().onset &&
            now > edges.back().sungAt + 0.15) {
            const float held = input->heardPitchValue;
            const bool steady = next < edgeSamples.size() &&
                                static_cast<double>(edgeSamples[next] - sung) / kRate > 0.05;
            if (steady && lastHeld > 0 && std::fabs(1200.0f * std::log2(held / lastHeld)) > 50.0f) ++changes;
            if (steady) lastHeld = held;
        } else {
            lastHeld = 0;
        }
        previousTime = now;
        previousSung = sung;
        if (now > 400) break;  // a hang guard: the song lasts about 130 s
    }

    std::vector<double> onset, release;
    int missed = 0;
    for (const Edge& e : edges) {
        if (e.answeredAt < 0) {
            ++missed;
            continue;
        }
        (e.onset ? onset : release).push_back(1000.0 * (e.answeredAt - e.sungAt));
    }
    std::printf("%-8s %6zu %8.1f %8.1f %8.1f   %6zu %8.1f %8.1f %8.1f   %7d %8d\n",
                mode == voice::ListeningMode::Precise ? "precise" : "classic", onset.size(), Percentile(onset, 0.5),
                Percentile(onset, 0.95), Percentile(onset, 1.0), release.size(), Percentile(release, 0.5),
                Percentile(release, 0.95), Percentile(release, 1.0), missed,
                mode == voice::ListeningMode::Precise ? changes : -1);
}

}  // namespace

int main() {
    std::printf("%-8s %6s %8s %8s %8s   %6s %8s %8s %8s   %7s %8s\n", "mode", "onsets", "p50 ms", "p95 ms", "max ms",
                "ends", "p50 ms", "p95 ms", "max ms", "missed", "changes");
    Measure(voice::ListeningMode::Classic);
    Measure(voice::ListeningMode::Precise);
    return 0;
}
