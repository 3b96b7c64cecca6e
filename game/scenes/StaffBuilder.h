#pragma once
// The musical staff and the tuner panel: scene objects placed by world
// height, as the drills and the menu's staff layout move them, drawn by an
// orthographic camera of their own into the top-left corner of the screen.
//
// Heights: the drills put a note at the height of its staff code (treble C
// 2.14 .. B 3.2, bass A 2.45 .. G 3.25); the menu shows a staff by moving it
// to its layout height (treble 1.16, bass 1, tuner panel 1.8) and hides it
// at 10 (11 for the tuner panel), above the camera's view.
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/MeshRenderer.h"
#include "game/scenes/StaffLines.h"

namespace game {

// The layer the staff lives on: only the staff camera draws it.
inline constexpr int kStaffLayer = 31;
// Where the staff's objects stand, far from the track (world x and z).
inline constexpr float kStaffX = 0;
inline constexpr float kStaffZ = -3000;
// The screen rectangle of the staff camera, fractions from the bottom left.
inline constexpr glm::vec4 kStaffViewport{0.012f, 0.555f, 0.3f, 0.43f};
// The staff camera's view: centre height and half its height, world units
// (from 4.48 above the top line down to 0.72, under the tuner's read-out).
inline constexpr float kStaffCameraY = 2.6f;
inline constexpr float kStaffCameraHalfHeight = 1.88f;
// World height the tuner's read-out is centred on, inside the card under the bar.
inline constexpr float kTunerReadoutY = 1.05f;

// What the voice component, the drills and the menu's layout table link to.
struct BuiltStaff {
    engine::GameObject* trebleclef = nullptr;           // treble staff of the ordinary levels
    engine::GameObject* bassclef = nullptr;             // bass staff of the ordinary levels
    engine::GameObject* directiontrebleclef = nullptr;  // treble staff of the steering level
    engine::GameObject* directionbassclef = nullptr;    // bass staff of the steering level
    engine::GameObject* tuningpanel = nullptr;
    engine::GameObject* cylinderindicator = nullptr;  // the tuner's marker; its local x shows the grade
    engine::MeshRenderer* rend = nullptr;             // the marker's renderer; its "_Color" shows the grade
    engine::GameObject* notehead = nullptr;
    engine::GameObject* sharpsign = nullptr;
    engine::GameObject* flatsign = nullptr;
    engine::GameObject* naturalsign = nullptr;  // linked, never moved by the drills; kept hidden
    StaffNoteView* noteView = nullptr;
    engine::Camera* camera = nullptr;
};

// Builds the staff with the treble staff and the tuner panel shown, the
// other staves hidden, and the notehead and both signs hidden until the
// first drill tick writes a note.
BuiltStaff BuildStaff(engine::Scene& scene);

}  // namespace game
