#include "game/voice/NoteDrills.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"

namespace KartGame::KartSystems {

namespace {

constexpr const char* kDrillNames[] = {"ChangeNote1", "ChangeNote11", "ChangeNote2",     "ChangeNote22",
                                       "ChangeNote3", "AutoPilotOff", "ChangeNoteCustom"};

bool LevelHolds(const DrillTarget& t, int level) { return t.levelselector && t.levelselector->value() == level; }

struct Link {
    const void* object;
    const char* name;
};

// Scene links can be missing in a broken scene; the tick then ends before it
// changes anything, so the player keeps the last note instead of an empty set.
bool LinksPresent(int level, std::initializer_list<Link> links) {
    for (const Link& link : links) {
        if (link.object) continue;
        engine::Log::Warning(std::string(kDrillNames[level]) + ": scene link " + link.name + " is not set");
        return false;
    }
    return true;
}

// The fields of the voice component are always there; a missing one is a wiring mistake in code.
void CheckFields(const DrillTarget& t, bool forwardOnly) {
    NK_ASSERT(t.random, "drill target without random sources");
    NK_ASSERT(t.forwardvalues, "drill target without forwardvalues");
    if (forwardOnly) {
        NK_ASSERT(t.minimumvalue && t.maximumvalue && t.intunevalue, "drill target without tuner values");
    } else {
        NK_ASSERT(t.leftvalues && t.rightvalues, "drill target without steering sets");
    }
}

bool StaffLinksPresent(int level, const DrillTarget& t) {
    return LinksPresent(level, {{t.clefdropdown, "clefdropdown"},
                                {t.dropdown, "dropdown"},
                                {t.notehead, "notehead"},
                                {t.sharpsign, "sharpsign"},
                                {t.flatsign, "flatsign"}});
}

void SetNote(int* field, int note) {
    if (field) *field = note;
}

// Each tick starts from no forward note: a tick that selects none leaves nothing to sing.
void ClearForward(const DrillTarget& t) {
    t.forwardvalues->clear();
    SetNote(t.forwardnote, 0);
}

// The forward set replaces the old list outright: nothing of the previous note survives.
void ApplyForward(const DrillTarget& t, int note, LogNames names) {
    ForwardSelection s = SelectForward(note, names, t.tuningnumber);
    if (s.logLine) engine::Log::Info(*s.logLine);
    *t.forwardvalues = std::move(s.forwardvalues);
    SetNote(t.forwardnote, note);
    *t.minimumvalue = s.minimumvalue;
    *t.maximumvalue = s.maximumvalue;
    *t.intunevalue = s.intunevalue;
}

void ShowNatural(const DrillTarget& t, float code) {
    MoveToHeight(*t.notehead, code);
    MoveToHeight(*t.sharpsign, kHiddenHeight);
    MoveToHeight(*t.flatsign, kHiddenHeight);
}
void ShowSharp(const DrillTarget& t, float code) {
    float h = NoteHeight(code);
    MoveToHeight(*t.notehead, h);
    MoveToHeight(*t.sharpsign, h);
    MoveToHeight(*t.flatsign, kHiddenHeight);
}
void ShowFlat(const DrillTarget& t, float code) {
    float h = NoteHeight(code);
    MoveToHeight(*t.notehead, h);
    MoveToHeight(*t.sharpsign, kHiddenHeight);
    MoveToHeight(*t.flatsign, h);
}

}  // namespace

void RunPoolDrill(int level, const DrillTarget& t) {
    NK_ASSERT(level >= 0 && level <= 3, "pool drills are levels 0..3");
    if (!LevelHolds(t, level)) return;
    CheckFields(t, true);
    if (!StaffLinksPresent(level, t)) return;

    const Staff staff = StaffFromClef(t.clefdropdown->value());
    const int j = t.dropdown->value();
    const LevelStaffData& data = LevelData(level);
    const std::span<const float> pool = data.Pool(staff);

    ClearForward(t);
    const int i = t.random->NewSource()->Range(0, static_cast<int>(pool.size()));
    const float c = pool[static_cast<std::size_t>(i)];
    const std::optional<int> k = FindCode(data.LookupList(staff), c);
    NK_ASSERT(k.has_value(), "a pool code missing from its lookup list");

    switch (level) {
        case 0:
        case 2:
            ShowNatural(t, c);
            break;
        case 1:
            if (IsAccidental(c)) ShowFlat(t, c);
            else ShowNatural(t, c);
            break;
        case 3:
            // This level narrates its placement; the lines sit between the moves.
            engine::Log::Info("notehead about to move");
            if (IsAccidental(c)) {
                ShowFlat(t, c);
                engine::Log::Info("flat notehead moved");
            } else {
                MoveToHeight(*t.notehead, c);
                MoveToHeight(*t.sharpsign, kHiddenHeight);
                engine::Log::Info("natural notehead moved");
                MoveToHeight(*t.flatsign, kHiddenHeight);
            }
            break;
    }

    const Transposition tr = Transpose(*k, j);
    if (tr.wrapped && level == 0) engine::Log::Info("Changed Preforward Value");
    if (std::optional<int> note = tr.note()) ApplyForward(t, *note, data.logNames);
}

void RunChromaticDrill(const DrillTarget& t) {
    if (!LevelHolds(t, kChromaticLevel)) return;
    CheckFields(t, true);
    if (!StaffLinksPresent(kChromaticLevel, t)) return;

    const Staff staff = StaffFromClef(t.clefdropdown->value());
    const int j = t.dropdown->value();
    // Two generators, one per draw: the accidental first, the note second.
    const int a = t.random->NewSource()->Range(0, 2);
    const ChromaticLists& lists = ChromaticListsFor(staff, TrebleD::Level4);

    ClearForward(t);
    const int i = t.random->NewSource()->Range(0, kNoteCount);
    // a = 1 writes black keys as sharps, a = 0 as flats.
    const float c = (a == 1 ? lists.sharp : lists.flat)[static_cast<std::size_t>(i)];
    if (!IsAccidental(c)) ShowNatural(t, c);
    else if (a == 1) ShowSharp(t, c);
    else ShowFlat(t, c);

    // The index into the list is the written note; the log spells it sharp even under a flat sign.
    if (std::optional<int> note = Transpose(i, j).note()) ApplyForward(t, *note, LogNames::Sharp);
}

void RunSteeringDrill(const DrillTarget& t) {
    if (!LevelHolds(t, kSteeringLevel)) return;
    CheckFields(t, false);
    // The clef changes nothing here: the steering staff always writes F.
    if (!LinksPresent(kSteeringLevel, {{t.dropdown, "dropdown"}})) return;

    const int j = t.dropdown->value();
    ClearForward(t);
    constexpr int kWrittenF = 5;
    const std::optional<int> note = Transpose(kWrittenF, j).note();
    if (!note) return;

    SteeringSelection s = SelectSteering(*note, LogNames::Natural, t.tuningnumber);
    if (s.logLine) engine::Log::Info(*s.logLine);
    *t.forwardvalues = std::move(s.forwardvalues);
    *t.leftvalues = std::move(s.leftvalues);
    *t.rightvalues = std::move(s.rightvalues);
    const SteeringRow& row = SteeringRowFor(*note);
    SetNote(t.forwardnote, row.forward.note);
    SetNote(t.leftnote, row.left.note);
    SetNote(t.rightnote, row.right.note);
}

void RunCustomDrill(const DrillTarget& t) {
    if (!LevelHolds(t, kCustomLevel)) return;
    CheckFields(t, true);
    if (!StaffLinksPresent(kCustomLevel, t)) return;
    static constexpr const char* kToggleNames[kNoteCount] = {"C",      "CSHARP", "D",      "DSHARP", "E", "F",
                                                             "FSHARP", "G",      "GSHARP", "A",      "ASHARP", "B"};
    for (int n = 0; n < kNoteCount; ++n)
        if (!LinksPresent(kCustomLevel, {{t.noteToggles[static_cast<std::size_t>(n)], kToggleNames[n]}})) return;

    const Staff staff = StaffFromClef(t.clefdropdown->value());
    const int j = t.dropdown->value();
    const ChromaticLists& lists = ChromaticListsFor(staff);
    std::vector<float> sharpPool;
    std::vector<float> flatPool;
    for (std::size_t n = 0; n < kNoteCount; ++n) {
        if (!t.noteToggles[n]->isOn()) continue;
        sharpPool.push_back(lists.sharp[n]);
        flatPool.push_back(lists.flat[n]);
    }

    ClearForward(t);
    // No note enabled: nothing makes the kart go until the player enables one.
    if (sharpPool.empty()) return;

    // One generator for both draws: the note first, then the accidental.
    std::unique_ptr<engine::IRandom> rng = t.random->NewSource();
    const int i = rng->Range(0, static_cast<int>(sharpPool.size()));
    const int a = rng->Range(0, 2);

    // a = 0 writes a black key as a sharp, a = 1 as a flat; either way it is the same sounding note.
    const bool sharp = a == 0;
    const float c = (sharp ? sharpPool : flatPool)[static_cast<std::size_t>(i)];
    if (!IsAccidental(c)) ShowNatural(t, c);
    else if (sharp) ShowSharp(t, c);
    else ShowFlat(t, c);
    const std::optional<int> k = FindCode(sharp ? std::span<const float>(lists.sharp) : std::span<const float>(lists.flat), c);
    NK_ASSERT(k.has_value(), "a pool code missing from its chromatic list");

    if (std::optional<int> note = Transpose(*k, j).note()) ApplyForward(t, *note, LogNames::Sharp);
}

}  // namespace KartGame::KartSystems
