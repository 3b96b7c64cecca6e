#pragma once
// Where the five lines of a staff lie, derived from the heights the drills
// write notes at, and the component that draws a note's ledger lines.
//
// The drills' heights are not quite evenly spaced (treble C..B: 2.14, 2.32,
// 2.47, 2.65, 2.8, 3.01, 3.2), so the lines are fitted to them by least
// squares: every natural then lies within a fifth of a step of its line or
// space, where a reader sees it.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/graphics/MeshRenderer.h"
#include "game/GameRules.h"
#include "game/voice/StaffData.h"

namespace game {

// A staff's geometry in world heights while it is shown.
struct StaffGeometry {
    float bottomLine = 0;  // world height of the lowest of the five lines
    float step = 0;        // world units from a line to the space above it
    // Steps above the bottom line: 0 the bottom line, 1 the first space, 8 the top line.
    float StepOf(float height) const { return (height - bottomLine) / step; }
    float HeightOf(float steps) const { return bottomLine + steps * step; }
};

// Fitted to the seven naturals of the staff's chromatic lists. The treble's
// bottom line is E (two steps above its C); the bass's is G, a step below its A.
StaffGeometry FitStaff(KartGame::KartSystems::Staff staff);

// On the notehead's object: each late frame it finds the ordinary staff in
// view, puts ledger lines under or over the notehead where it stands outside
// the five lines, sizes the notehead to that staff, and hides the note and
// its signs while no ordinary staff is in view (the steering level's staves
// show notes of their own). It never moves the notehead or the signs: the
// drills do.
class StaffNoteView : public engine::Component {
public:
    struct StaffLink {
        engine::Transform* staff = nullptr;  // the staff object the menu moves
        float shownHeight = 0;               // its height while shown; `geometry` holds there
        StaffGeometry geometry;
    };
    std::vector<StaffLink> staves;
    // Drawn or hidden with the note; their objects stay where the drills put them.
    std::vector<engine::Component*> noteParts;
    // The accidental signs, drawn for a staff whose step is `signStep`: they
    // are scaled to the staff in view (the bass staff's steps are smaller).
    std::vector<engine::Transform*> signs;
    float signStep = 0;
    // The ledger lines, enough for the lowest and the highest note; spare ones
    // wait at the hidden height.
    std::vector<engine::Transform*> ledgerLines;
    // Notehead size in staff steps: height across, width across.
    float headSteps = 1.9f;
    float headAspect = 1.35f;

    // The staff in view now, or null.
    const StaffLink* ShownStaff() const;
    // Ledger-line heights for a notehead at `height` on a staff: every second
    // step from just outside the lines out to the note.
    static std::vector<float> LedgerHeights(const StaffGeometry& g, float height);

protected:
    void LateUpdate() override;
};

}  // namespace game
