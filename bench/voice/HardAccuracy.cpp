// Precise listening on the harder corpus of HardCorpus.h (reverb, chorus,
// pink noise 10-20 dB under the note, -30 to -40 dBFS, decaying and breathy
// notes, ±50 cent vibrato), beside aubio's YIN on the same samples.
//
// Every note, C3 to C6 every third semitone, lasts 1.2 s at 48 kHz. Both are
// run as the game runs precise listening: a check every 1/60 s over the
// latest 2048 samples (aubio: window 2048, hop 800). Precise listening runs
// as the game runs it (PreciseCheck: detector, faded-end test, the held
// note's narrowband evidence, HeldPitch), and once more without the evidence
// ("held alone", as before it); aubio's reading is taken as it comes. All are
// judged at 0.2, 0.4, ... 1.0 s:
//
//   accepted     the note itself within 50 cents (any octave) at 3 of the 5
//   wrong        of the other eleven notes, the share accepted at 3 of the 5
//   changes      (precise) times the held reading moved to another note
//                between two checks from 0.2 s on
//
// Then the release in the room: a sustained voice (voice-vib50's) that stops
// after 0.6 s plus a shift that puts the stop at every phase of the checks,
// through the same chorus, room and noise (the noise set as for the other
// notes, from the RMS over the first second, tail included), C3 to C6 every
// third semitone at every level and SNR: the time from the last sung sample
// to the first check whose held reading is 0, p50 / p95 / max, for both ways.
//
// Usage: build/bench/bench_voice_hard   (about fifteen seconds)
#include <aubio/aubio.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/voice/HardCorpus.h"
#include "engine/audio/PitchDetector.h"
#include "game/voice/HeldPitch.h"
#include "game/voice/PreciseCheck.h"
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

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(std::ceil(p * static_cast<double>(v.size())) - 1);
    return v[std::min(i, v.size() - 1)];
}

// Precise listening over a whole note: the held reading at the judged
// instants, and how often it moved to another note from 0.2 s on.
struct Listened {
    std::vector<float> judged;
    int changes = 0;
};

Listened Listen(const std::vector<float>& x, bool continuation) {
    voice::PreciseCheck check(continuation);
    Listened l;
    float last = 0;
    for (std::size_t end = kHop; end <= x.size(); end += kHop) {
        float hz = 0;
        if (end >= static_cast<std::size_t>(kBlock))
            hz = check.Check(std::span<const float>(x.data() + end - kBlock, kBlock), kRate);
        if (static_cast<double>(end) / kRate >= 0.2) {
            if (last > 0 && hz > 0 && std::fabs(voice::CentsBetween(last, hz)) > 50.0f) ++l.changes;
            last = hz;
        }
        if (Judged(end)) l.judged.push_back(hz);
    }
    return l;
}

// The time from `stop` (a sample) to the first check after it that holds
// nothing, ms; below 0 when nothing was held at the stop.
double ReleaseMs(const std::vector<float>& x, std::size_t stop, bool continuation) {
    voice::PreciseCheck check(continuation);
    bool heldAtStop = false;
    for (std::size_t end = 3 * kHop; end <= x.size(); end += kHop) {
        const float hz = check.Check(std::span<const float>(x.data() + end - kBlock, kBlock), kRate);
        if (end < stop) {
            heldAtStop = hz > 0;
            continue;
        }
        if (!heldAtStop) return -1;
        if (hz == 0) return 1000.0 * static_cast<double>(end - stop) / kRate;
    }
    return 1000.0 * static_cast<double>(x.size() - stop) / kRate;
}

void RoomRelease() {
    const hard_corpus::Instrument voiceInstrument = hard_corpus::Instruments().front();
    const auto n = static_cast<std::size_t>(kSeconds * kRate);
    std::vector<double> after, before, added;
    int notHeld = 0, shift = 0;
    std::uint64_t seed = 5000;
    for (int note = -21; note <= 15; note += 3)
        for (float db : kLevels)
            for (float snr : kSnrs) {
                const double hz = 440.0 * std::exp2(note / 12.0);
                // Every seventh of a check further on: the stops fall at every phase.
                const auto stop = static_cast<std::size_t>(0.6 * kRate) + static_cast<std::size_t>(shift++ % 7) * kHop / 7;
                std::vector<float> x = voiceInstrument.play(hz, n, kRate, ++seed);
                std::fill(x.begin() + static_cast<std::ptrdiff_t>(stop), x.end(), 0.0f);
                hard_corpus::Chorus(x, kRate);
                hard_corpus::Reverb(x, kRate);
                hard_corpus::QuietAndNoisy(x, db, snr, kRate, seed * 7919 + 1);
                const double a = ReleaseMs(x, stop, true);
                const double b = ReleaseMs(x, stop, false);
                if (a < 0 || b < 0) {
                    ++notHeld;
                    continue;
                }
                after.push_back(a);
                before.push_back(b);
                added.push_back(a - b);
            }
    std::printf("\nroom release, voice stopping at 0.6 s (%zu notes, %d not held at the stop)\n", after.size(),
                notHeld);
    std::printf("%-16s %8s %8s %8s\n", "", "p50 ms", "p95 ms", "max ms");
    std::printf("%-16s %8.1f %8.1f %8.1f\n", "precise", Percentile(after, 0.5), Percentile(after, 0.95),
                Percentile(after, 1.0));
    std::printf("%-16s %8.1f %8.1f %8.1f\n", "held alone", Percentile(before, 0.5), Percentile(before, 0.95),
                Percentile(before, 1.0));
    std::printf("%-16s %8.1f %8.1f %8.1f\n", "added", Percentile(added, 0.5), Percentile(added, 0.95),
                Percentile(added, 1.0));
}

}  // namespace

int main() {
    aubio_pitch_t* yin = new_aubio_pitch("yin", kBlock, kHop, kRate);
    aubio_pitch_set_unit(yin, "Hz");
    fvec_t* hop = new_fvec(kHop);
    fvec_t* out = new_fvec(1);

    std::map<std::string, Tally> ours, alone, theirs;
    std::map<float, Tally> oursBySnr, aloneBySnr, theirsBySnr;
    std::vector<std::string> lost;
    std::uint64_t seed = 1;
    const auto n = static_cast<std::size_t>(kSeconds * kRate);
    for (const auto& instrument : hard_corpus::Instruments())
        for (int note = -21; note <= 15; note += 3)
            for (float db : kLevels)
                for (float snr : kSnrs) {
                    const double hz = 440.0 * std::exp2(note / 12.0);
                    const auto x = hard_corpus::Play(instrument, hz, db, snr, n, kRate, ++seed);
                    const int pitchClass = ((note + 9) % 12 + 12) % 12;

                    std::vector<float> judgedTheirs;
                    // aubio from a fresh state for every note: its own history is part of its reading.
                    del_aubio_pitch(yin);
                    yin = new_aubio_pitch("yin", kBlock, kHop, kRate);
                    aubio_pitch_set_unit(yin, "Hz");
                    for (std::size_t end = kHop; end <= n; end += kHop) {
                        for (int i = 0; i < kHop; ++i) hop->data[i] = x[end - kHop + static_cast<std::size_t>(i)];
                        aubio_pitch_do(yin, hop, out);
                        if (Judged(end)) judgedTheirs.push_back(out->data[0] > 0 ? out->data[0] : 0.0f);
                    }
                    const Listened withEvidence = Listen(x, true);
                    const Listened heldAlone = Listen(x, false);
                    Tally o = Judge(withEvidence.judged, pitchClass);
                    o.changes = withEvidence.changes;
                    Tally h = Judge(heldAlone.judged, pitchClass);
                    h.changes = heldAlone.changes;
                    const Tally a = Judge(judgedTheirs, pitchClass);
                    if (!o.accepted) {
                        char line[96];
                        std::snprintf(line, sizeof line, "%s %s%d %.0f dBFS SNR %.0f dB", instrument.name.c_str(),
                                      std::string(voice::SharpName(pitchClass + 1)).c_str(), 4 + static_cast<int>(std::floor((note + 9) / 12.0)),
                                      db, snr);
                        lost.emplace_back(line);
                    }
                    ours[instrument.name].Add(o);
                    alone[instrument.name].Add(h);
                    theirs[instrument.name].Add(a);
                    oursBySnr[snr].Add(o);
                    aloneBySnr[snr].Add(h);
                    theirsBySnr[snr].Add(a);
                }

    std::printf("%-16s %6s | %9s %7s %8s | %10s %7s %8s | %9s %7s\n", "", "notes", "precise", "wrong%", "changes",
                "held alone", "wrong%", "changes", "aubio yin", "wrong%");
    auto row = [](const std::string& name, const Tally& o, const Tally& h, const Tally& a) {
        std::printf("%-16s %6d | %8.1f%% %7.2f %8d | %9.1f%% %7.2f %8d | %8.1f%% %7.2f\n", name.c_str(), o.notes,
                    Percent(o.accepted, o.notes), Percent(o.wrong, o.wrongChances), o.changes,
                    Percent(h.accepted, h.notes), Percent(h.wrong, h.wrongChances), h.changes,
                    Percent(a.accepted, a.notes), Percent(a.wrong, a.wrongChances));
    };
    Tally allOurs, allAlone, allTheirs;
    for (const auto& [name, t] : ours) {
        row(name, t, alone[name], theirs[name]);
        allOurs.Add(t);
        allAlone.Add(alone[name]);
        allTheirs.Add(theirs[name]);
    }
    row("all", allOurs, allAlone, allTheirs);
    for (const auto& [snr, t] : oursBySnr)
        row("SNR " + std::to_string(static_cast<int>(snr)) + " dB", t, aloneBySnr[snr], theirsBySnr[snr]);
    std::printf("\nnot accepted (precise):");
    for (std::size_t i = 0; i < lost.size(); ++i) std::printf("%s%s", i % 4 ? "; " : "\n  ", lost[i].c_str());
    std::printf("\n");
    del_fvec(out);
    del_fvec(hop);
    del_aubio_pitch(yin);
    RoomRelease();
    return 0;
}
