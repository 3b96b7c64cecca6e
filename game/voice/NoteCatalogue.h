#pragma once
// Which whole-hertz pitches count as which note, and the bounds and centre the
// tuner grades each note against. Everything here is at the 440 Hz reference
// and in the folded octave 220-440 Hz; the player's reference pitch enters only
// as the tuning offset (reference - 440 Hz), added to an accepted set when a
// drill selects it and never to the tuner values.
//
// Plain data and functions over plain data, so that the drills' arithmetic
// tests without a scene. Note numbers run 1 (C) .. 12 (B); a written note
// index is the same scale from 0 (C) .. 11 (B).
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace KartGame::KartSystems {

// An accepted set: whole hertz held as floats, the type the pitch check matches against.
using AcceptedSet = std::vector<float>;

// Whole hertz, both ends included, entered low to high.
struct PitchRange {
    int low;
    int high;
};

struct CatalogueRow {
    int note;                          // 1 .. 12
    std::string_view name;             // "C", "C#/Db", ... for people reading tables
    std::span<const PitchRange> ranges;  // in the order they enter the set; the note's own band first (for A, second)
    int minimumvalue;                  // lowest pitch still graded (very flat), Hz
    int maximumvalue;                  // highest pitch still graded (very sharp), Hz
    int intunevalue;                   // in-tune centre, Hz
};

inline constexpr int kNoteCount = 12;

// The twelve rows, in note-number order.
std::span<const CatalogueRow, kNoteCount> Catalogue();
// The row of note number 1..12; asserts on anything else.
const CatalogueRow& CatalogueRowFor(int note);

// Which form of a note's set to build. The steering level narrows four sets so
// that its forward, left and right notes overlap less.
enum class SetForm { Catalogue, Steering };
// The ranges of a note in that form; notes without a steering form give their catalogue ranges.
std::span<const PitchRange> RangesOf(int note, SetForm form);
bool HasSteeringForm(int note);

// A fresh list of every entry of the ranges, in order, each plus tuningOffset.
AcceptedSet BuildSet(std::span<const PitchRange> ranges, int tuningOffset = 0);
// Whether the note's catalogue set (shifted by tuningOffset) holds this whole-hertz pitch.
bool Accepts(int note, int pitch, int tuningOffset = 0);

// The three tables of "Forward values set for ..." lines; which one a drill uses
// decides which notes it names at all.
enum class LogNames {
    Natural,  // C D E F G only
    Flat,     // C D Eb E F G Bb
    Sharp,    // all twelve, black keys as sharps
};
// The full log line for the note in that table, or nothing when the table has no line for it.
std::optional<std::string_view> ForwardLogLine(LogNames table, int note);
// The sharp name of a note ("C", "C#", ... "B").
std::string_view SharpName(int note);

// The names (sharp spelling) of every note whose catalogue set accepts the
// pitch once shifted by tuningOffset, in note-number order and joined by "/";
// empty when none does. This is what `notekart analyze` prints per block.
std::string AcceptingNoteNames(int pitch, int tuningOffset = 0);

// The written note index K raised by J semitones, wrapped once within the octave.
struct Transposition {
    int n = 0;             // the note number after the one wrap; may lie outside 1..12
    bool wrapped = false;  // J + K + 1 reached 13 or more
    // The sounding note, or nothing when n is outside 1..12 (only possible for
    // a K or J outside 0..11).
    std::optional<int> note() const {
        if (n >= 1 && n <= kNoteCount) return n;
        return std::nullopt;
    }
};
Transposition Transpose(int writtenIndex, int semitones);

// What a forward selection writes into the voice component. The tuner values
// stay at the 440 Hz reference; only the accepted set carries the offset.
struct ForwardSelection {
    AcceptedSet forwardvalues;
    int minimumvalue = 0;
    int maximumvalue = 0;
    int intunevalue = 0;
    std::optional<std::string_view> logLine;
};
ForwardSelection SelectForward(int note, LogNames table, int tuningOffset);

// The steering level's forward note n, its left note two semitones above and
// its right note two below, wrapping within the octave, each in the form the
// steering level uses.
struct SetRef {
    int note;
    SetForm form;
    bool operator==(const SetRef&) const = default;
};
struct SteeringRow {
    SetRef forward;
    SetRef left;
    SetRef right;
};
const SteeringRow& SteeringRowFor(int note);

struct SteeringSelection {
    AcceptedSet forwardvalues;
    AcceptedSet leftvalues;
    AcceptedSet rightvalues;
    std::optional<std::string_view> logLine;
};
SteeringSelection SelectSteering(int note, LogNames table, int tuningOffset);

}  // namespace KartGame::KartSystems
