#include "game/voice/NoteCatalogue.h"

#include "engine/core/Assert.h"

namespace KartGame::KartSystems {

namespace {

// Each note's own band comes first (for A, after the 220-227 Hz that the tuner
// doubles). The further ranges count for acceleration like the band; the tuner
// grades a pitch only between the row's bounds, so most of them go ungraded.
constexpr PitchRange kC[] = {{250, 274}, {324, 336}};
constexpr PitchRange kCSharp[] = {{270, 285}, {415, 421}, {347, 353}};
constexpr PitchRange kD[] = {{286, 301}, {215, 226}};
constexpr PitchRange kDSharp[] = {{302, 320}, {230, 239}};
constexpr PitchRange kE[] = {{320, 338}, {243, 255}, {343, 352}};
constexpr PitchRange kF[] = {{340, 358}, {255, 265}, {215, 225}};
constexpr PitchRange kFSharp[] = {{361, 379}, {271, 282}};
constexpr PitchRange kG[] = {{383, 401}, {291, 300}, {245, 254}};
constexpr PitchRange kGSharp[] = {{406, 424}, {310, 319}};
// A's upper bound is 454, not the band's 440: the tuner doubles 220-227 Hz
// back above 440 when the centre is 440, and 2 x 227 = 454.
constexpr PitchRange kA[] = {{220, 227}, {425, 440}, {234, 239}, {327, 333}};
constexpr PitchRange kASharp[] = {{223, 242}, {285, 295}, {349, 354}};
constexpr PitchRange kB[] = {{240, 251}, {310, 316}};

const std::array<CatalogueRow, kNoteCount> kCatalogue{{
    {1, "C", kC, 250, 274, 262},
    {2, "C#/Db", kCSharp, 270, 285, 277},
    {3, "D", kD, 286, 301, 294},
    {4, "D#/Eb", kDSharp, 302, 320, 311},
    {5, "E", kE, 320, 338, 330},
    {6, "F", kF, 340, 358, 349},
    {7, "F#/Gb", kFSharp, 361, 379, 370},
    {8, "G", kG, 383, 401, 392},
    {9, "G#/Ab", kGSharp, 406, 424, 415},
    {10, "A", kA, 425, 454, 440},
    {11, "A#/Bb", kASharp, 223, 242, 233},
    {12, "B", kB, 240, 251, 247},
}};

// The steering level's own forms: E and F without some of their further
// ranges, C# and G# with one range widened (289 and 305 Hz). The steering
// table below says where each is used.
constexpr PitchRange kESteering[] = {{320, 338}, {246, 255}};
constexpr PitchRange kFSteering[] = {{340, 358}, {255, 265}};
constexpr PitchRange kCSharpSteering[] = {{270, 289}, {415, 421}, {347, 353}};
constexpr PitchRange kGSharpSteering[] = {{406, 424}, {305, 319}};

// Forward, left (two semitones up), right (two semitones down).
constexpr SetForm C = SetForm::Catalogue;
constexpr SetForm S = SetForm::Steering;
const std::array<SteeringRow, kNoteCount> kSteeringTable{{
    {{1, C}, {3, C}, {11, C}},
    {{2, C}, {4, C}, {12, C}},
    {{3, C}, {5, S}, {1, C}},
    {{4, C}, {6, S}, {2, S}},
    {{5, S}, {7, C}, {3, C}},
    {{6, S}, {8, C}, {4, C}},
    {{7, C}, {9, C}, {5, S}},
    {{8, C}, {10, C}, {6, S}},
    {{9, C}, {11, C}, {7, C}},
    {{10, C}, {12, C}, {8, C}},
    {{11, C}, {1, C}, {9, S}},
    {{12, C}, {2, C}, {10, C}},
}};

constexpr std::string_view kSharpNames[kNoteCount] = {"C",  "C#", "D",  "D#", "E",  "F",
                                                      "F#", "G",  "G#", "A",  "A#", "B"};

// Empty: the table has no line for that note.
constexpr std::string_view kNaturalLines[kNoteCount] = {
    "Forward values set for C", "", "Forward values set for D", "", "Forward values set for E",
    "Forward values set for F", "", "Forward values set for G", "", "", "", ""};
constexpr std::string_view kFlatLines[kNoteCount] = {
    "Forward values set for C", "", "Forward values set for D", "Forward values set for Eb",
    "Forward values set for E", "Forward values set for F", "", "Forward values set for G", "", "",
    "Forward values set for Bb", ""};
constexpr std::string_view kSharpLines[kNoteCount] = {
    "Forward values set for C",  "Forward values set for C#", "Forward values set for D",
    "Forward values set for D#", "Forward values set for E",  "Forward values set for F",
    "Forward values set for F#", "Forward values set for G",  "Forward values set for G#",
    "Forward values set for A",  "Forward values set for A#", "Forward values set for B"};

void CheckNote(int note) { NK_ASSERT(note >= 1 && note <= kNoteCount, "note number outside 1..12"); }

AcceptedSet BuildRef(const SetRef& ref, int tuningOffset) { return BuildSet(RangesOf(ref.note, ref.form), tuningOffset); }

}  // namespace

std::span<const CatalogueRow, kNoteCount> Catalogue() { return kCatalogue; }

const CatalogueRow& CatalogueRowFor(int note) {
    CheckNote(note);
    return kCatalogue[note - 1];
}

bool HasSteeringForm(int note) { return note == 2 || note == 5 || note == 6 || note == 9; }

std::span<const PitchRange> RangesOf(int note, SetForm form) {
    CheckNote(note);
    if (form == SetForm::Steering) {
        switch (note) {
            case 2: return kCSharpSteering;
            case 5: return kESteering;
            case 6: return kFSteering;
            case 9: return kGSharpSteering;
            default: break;
        }
    }
    return kCatalogue[note - 1].ranges;
}

AcceptedSet BuildSet(std::span<const PitchRange> ranges, int tuningOffset) {
    AcceptedSet set;
    std::size_t count = 0;
    for (const PitchRange& r : ranges) count += static_cast<std::size_t>(r.high - r.low + 1);
    set.reserve(count);
    for (const PitchRange& r : ranges)
        for (int hz = r.low; hz <= r.high; ++hz) set.push_back(static_cast<float>(hz));
    // Added as floats after the list is built, entry by entry, as the pitch
    // check's list of floats would be shifted; whole offsets keep entries whole.
    if (tuningOffset != 0)
        for (float& v : set) v = v + static_cast<float>(tuningOffset);
    return set;
}

bool Accepts(int note, int pitch, int tuningOffset) {
    for (const PitchRange& r : RangesOf(note, SetForm::Catalogue))
        if (pitch - tuningOffset >= r.low && pitch - tuningOffset <= r.high) return true;
    return false;
}

std::optional<std::string_view> ForwardLogLine(LogNames table, int note) {
    CheckNote(note);
    std::string_view line;
    switch (table) {
        case LogNames::Natural: line = kNaturalLines[note - 1]; break;
        case LogNames::Flat: line = kFlatLines[note - 1]; break;
        case LogNames::Sharp: line = kSharpLines[note - 1]; break;
    }
    if (line.empty()) return std::nullopt;
    return line;
}

std::string_view SharpName(int note) {
    CheckNote(note);
    return kSharpNames[note - 1];
}

std::string AcceptingNoteNames(int pitch, int tuningOffset) {
    std::string out;
    for (int note = 1; note <= kNoteCount; ++note) {
        if (!Accepts(note, pitch, tuningOffset)) continue;
        if (!out.empty()) out += '/';
        out += SharpName(note);
    }
    return out;
}

Transposition Transpose(int writtenIndex, int semitones) {
    Transposition t;
    t.n = semitones + writtenIndex + 1;
    if (t.n >= 13) {
        t.wrapped = true;
        t.n = semitones + writtenIndex - 11;
    }
    return t;
}

ForwardSelection SelectForward(int note, LogNames table, int tuningOffset) {
    const CatalogueRow& row = CatalogueRowFor(note);
    ForwardSelection s;
    s.logLine = ForwardLogLine(table, note);
    s.forwardvalues = BuildSet(row.ranges, tuningOffset);
    s.minimumvalue = row.minimumvalue;
    s.maximumvalue = row.maximumvalue;
    s.intunevalue = row.intunevalue;
    return s;
}

const SteeringRow& SteeringRowFor(int note) {
    CheckNote(note);
    return kSteeringTable[note - 1];
}

SteeringSelection SelectSteering(int note, LogNames table, int tuningOffset) {
    const SteeringRow& row = SteeringRowFor(note);
    SteeringSelection s;
    s.logLine = ForwardLogLine(table, note);
    s.forwardvalues = BuildRef(row.forward, tuningOffset);
    s.leftvalues = BuildRef(row.left, tuningOffset);
    s.rightvalues = BuildRef(row.right, tuningOffset);
    return s;
}

}  // namespace KartGame::KartSystems
