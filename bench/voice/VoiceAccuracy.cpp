// How often each way of listening hears the note that sounds, over the
// synthesized corpus of tests/support/PitchCorpus.h: seven instruments and
// voices, every note from C3 to C6, five levels from -30 to -6 dBFS, 48 kHz.
//
// Each note is held for 1.2 s and analysed as the game does, every 0.2 s on
// the latest 2048 samples, from 0.4 s on (the attack is over): five blocks.
//
//   right        the heard pitch names the note's pitch class in at least
//                half of the voiced blocks (a note with no voiced block is wrong)
//   accepted     the pitch check accepts the note itself, with it on screen,
//                in at least half of the blocks
//   wrong acc.   of the eleven other notes, the share that the pitch check
//                would accept in at least half of the blocks, had they been
//                on screen (the kart drives on a wrong note)
//
// classic: the strongest spectrum peak, folded and rounded, in the note
// catalogue's accepted sets. precise: the fundamental, within 50 cents of the
// note in any octave.
//
// held: precise listening as the game runs it now, a check every 1/60 s over
// the latest 2048 samples through PreciseCheck (HeldPitch with the held
// note's narrowband evidence), judged on the same five instants
// (the held reading there); "changes" counts how often the held reading moves
// to another note between two checks after 0.4 s, summed over the notes (on
// the precise rows: the single checks' readings at the same 1/60 s checks,
// without HeldPitch; not measured for classic).
//
// Usage: build/bench/bench_voice_accuracy   (prints the table; takes a few seconds)
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/PitchDetector.h"
#include "engine/audio/Spectrum.h"
#include "game/voice/PreciseCheck.h"
#include "game/voice/KeyboardInput.h"
#include "game/voice/Listening.h"
#include "game/voice/NoteCatalogue.h"
#include "game/voice/SoundAnalysis.h"
#include "tests/support/PitchCorpus.h"

namespace voice = KartGame::KartSystems;

namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 2048;
constexpr double kSeconds = 1.2;
constexpr double kFirstBlockEnd = 0.4;

struct Tally {
    int notes = 0;
    int right = 0;
    int accepted = 0;
    int wrongAccepted = 0;
    int wrongChances = 0;
    int changes = 0;
    void Add(const Tally& t) {
        changes += t.changes;
        notes += t.notes;
        right += t.right;
        accepted += t.accepted;
        wrongAccepted += t.wrongAccepted;
        wrongChances += t.wrongChances;
    }
};

struct Heard {
    float hz = 0;      // before folding; 0 unvoiced
    int rounded = 0;   // classic: the folded pitch rounded
};

int NearestClass(float hz) {
    const long semitones = std::lround(12.0 * std::log2(hz / 440.0));
    return static_cast<int>(((semitones + 9) % 12 + 12) % 12);
}

bool Accepts(voice::ListeningMode mode, const Heard& h, int note) {
    if (mode == voice::ListeningMode::Precise) return voice::PreciseAccepts(h.hz, note, 0);
    return voice::Accepts(note, h.rounded, 0);
}

// Tallies one sounding note from its blocks.
Tally Judge(voice::ListeningMode mode, const std::vector<Heard>& blocks, int pitchClass) {
    Tally t;
    t.notes = 1;
    int voiced = 0, rightBlocks = 0;
    for (const Heard& h : blocks)
        if (h.hz > 0) {
            ++voiced;
            rightBlocks += NearestClass(h.hz) == pitchClass;
        }
    t.right = voiced > 0 && 2 * rightBlocks >= voiced;
    const auto half = static_cast<int>(blocks.size());
    for (int note = 1; note <= voice::kNoteCount; ++note) {
        int acceptedBlocks = 0;
        for (const Heard& h : blocks) acceptedBlocks += Accepts(mode, h, note);
        const bool accepted = 2 * acceptedBlocks >= half;
        if (note == pitchClass + 1) {
            t.accepted = accepted;
        } else {
            ++t.wrongChances;
            t.wrongAccepted += accepted;
        }
    }
    return t;
}

double Percent(int part, int whole) { return whole ? 100.0 * part / whole : 0.0; }

void PrintRow(const char* mode, const std::string& name, const Tally& t) {
    std::printf("%-8s %-14s %6d %8.1f %9.1f %11.2f %8d\n", mode, name.c_str(), t.notes, Percent(t.right, t.notes),
                Percent(t.accepted, t.notes), Percent(t.wrongAccepted, t.wrongChances), t.changes);
}

// The held reading at every 1/60 s check, and those at the judged instants.
std::vector<Heard> HoldThrough(const std::vector<float>& samples, int& changes, int& rawChanges) {
    voice::PreciseCheck precise;
    std::vector<Heard> judged;
    double nextJudged = kFirstBlockEnd;
    float last = 0, lastRaw = 0;
    for (int check = 1;; ++check) {
        const double end = check / 60.0;
        if (end > kSeconds + 1e-9) break;
        const auto lastSample = static_cast<std::size_t>(std::llround(end * kRate));
        if (lastSample < kBlock) continue;
        const std::span<const float> block(samples.data() + lastSample - kBlock, kBlock);
        const float hz = precise.Check(block, kRate);
        const engine::PitchEstimate& e = precise.heard();
        if (end >= kFirstBlockEnd - 1e-9) {
            if (last > 0 && hz > 0 && std::fabs(voice::CentsBetween(last, hz)) > 50.0f) ++changes;
            last = hz;
            if (lastRaw > 0 && e.hz > 0 && std::fabs(voice::CentsBetween(lastRaw, e.hz)) > 50.0f) ++rawChanges;
            if (e.hz > 0) lastRaw = e.hz;
        }
        if (end >= nextJudged - 1e-9) {
            judged.push_back({hz, 0});
            nextJudged += 0.2;
        }
    }
    return judged;
}

}  // namespace

int main() {
    const voice::KeyboardInput defaults;
    engine::SpectrumAnalyzer analyzer;
    engine::PitchDetector detector(voice::PreciseDetectorSettings());
    std::vector<float> spectrum(static_cast<std::size_t>(defaults.binSize));
    std::vector<voice::Peak> peaks;
    peaks.reserve(spectrum.size());

    std::map<std::string, Tally> classic, precise, heldTable;
    std::map<float, Tally> classicByLevel, preciseByLevel, heldByLevel;
    std::uint64_t seed = 1;
    for (const corpus::Instrument& instrument : corpus::Instruments())
        for (int note = corpus::kLowestNote; note <= corpus::kHighestNote; ++note)
            for (float db : corpus::kLevelsDb) {
                const auto samples = corpus::Play(instrument, corpus::NoteHz(note), db, kSeconds, kRate, ++seed);
                std::vector<Heard> heardClassic, heardPrecise;
                for (double end = kFirstBlockEnd; end <= kSeconds + 1e-9; end += 0.2) {
                    const auto last = static_cast<std::size_t>(std::llround(end * kRate));
                    const std::span<const float> block(samples.data() + last - kBlock, kBlock);
                    analyzer.Compute(block, spectrum, engine::FFTWindow::BlackmanHarris);
                    const auto r = voice::AnalyzeBlock(block.last(static_cast<std::size_t>(defaults.qSamples)), spectrum,
                                                       defaults.refValue, defaults.threshold, kRate, peaks);
                    heardClassic.push_back({r.pitch, voice::RoundHalfToEven(r.folded)});
                    heardPrecise.push_back({detector.Detect(block, kRate).hz, 0});
                }
                const int pitchClass = corpus::PitchClass(note);
                const Tally c = Judge(voice::ListeningMode::Classic, heardClassic, pitchClass);
                Tally p = Judge(voice::ListeningMode::Precise, heardPrecise, pitchClass);
                int changes = 0;
                const auto heardHeld = HoldThrough(samples, changes, p.changes);
                Tally h = Judge(voice::ListeningMode::Precise, heardHeld, pitchClass);
                h.changes = changes;
                heldTable[instrument.name].Add(h);
                heldByLevel[db].Add(h);
                classic[instrument.name].Add(c);
                precise[instrument.name].Add(p);
                classicByLevel[db].Add(c);
                preciseByLevel[db].Add(p);
            }

    std::printf("%-8s %-14s %6s %8s %9s %11s %8s\n", "mode", "instrument", "notes", "right%", "accepted%", "wrong acc.%",
                "changes");
    for (auto* table : {&classic, &precise, &heldTable}) {
        const char* mode = table == &classic ? "classic" : table == &precise ? "precise" : "held";
        Tally all;
        for (const auto& [name, t] : *table) {
            PrintRow(mode, name, t);
            all.Add(t);
        }
        PrintRow(mode, "all", all);
        for (const auto& [db, t] : table == &classic ? classicByLevel : table == &precise ? preciseByLevel : heldByLevel)
            PrintRow(mode, std::to_string(static_cast<int>(db)) + " dBFS", t);
        std::printf("\n");
    }
    return 0;
}
