/*
 * Turns a frequency into cents off a given note, a yes or no for that note, or the nearest note as
 * text. Distances are semitones from A at the player's reference, on a log scale. No state is kept
 * between calls.
 */
#include "game/voice/Listening.h"

#include <cmath>

#include "game/voice/NoteCatalogue.h"

namespace KartGame::KartSystems {
namespace {

constexpr int kNoteOfA = 10;

// Semitones of `hz` above A at the reference, as a real number.
double SemitonesFromA(float hz, int tuningOffset) {
    const double reference = 440.0 + tuningOffset;
    return 12.0 * std::log2(static_cast<double>(hz) / reference);
}

// Guards the logarithm, which needs a positive pitch and reference; NaN fails the first
// comparison.
bool Heard(float hz, int tuningOffset) { return hz > 0.0f && std::isfinite(hz) && 440 + tuningOffset > 0; }

}  // namespace

std::string_view ListeningModeName(ListeningMode mode) {
    return mode == ListeningMode::Precise ? "precise" : "classic";
}

std::optional<ListeningMode> ParseListeningMode(std::string_view text) {
    if (text == "classic") return ListeningMode::Classic;
    if (text == "precise") return ListeningMode::Precise;
    return std::nullopt;
}

ListeningMode ListeningModeOfIndex(int index) {
    return index == static_cast<int>(ListeningMode::Precise) ? ListeningMode::Precise : ListeningMode::Classic;
}

float CentsFromNote(float hz, int note, int tuningOffset) {
    if (!Heard(hz, tuningOffset)) return 0.0f;
    // 880 Hz against note 10 gives 12 here; one octave comes off and 0 cents remain.
    const double above = SemitonesFromA(hz, tuningOffset) - (note - kNoteOfA);
    // Into -6 .. +6 semitones: the nearest octave of the note.
    const double wrapped = above - 12.0 * std::floor((above + 6.0) / 12.0);
    return static_cast<float>(100.0 * wrapped);
}

bool PreciseAccepts(float hz, int note, int tuningOffset) {
    // CentsFromNote returns 0 for an unheard pitch, which would pass as perfectly in tune, so it
    // is refused first.
    if (note < 1 || note > kNoteCount || !Heard(hz, tuningOffset)) return false;
    return std::fabs(CentsFromNote(hz, note, tuningOffset)) <= kPreciseToleranceCents;
}

NearestNote NearestNoteOf(float hz, int tuningOffset) {
    if (!Heard(hz, tuningOffset)) return {};
    const double semitones = SemitonesFromA(hz, tuningOffset);
    const long nearest = std::lround(semitones);
    // A4 is 9 semitones above C4.
    const long fromC0 = nearest + 9 + 48;
    NearestNote n;
    // 440 Hz has fromC0 57: note 10, octave 4. Below C0 the remainder is negative; the second
    // modulo keeps the note in 1..12, so -1 gives 12 in octave -1.
    n.note = static_cast<int>(((fromC0 % 12) + 12) % 12) + 1;
    n.octave = static_cast<int>(std::floor(static_cast<double>(fromC0) / 12.0));
    n.cents = static_cast<float>(100.0 * (semitones - static_cast<double>(nearest)));
    return n;
}

std::string TunerReadout(float hz, int tuningOffset) {
    const NearestNote n = NearestNoteOf(hz, tuningOffset);
    if (n.note == 0) return "\u2013";
    // Rounded before the sign is chosen, so -0.4 shows as 0 without a minus.
    const long cents = std::lround(n.cents);
    std::string text(SharpName(n.note));
    text += std::to_string(n.octave) + " ";
    if (cents < 0) text += "\u2212" + std::to_string(-cents);
    else if (cents > 0) text += "+" + std::to_string(cents);
    else text += "0";
    return text + "\u00a2";
}

}  // namespace KartGame::KartSystems
