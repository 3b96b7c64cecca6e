#pragma once
// The two ways the voice component can hear a note.
//
//   classic  the strongest spectrum peak, folded into 220-440 Hz and rounded
//            to whole hertz, looked up in the note catalogue's accepted sets.
//   precise  the fundamental (engine::PitchDetector), accepted when it lies
//            within 50 cents of the note on screen in any octave, at the
//            player's reference pitch.
//
// Plus the tuner's read-out of the heard pitch: the nearest note and how far
// off it is, in cents ("A4 −12¢"). Plain functions over plain values.
#include <optional>
#include <string>
#include <string_view>

namespace KartGame::KartSystems {

// The dropdown index is the enum's value.
enum class ListeningMode { Classic = 0, Precise = 1 };

// "classic" or "precise": the texts of the command line and of the dropdown's options (capitalised there).
std::string_view ListeningModeName(ListeningMode mode);
std::optional<ListeningMode> ParseListeningMode(std::string_view text);
// A stored or chosen dropdown index; anything but 1 is classic, the default.
ListeningMode ListeningModeOfIndex(int index);

// Half a semitone: a precise pitch this close to the note (either way, both
// ends included) is that note.
inline constexpr float kPreciseToleranceCents = 50.0f;

// How many cents `hz` lies above the nearest octave of note number `note`
// (1 C .. 12 B) with A at 440 + tuningOffset Hz; in -600 .. +600.
float CentsFromNote(float hz, int note, int tuningOffset);
// Whether a precise pitch counts as the note: a pitch above 0 within
// kPreciseToleranceCents of it in some octave. A note outside 1..12 accepts nothing.
bool PreciseAccepts(float hz, int note, int tuningOffset);

struct NearestNote {
    int note = 0;      // 1 C .. 12 B; 0 when there is no pitch
    int octave = 0;    // scientific: C4 is middle C, A4 the reference
    float cents = 0;   // the pitch above that note, -50 .. +50
};
NearestNote NearestNoteOf(float hz, int tuningOffset);

// "A4 −12¢", "C#3 +5¢", "E5 0¢" (a true minus sign, whole cents); "–" when there is no pitch.
std::string TunerReadout(float hz, int tuningOffset);

}  // namespace KartGame::KartSystems
