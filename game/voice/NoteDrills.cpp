/*
 * Turns one tick's inputs into a DrillChange: staff moves for the written note and an accepted set
 * for the sounding one. Each Run function checks its level, then its links, and returns nothing if
 * either fails, before any draw. The drawing drills pick a height code and place it; Transpose
 * then turns the written index and the dropdown's semitones into the note number whose set is
 * selected. No state is kept between calls, and ApplyStaffMoves is the separate step that touches
 * the transforms.
 */
#include "game/voice/NoteDrills.h"

#include <iterator>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "game/voice/WeakNoteDrill.h"

namespace KartGame::KartSystems {

namespace {

// Indexed by level number, so the order matters; the assert below checks only the length.
constexpr const char* kDrillNames[] = {"ChangeNote1", "ChangeNote11",     "ChangeNote2",   "ChangeNote22",
                                       "ChangeNote3", "AutoPilotOff",     "ChangeNoteCustom", "ChangeNoteWeak"};
static_assert(std::size(kDrillNames) == kWeakNotesLevel + 1, "one drill name per level");

// An empty optional never equals an int, so an unlinked level dropdown fails here without a
// warning.
bool LevelHolds(const DrillInputs& in, int level) { return in.level == level; }

struct Link {
    bool present;
    const char* name;
};

// Scene links can be missing in a broken scene; the tick then ends before it
// changes anything, so the player keeps the last note instead of an empty set.
bool LinksPresent(int level, std::initializer_list<Link> links) {
    // Stops at the first missing link, so a tick logs one warning even when several are missing.
    for (const Link& link : links) {
        if (link.present) continue;
        engine::Log::Warning(std::string(kDrillNames[level]) + ": scene link " + link.name + " is not set");
        return false;
    }
    return true;
}

bool StaffLinksPresent(int level, const DrillInputs& in) {
    return LinksPresent(level, {{in.clef.has_value(), "clefdropdown"},
                                {in.transposition.has_value(), "dropdown"},
                                {in.notehead, "notehead"},
                                {in.sharpsign, "sharpsign"},
                                {in.flatsign, "flatsign"}});
}

// The forward set of the note, with its tuner values; the log names it where the level's names do.
void SelectForwardNote(DrillChange& change, int note, LogNames names, int tuningnumber) {
    // A note that the level's table does not name is still selected in full; only its log line is
    // left out.
    ForwardSelection s = SelectForward(note, names, tuningnumber);
    if (s.logLine) engine::Log::Info(*s.logLine);
    change.forwardvalues = std::move(s.forwardvalues);
    change.forwardnote = note;
    change.tuner = TunerValues{s.minimumvalue, s.maximumvalue, s.intunevalue};
}

void Move(DrillChange& c, StaffPart part, float height) { c.moves.push_back({part, height}); }

// A natural's code is itself the height. Both signs are hidden each time, or one shown for the
// previous note would stay on the staff.
void ShowNatural(DrillChange& c, float code) {
    Move(c, StaffPart::Notehead, code);
    Move(c, StaffPart::Sharpsign, kHiddenHeight);
    Move(c, StaffPart::Flatsign, kHiddenHeight);
}
void ShowSharp(DrillChange& c, float code) {
    // An accidental's code is not used as a height directly; the head and its sign share one
    // converted height, so they line up.
    float h = NoteHeight(code);
    Move(c, StaffPart::Notehead, h);
    Move(c, StaffPart::Sharpsign, h);
    Move(c, StaffPart::Flatsign, kHiddenHeight);
}
void ShowFlat(DrillChange& c, float code) {
    float h = NoteHeight(code);
    Move(c, StaffPart::Notehead, h);
    Move(c, StaffPart::Sharpsign, kHiddenHeight);
    Move(c, StaffPart::Flatsign, h);
}

}  // namespace

void ApplyStaffMoves(const std::vector<StaffMove>& moves, const StaffTransforms& staff) {
    for (const StaffMove& m : moves) {
        // The last branch takes whatever is neither notehead nor sharp, so a new StaffPart would
        // move the flat sign until it gets its own case.
        engine::Transform* t = m.part == StaffPart::Notehead    ? staff.notehead
                               : m.part == StaffPart::Sharpsign ? staff.sharpsign
                                                                : staff.flatsign;
        if (t) MoveToHeight(*t, m.height);
    }
}

std::optional<DrillChange> RunPoolDrill(int level, const DrillInputs& in, engine::RandomSources& random) {
    NK_ASSERT(level >= 0 && level <= 3, "pool drills are levels 0..3");
    if (!LevelHolds(in, level)) return std::nullopt;
    if (!StaffLinksPresent(level, in)) return std::nullopt;

    const Staff staff = StaffFromClef(*in.clef);
    const int j = *in.transposition;
    const LevelStaffData& data = LevelData(level);
    const std::span<const float> pool = data.Pool(staff);

    DrillChange change;
    // The result is used as an index, so this relies on Range leaving out its upper end.
    const int i = random.NewSource()->Range(0, static_cast<int>(pool.size()));
    const float c = pool[static_cast<std::size_t>(i)];
    // The index i counts within the pool, but Transpose needs the written index, 0 (C) to 11 (B),
    // so the code is looked up again.
    const std::optional<int> k = FindCode(data.LookupList(staff), c);
    NK_ASSERT(k.has_value(), "a pool code missing from its lookup list");

    // Levels 0 and 2 do not test for accidentals, so their pools must hold natural codes only:
    // another code would be placed unconverted and without a sign.
    switch (level) {
        case 0:
        case 2:
            ShowNatural(change, c);
            break;
        case 1:
            if (IsAccidental(c)) ShowFlat(change, c);
            else ShowNatural(change, c);
            break;
        case 3:
            // This level narrates its placement, in the order it places.
            engine::Log::Info("notehead about to move");
            if (IsAccidental(c)) {
                ShowFlat(change, c);
                engine::Log::Info("flat notehead moved");
            } else {
                ShowNatural(change, c);
                engine::Log::Info("natural notehead moved");
            }
            break;
    }

    // Written A (k = 9) with j = 5 gives n = 15, which reaches 13 and wraps to 5 + 9 - 11 = 3, a
    // D.
    const Transposition tr = Transpose(*k, j);
    if (tr.wrapped && level == 0) engine::Log::Info("Changed Preforward Value");
    // If the transposition gives no note in 1..12, the staff moves stay in the change but the
    // forward set is empty.
    if (std::optional<int> note = tr.note()) SelectForwardNote(change, *note, data.logNames, in.tuningnumber);
    return change;
}

// Both draws are made on each tick that passes the checks, even when the note turns out natural
// and shows no sign, so the number of generators taken stays at two.
std::optional<DrillChange> RunChromaticDrill(const DrillInputs& in, engine::RandomSources& random) {
    if (!LevelHolds(in, kChromaticLevel)) return std::nullopt;
    if (!StaffLinksPresent(kChromaticLevel, in)) return std::nullopt;

    const Staff staff = StaffFromClef(*in.clef);
    const int j = *in.transposition;
    // Two generators, one per draw: the accidental first, the note second.
    const int a = random.NewSource()->Range(0, 2);
    const ChromaticLists& lists = ChromaticListsFor(staff, TrebleD::Level4);

    DrillChange change;
    const int i = random.NewSource()->Range(0, kNoteCount);
    // a = 1 writes black keys as sharps, a = 0 as flats.
    const float c = (a == 1 ? lists.sharp : lists.flat)[static_cast<std::size_t>(i)];
    if (!IsAccidental(c)) ShowNatural(change, c);
    else if (a == 1) ShowSharp(change, c);
    else ShowFlat(change, c);

    // The index into the list is the written note; the log spells it sharp even under a flat sign.
    if (std::optional<int> note = Transpose(i, j).note()) SelectForwardNote(change, *note, LogNames::Sharp, in.tuningnumber);
    return change;
}

std::optional<DrillChange> RunSteeringDrill(const DrillInputs& in) {
    if (!LevelHolds(in, kSteeringLevel)) return std::nullopt;
    // The clef changes nothing here: the steering staff always writes F.
    if (!LinksPresent(kSteeringLevel, {{in.transposition.has_value(), "dropdown"}})) return std::nullopt;

    DrillChange change;
    constexpr int kWrittenF = 5;
    // With j = 0, n is 6 (F); with j = 7, n is 13 and wraps to 1 (C).
    const std::optional<int> note = Transpose(kWrittenF, *in.transposition).note();
    // Returns a change rather than nothing, so the tick counts as run and its empty set replaces
    // the previous one.
    if (!note) return change;

    SteeringSelection s = SelectSteering(*note, LogNames::Natural, in.tuningnumber);
    if (s.logLine) engine::Log::Info(*s.logLine);
    // The selection holds the sets without their note numbers, so the row supplies those. Tuner
    // and moves stay unset: this level leaves the tuner values and the staff objects as they are.
    const SteeringRow& row = SteeringRowFor(*note);
    change.forwardvalues = std::move(s.forwardvalues);
    change.forwardnote = row.forward.note;
    change.steering = SteeringSets{std::move(s.leftvalues), std::move(s.rightvalues), row.left.note, row.right.note};
    return change;
}

std::optional<DrillChange> RunCustomDrill(const DrillInputs& in, engine::RandomSources& random) {
    if (!LevelHolds(in, kCustomLevel)) return std::nullopt;
    if (!StaffLinksPresent(kCustomLevel, in)) return std::nullopt;
    static constexpr const char* kToggleNames[kNoteCount] = {"C",      "CSHARP", "D",      "DSHARP", "E", "F",
                                                             "FSHARP", "G",      "GSHARP", "A",      "ASHARP", "B"};
    // All twelve toggles must be linked before the pools are built, because the loop below
    // dereferences each one.
    for (int n = 0; n < kNoteCount; ++n)
        if (!LinksPresent(kCustomLevel, {{in.notesOn[static_cast<std::size_t>(n)].has_value(), kToggleNames[n]}}))
            return std::nullopt;

    const Staff staff = StaffFromClef(*in.clef);
    const int j = *in.transposition;
    const ChromaticLists& lists = ChromaticListsFor(staff);
    std::vector<float> sharpPool;
    std::vector<float> flatPool;
    // Both pools are filled together, so an index means the same note in each: with only D and F#
    // on, index 1 is F# in one and Gb in the other.
    for (std::size_t n = 0; n < kNoteCount; ++n) {
        if (!*in.notesOn[n]) continue;
        sharpPool.push_back(lists.sharp[n]);
        flatPool.push_back(lists.flat[n]);
    }

    DrillChange change;
    // No note enabled: nothing makes the kart go until the player enables one.
    if (sharpPool.empty()) return change;

    // One generator for both draws: the note first, then the accidental.
    std::unique_ptr<engine::IRandom> rng = random.NewSource();
    const int i = rng->Range(0, static_cast<int>(sharpPool.size()));
    const int a = rng->Range(0, 2);

    // a = 0 writes a black key as a sharp, a = 1 as a flat; either way it is the same sounding note.
    const bool sharp = a == 0;
    const float c = (sharp ? sharpPool : flatPool)[static_cast<std::size_t>(i)];
    if (!IsAccidental(c)) ShowNatural(change, c);
    else if (sharp) ShowSharp(change, c);
    else ShowFlat(change, c);
    // The index i counts enabled notes only, so the written index has to be found in the full
    // list: with only D and F# on, i = 1 but k = 6. The search must use the list that the code was
    // drawn from.
    const std::optional<int> k = FindCode(sharp ? std::span<const float>(lists.sharp) : std::span<const float>(lists.flat), c);
    NK_ASSERT(k.has_value(), "a pool code missing from its chromatic list");

    if (std::optional<int> note = Transpose(*k, j).note()) SelectForwardNote(change, *note, LogNames::Sharp, in.tuningnumber);
    return change;
}

// A weighted draw: each note takes as many numbers as it has tickets, and the note whose share
// holds the drawn number is written.
std::optional<DrillChange> RunWeakNoteDrill(const DrillInputs& in, std::span<const WeightedNote> pool,
                                            engine::RandomSources& random) {
    if (!LevelHolds(in, kWeakNotesLevel)) return std::nullopt;
    if (!StaffLinksPresent(kWeakNotesLevel, in)) return std::nullopt;
    static constexpr WeightedNote kWhiteNotes[] = {{0, false, 1}, {2, false, 1}, {4, false, 1}, {5, false, 1},
                                                   {7, false, 1}, {9, false, 1}, {11, false, 1}};
    // Only an empty pool falls back to the white notes, at equal odds. A pool whose tickets are
    // all zero or less ends below with an empty change.
    if (pool.empty()) pool = kWhiteNotes;

    int total = 0;
    // Negative tickets count as zero here and in the walk below; the two must agree, or the shares
    // would not add up to the total.
    for (const WeightedNote& n : pool) total += std::max(n.tickets, 0);
    DrillChange change;
    if (total <= 0) return change;
    int ticket = random.NewSource()->Range(0, total);
    const WeightedNote* drawn = &pool.back();
    // With tickets 3 and 2 the total is 5. A draw of 3 is not below 3, so 3 is taken off, and the
    // remaining 0 is below 2: the second note is drawn.
    for (const WeightedNote& n : pool) {
        if (ticket < std::max(n.tickets, 0)) {
            drawn = &n;
            break;
        }
        ticket -= std::max(n.tickets, 0);
    }
    // The written index goes straight into the twelve-entry lists below, so it must be in range
    // first.
    NK_ASSERT(drawn->written >= 0 && drawn->written < kNoteCount, "a weak note outside C..B");

    const ChromaticLists& lists = ChromaticListsFor(StaffFromClef(*in.clef));
    const auto i = static_cast<std::size_t>(drawn->written);
    const float c = (drawn->flat ? lists.flat : lists.sharp)[i];
    // The code is tested before the flat flag, so a natural shows no sign whatever the flag says.
    if (!IsAccidental(c)) ShowNatural(change, c);
    else if (drawn->flat) ShowFlat(change, c);
    else ShowSharp(change, c);
    if (std::optional<int> note = Transpose(drawn->written, *in.transposition).note())
        SelectForwardNote(change, *note, LogNames::Sharp, in.tuningnumber);
    return change;
}

}  // namespace KartGame::KartSystems
