#include "game/voice/StaffReader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "engine/core/Assert.h"
#include "engine/core/GameObject.h"

namespace KartGame::KartSystems {

namespace {

// The staff camera's view ends far below the hiding height (its highest note
// stands at 3.25), so anything this high or higher is out of view.
constexpr float kOutOfView = kHiddenHeight - 1.0f;

constexpr std::array<int, 7> kNaturalIndices{0, 2, 4, 5, 7, 9, 11};  // C D E F G A B
constexpr std::array<char, 12> kLetters{'C', 'C', 'D', 'D', 'E', 'F', 'F', 'G', 'G', 'A', 'A', 'B'};

// One line or space of a staff that a natural is written on.
struct Rung {
    float height;
    MidiPitch pitch;
};

// The seven naturals of a staff, low to high, and how far a notehead may stand
// from one and still be read as it: half the narrowest gap between two.
struct Ladder {
    std::array<Rung, 7> rungs;
    float tolerance;
};

// The treble staff's lowest written note is middle C on its ledger line; the
// bass staff's is the A in its bottom space.
MidiPitch LowestNatural(Staff staff) { return staff == Staff::Treble ? 60 : 45; }

Ladder BuildLadder(Staff staff) {
    const ChromaticLists& lists = ChromaticListsFor(staff);
    Ladder ladder{};
    for (std::size_t i = 0; i < kNaturalIndices.size(); ++i)
        ladder.rungs[i] = {lists.sharp[static_cast<std::size_t>(kNaturalIndices[i])], kNaturalIndices[i]};
    std::sort(ladder.rungs.begin(), ladder.rungs.end(), [](const Rung& a, const Rung& b) { return a.height < b.height; });
    // Each rung's pitch is the next natural above the one below it.
    MidiPitch previous = LowestNatural(staff);
    NK_ASSERT(previous % 12 == ladder.rungs[0].pitch, "the staff's lowest natural is not the one its clef names");
    ladder.rungs[0].pitch = previous;
    float narrowest = std::numeric_limits<float>::max();
    for (std::size_t i = 1; i < ladder.rungs.size(); ++i) {
        int pitch = previous + 1;
        while (pitch % 12 != ladder.rungs[i].pitch) ++pitch;
        ladder.rungs[i].pitch = previous = pitch;
        narrowest = std::min(narrowest, ladder.rungs[i].height - ladder.rungs[i - 1].height);
    }
    ladder.tolerance = narrowest / 2;
    return ladder;
}

const Ladder& LadderOf(Staff staff) {
    static const Ladder treble = BuildLadder(Staff::Treble);
    static const Ladder bass = BuildLadder(Staff::Bass);
    return staff == Staff::Treble ? treble : bass;
}

bool InView(const engine::Transform* object) {
    return object && object->gameObject().activeInHierarchy() && object->position().y < kOutOfView;
}

std::optional<Rung> RungAt(const Ladder& ladder, float height) {
    const Rung* best = nullptr;
    for (const Rung& r : ladder.rungs)
        if (!best || std::fabs(r.height - height) < std::fabs(best->height - height)) best = &r;
    if (std::fabs(best->height - height) >= ladder.tolerance) return std::nullopt;
    return *best;
}

WrittenNote Spell(MidiPitch natural, Accidental accidental) {
    return {kLetters[static_cast<std::size_t>(natural % 12)], accidental, natural / 12 - 1};
}

// A sign counts for the note when it stands at the notehead's height.
bool SignAt(const engine::Transform* sign, float height, float tolerance) {
    return InView(sign) && std::fabs(sign->position().y - height) < tolerance;
}

std::optional<WrittenNote> ReadNote(const StaffObjects& s, Staff staff) {
    if (!InView(s.notehead)) return std::nullopt;
    const Ladder& ladder = LadderOf(staff);
    const float height = s.notehead->position().y;
    const std::optional<Rung> rung = RungAt(ladder, height);
    if (!rung) return std::nullopt;
    const bool sharp = SignAt(s.sharpsign, height, ladder.tolerance);
    const bool flat = SignAt(s.flatsign, height, ladder.tolerance);
    if (sharp && flat) return std::nullopt;  // no note is written with both
    return Spell(rung->pitch, sharp ? Accidental::Sharp : flat ? Accidental::Flat : Accidental::None);
}

// The steering staves are a picture with three notes: go F, left G (two
// semitones up), right E flat (two down).
StaffReading ReadSteering(Staff staff, int j) {
    const Ladder& ladder = LadderOf(staff);
    auto natural = [&ladder](char letter) {
        for (const Rung& r : ladder.rungs)
            if (kLetters[static_cast<std::size_t>(r.pitch % 12)] == letter) return r.pitch;
        NK_ASSERT(false, "a staff without every natural");
        return 0;
    };
    StaffReading reading;
    reading.kind = StaffReading::Kind::Steering;
    reading.staff = staff;
    reading.written = Spell(natural('F'), Accidental::None);
    reading.transposition = j;
    reading.forward = natural('F') + j;
    reading.left = natural('G') + j;
    reading.right = natural('E') - 1 + j;
    return reading;
}

}  // namespace

MidiPitch WrittenNote::Pitch() const {
    static constexpr std::array<int, 7> kLetterPitch{9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    const int letterPitch = kLetterPitch[static_cast<std::size_t>(letter - 'A')];
    const int shift = accidental == Accidental::Sharp ? 1 : accidental == Accidental::Flat ? -1 : 0;
    return (octave + 1) * 12 + letterPitch + shift;
}

std::string WrittenNote::Name() const {
    std::string name(1, letter);
    if (accidental == Accidental::Sharp) name += '#';
    if (accidental == Accidental::Flat) name += 'b';
    return name + std::to_string(octave);
}

StaffReading ReadStaff(const StaffObjects& s) {
    int j = s.dropdown ? s.dropdown->value() : 0;
    if (j < 0 || j > 11) j = 0;  // not a transposition the menu offers

    const bool directionTreble = InView(s.directiontrebleclef);
    const bool directionBass = InView(s.directionbassclef);
    if (directionTreble != directionBass) return ReadSteering(directionTreble ? Staff::Treble : Staff::Bass, j);

    const bool treble = InView(s.trebleclef);
    const bool bass = InView(s.bassclef);
    // Two staves at once (or none) is no staff a reader can follow.
    if (directionTreble || treble == bass) return {};
    const Staff staff = treble ? Staff::Treble : Staff::Bass;
    const std::optional<WrittenNote> note = ReadNote(s, staff);
    if (!note) return {};

    StaffReading reading;
    reading.kind = StaffReading::Kind::Note;
    reading.staff = staff;
    reading.written = *note;
    reading.transposition = j;
    reading.forward = note->Pitch() + j;
    return reading;
}

int NoteNumberOf(MidiPitch pitch) { return ((pitch % 12) + 12) % 12 + 1; }

std::string PitchName(MidiPitch pitch) {
    static constexpr const char* kNames[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    const int octave = (pitch >= 0 ? pitch / 12 : (pitch - 11) / 12) - 1;
    return std::string(kNames[NoteNumberOf(pitch) - 1]) + std::to_string(octave);
}

double FrequencyOf(MidiPitch pitch, double referenceA4) { return referenceA4 * std::exp2((pitch - 69) / 12.0); }

}  // namespace KartGame::KartSystems
