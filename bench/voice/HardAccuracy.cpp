// Precise listening on the harder corpus of HardCorpus.h (reverb, chorus,
// pink noise 10-20 dB under the note, -30 to -40 dBFS, decaying and breathy
// notes, ±50 cent vibrato), beside aubio's YIN on the same samples.
//
// Every note, C3 to C6 every third semitone, lasts 1.2 s at 48 kHz. Both are
// run as the game runs precise listening: a check every 1/60 s over the
// latest 2048 samples (aubio: window 2048, hop 800). Precise listening holds
// its checks through HeldPitch, with the faded-end test; aubio's reading is
// taken as it comes. Both are judged at 0.2, 0.4, ... 1.0 s:
//
//   accepted     the note itself within 50 cents (any octave) at 3 of the 5
//   wrong        of the other eleven notes, the share accepted at 3 of the 5
//   changes      (precise) times the held reading moved to another note
//                between two checks from 0.2 s on
//
// Usage: build/bench/bench_voice_hard   (about ten seconds)
#include <aubio/aubio.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/voice/HardCorpus.h"
#include "engine/audio/PitchDetector.h"
#include "game/voice/HeldPitch.h"
#include "game/voice/Listening.h"
#include "game/voice/NoteCatalogue.h"

namespace voice = KartGame::KartSystems;

namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 2048;
constexpr int kHop = 800;  // 1/60 s
constexpr double kSeconds = 1.2;
constexpr float kLevels[] = {-30.0f, -35.0f, -40.0f};
constexpr float kSnrs[] = {10.0f, 15.0f, 20.0f};

struct Tally {
    int notes = 0, accepted = 0, wrong = 0, wrongChances = 0, changes = 0;
    void Add(const Tally& t) {
        notes += t.notes;
        accepted += t.accepted;
        wrong += t.wrong;
        wrongChances += t.wrongChances;
        changes += t.changes;
    }
};

// The readings at the judged instants into a tally.
Tally Judge(const std::vector<float>& judged, int pitchClass) {
    Tally t;
    t.notes = 1;
    for (int note = 1; note <= voice::kNoteCount; ++note) {
        int hits = 0;
        for (float hz : judged) hits += voice::PreciseAccepts(hz, note, 0);
        const bool accepted = 2 * hits > static_cast<int>(judged.size());
        if (note == pitchClass + 1) {
            t.accepted = accepted;
        } else {
            ++t.wrongChances;
            t.wrong += accepted;
        }
    }
    return t;
}

bool Judged(std::size_t endSample) {
    const double t = static_cast<double>(endSample) / kRate;
    for (int k = 1; k <= 5; ++k)
        if (std::fabs(t - 0.2 * k) < 0.5 / 60.0) return true;
    return false;
}

double Percent(int part, int whole) { return whole ? 100.0 * part / whole : 0.0; }

}  // namespace

int main() {
    engine::PitchDetector detector(voice::PreciseDetectorSettings());
    aubio_pitch_t* yin = new_aubio_pitch("yin", kBlock, kHop, kRate);
    aubio_pitch_set_unit(yin, "Hz");
    fvec_t* hop = new_fvec(kHop);
    fvec_t* out = new_fvec(1);

    std::map<std::string, Tally> ours, theirs;
    std::map<float, Tally> oursBySnr, theirsBySnr;
    std::uint64_t seed = 1;
    const auto n = static_cast<std::size_t>(kSeconds * kRate);
    for (const auto& instrument : hard_corpus::Instruments())
        for (int note = -21; note <= 15; note += 3)
            for (float db : kLevels)
                for (float snr : kSnrs) {
                    const double hz = 440.0 * std::exp2(note / 12.0);
                    const auto x = hard_corpus::Play(instrument, hz, db, snr, n, kRate, ++seed);
                    const int pitchClass = ((note + 9) % 12 + 12) % 12;

                    voice::HeldPitch held;
                    std::vector<float> judgedOurs, judgedTheirs;
                    int changes = 0;
                    float last = 0;
                    // aubio from a fresh state for every note: its own history is part of its reading.
                    del_aubio_pitch(yin);
                    yin = new_aubio_pitch("yin", kBlock, kHop, kRate);
                    aubio_pitch_set_unit(yin, "Hz");
                    for (std::size_t end = kHop; end <= n; end += kHop) {
                        for (int i = 0; i < kHop; ++i) hop->data[i] = x[end - kHop + static_cast<std::size_t>(i)];
                        aubio_pitch_do(yin, hop, out);
                        const float aubioHz = out->data[0] > 0 ? out->data[0] : 0.0f;
                        float ourHz = 0;
                        if (end >= static_cast<std::size_t>(kBlock)) {
                            const std::span<const float> block(x.data() + end - kBlock, kBlock);
                            engine::PitchEstimate e = detector.Detect(block, kRate);
                            if (voice::FadedAtEnd(block, kRate / 100)) e = {};
                            ourHz = held.Feed(e);
                        }
                        if (static_cast<double>(end) / kRate >= 0.2) {
                            if (last > 0 && ourHz > 0 && std::fabs(voice::CentsBetween(last, ourHz)) > 50.0f)
                                ++changes;
                            last = ourHz;
                        }
                        if (Judged(end)) {
                            judgedOurs.push_back(ourHz);
                            judgedTheirs.push_back(aubioHz);
                        }
                    }
                    Tally o = Judge(judgedOurs, pitchClass);
                    o.changes = changes;
                    const Tally a = Judge(judgedTheirs, pitchClass);
                    ours[instrument.name].Add(o);
                    theirs[instrument.name].Add(a);
                    oursBySnr[snr].Add(o);
                    theirsBySnr[snr].Add(a);
                }

    std::printf("%-16s %6s | %9s %7s %8s | %9s %7s\n", "", "notes", "precise", "wrong%", "changes", "aubio yin",
                "wrong%");
    auto row = [](const std::string& name, const Tally& o, const Tally& a) {
        std::printf("%-16s %6d | %8.1f%% %7.2f %8d | %8.1f%% %7.2f\n", name.c_str(), o.notes,
                    Percent(o.accepted, o.notes), Percent(o.wrong, o.wrongChances), o.changes,
                    Percent(a.accepted, a.notes), Percent(a.wrong, a.wrongChances));
    };
    Tally allOurs, allTheirs;
    for (const auto& [name, t] : ours) {
        row(name, t, theirs[name]);
        allOurs.Add(t);
        allTheirs.Add(theirs[name]);
    }
    row("all", allOurs, allTheirs);
    for (const auto& [snr, t] : oursBySnr) row("SNR " + std::to_string(static_cast<int>(snr)) + " dB", t, theirsBySnr[snr]);
    del_fvec(out);
    del_fvec(hop);
    del_aubio_pitch(yin);
    return 0;
}
