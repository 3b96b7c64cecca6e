#include "game/scenes/StaffBuilder.h"

#include <string>
#include <vector>

#include "engine/graphics/WorldText.h"
#include "engine/math/Math.h"
#include "engine/physics/Layers.h"

namespace game {
namespace {

using engine::Color;
using engine::GameObject;
using KartGame::KartSystems::ChromaticListsFor;
using KartGame::KartSystems::kBassStaffShownHeight;
using KartGame::KartSystems::kHiddenHeight;
using KartGame::KartSystems::kTrebleStaffShownHeight;
using KartGame::KartSystems::kTunerPanelShownHeight;
using KartGame::KartSystems::NoteHeight;
using KartGame::KartSystems::Staff;

constexpr Color kPaper{0.97f, 0.96f, 0.91f, 1};
constexpr Color kInk{0.06f, 0.06f, 0.07f, 1};
constexpr Color kLineInk{0.18f, 0.18f, 0.2f, 1};

// World x of the staff's parts, from the staff's centre.
constexpr float kLineHalfLength = 2.4f;
constexpr float kClefX = -1.55f;
constexpr float kNoteX = 0.7f;
constexpr float kSignX = 0.22f;
// Thick enough that every line covers at least two whole pixels of the card
// at 720p: thinner, the rasteriser drew some lines one pixel and others two.
constexpr float kLineThickness = 0.03f;
// The tuner's bar and signs sit this far below the panel's height (which the
// menu's layout table sets), so that middle C's notehead and its ledger line
// stay clear of the marker.
constexpr float kTunerDrop = -0.32f;

// Objects of the staff, all on its layer.
GameObject& Make(engine::Scene& scene, std::string name, GameObject* parent = nullptr) {
    GameObject& o = scene.CreateObject(std::move(name), parent);
    o.SetLayer(kStaffLayer);
    return o;
}

engine::MeshRenderer& Paint(GameObject& o, engine::MeshDesc mesh, Color color) {
    auto& r = o.AddComponent<engine::MeshRenderer>();
    r.mesh = std::move(mesh);
    r.material.SetColor("_Color", color);
    return r;
}

engine::WorldText& Glyph(GameObject& o, const char* text, float size, engine::WorldText::Font font = engine::WorldText::Font::Serif) {
    auto& t = o.AddComponent<engine::WorldText>();
    t.text = text;
    t.size = size;
    t.font = font;
    t.color = kInk;
    return t;
}

// How much smaller than the treble staff a staff is in world units, and so
// how far the staff camera zooms in on it.
float ZoomOf(Staff staff) { return FitStaff(staff).step / FitStaff(Staff::Treble).step; }

// A staff object at its shown height with its five lines and clef as children.
GameObject& StaffObject(engine::Scene& scene, const std::string& name, Staff staff, float shownHeight, bool shown) {
    GameObject& root = Make(scene, name);
    root.transform().SetPosition({kStaffX, shownHeight, kStaffZ});
    const StaffGeometry g = FitStaff(staff);
    const float ratio = ZoomOf(staff);
    for (int line = 0; line < 5; ++line) {
        GameObject& l = Make(scene, "Line " + std::to_string(line + 1), &root);
        l.transform().SetLocalPosition({0, g.HeightOf(static_cast<float>(2 * line)) - shownHeight, 0.02f});
        // In world units the bass staff is smaller; the camera zooms in on it
        // (StaffCameraFit), so its lines are shorter and thinner here to be drawn alike.
        Paint(l, engine::MeshDesc::Box({2 * kLineHalfLength * ratio, kLineThickness * ratio, 0.01f}), kLineInk);
    }
    GameObject& clef = Make(scene, staff == Staff::Treble ? "Treble clef" : "Bass clef", &root);
    if (staff == Staff::Treble) {
        // The G clef's curl wraps the G line; its ink runs from below the staff to above it.
        clef.transform().SetLocalPosition({kClefX * ratio, g.HeightOf(4.3f) - shownHeight, 0});
        Glyph(clef, engine::glyphs::kTrebleClef, g.step * 9.5f);
    } else {
        // The F clef's dots sit either side of the F line, the fourth.
        clef.transform().SetLocalPosition({kClefX * ratio, g.HeightOf(5.2f) - shownHeight, 0});
        Glyph(clef, engine::glyphs::kBassClef, g.step * 8);
    }
    if (!shown) {
        glm::vec3 p = root.transform().position();
        root.transform().SetPosition({p.x, kHiddenHeight, p.z});
    }
    return root;
}

// A fixed note of the steering staff, with a word over the staff saying what it does
// (under it would meet the tuner panel, which the player may keep on this level).
void SteeringNote(engine::Scene& scene, GameObject& staffRoot, Staff staff, float shownHeight, float code, float x,
                  const char* word) {
    const StaffGeometry g = FitStaff(staff);
    const float height = NoteHeight(code);
    x *= ZoomOf(staff);
    GameObject& head = Make(scene, std::string("Note ") + word, &staffRoot);
    head.transform().SetLocalPosition({x, height - shownHeight, 0});
    head.transform().SetLocalRotation(engine::math::AngleAxis(20, {0, 0, 1}));
    const float h = g.step * 1.9f;
    head.transform().SetLocalScale({h * 1.35f, h, h * 0.2f});
    Paint(head, engine::MeshDesc::Sphere(1), kInk);
    if (KartGame::KartSystems::IsAccidental(code)) {
        GameObject& flat = Make(scene, "Flat", &staffRoot);
        flat.transform().SetLocalPosition({x - (kNoteX - kSignX), height - shownHeight + g.step * 1.2f, 0});
        Glyph(flat, engine::glyphs::kFlat, g.step * 5.5f);
    }
    GameObject& label = Make(scene, std::string("Label ") + word, &staffRoot);
    label.transform().SetLocalPosition({x, g.HeightOf(10.3f) - shownHeight, 0});
    Glyph(label, word, 0.24f * ZoomOf(staff), engine::WorldText::Font::Sans);
}

// The steering staff: forward F, left G (two semitones up), right E flat (two down).
GameObject& SteeringStaff(engine::Scene& scene, const std::string& name, Staff staff, float shownHeight) {
    GameObject& root = StaffObject(scene, name, staff, shownHeight, true);
    const auto& flat = ChromaticListsFor(staff).flat;
    SteeringNote(scene, root, staff, shownHeight, flat[3], -0.15f, "right");
    SteeringNote(scene, root, staff, shownHeight, flat[5], 0.8f, "go");
    SteeringNote(scene, root, staff, shownHeight, flat[7], 1.75f, "left");
    glm::vec3 p = root.transform().position();
    root.transform().SetPosition({p.x, kHiddenHeight, p.z});
    return root;
}

// The accidental signs: the object the drills move, with the glyph as a child
// placed so that the sign's working part sits on the note's height.
GameObject& Sign(engine::Scene& scene, const char* name, const char* glyph, float inkLift, float size) {
    GameObject& sign = Make(scene, name);
    sign.transform().SetPosition({kStaffX + kSignX, kHiddenHeight, kStaffZ});
    GameObject& ink = Make(scene, "Glyph", &sign);
    ink.transform().SetLocalPosition({0, inkLift, 0});
    Glyph(ink, glyph, size);
    return sign;
}

void BuildTuner(engine::Scene& scene, BuiltStaff& out) {
    GameObject& panel = Make(scene, "tuningpanel");
    panel.transform().SetPosition({kStaffX, kTunerPanelShownHeight, kStaffZ});
    // The grades' marker positions run from 1.22 (very flat) to -0.71 (very
    // sharp). Turned half round, flat lies left and sharp right, as on a tuner.
    GameObject& scale = Make(scene, "Tuner scale", &panel);
    scale.transform().SetLocalPosition({0.25f, kTunerDrop, 0});
    scale.transform().SetLocalRotation(engine::math::Yaw(180));
    GameObject& bar = Make(scene, "Bar", &scale);
    bar.transform().SetLocalPosition({0.25f, 0, 0.03f});
    Paint(bar, engine::MeshDesc::Box({2.3f, 0.05f, 0.01f}), kLineInk);
    struct Band {
        float x;
        Color color;
    };
    const Band bands[] = {{1.22f, {0.9f, 0.25f, 0.2f, 1}}, {0.83f, {0.95f, 0.82f, 0.2f, 1}}, {0.25f, {0.3f, 0.8f, 0.35f, 1}},
                          {-0.31f, {0.95f, 0.82f, 0.2f, 1}}, {-0.71f, {0.9f, 0.25f, 0.2f, 1}}};
    for (const Band& b : bands) {
        GameObject& tick = Make(scene, "Band", &scale);
        tick.transform().SetLocalPosition({b.x, 0, 0.02f});
        Paint(tick, engine::MeshDesc::Box({0.3f, 0.12f, 0.01f}), b.color);
    }
    GameObject& marker = Make(scene, "cylinderindicator", &scale);
    marker.transform().SetLocalPosition({0.25f, 0, 0});
    out.rend = &Paint(marker, engine::MeshDesc::Cylinder(0.09f, 0.32f), {0.55f, 0.55f, 0.58f, 1});
    out.cylinderindicator = &marker;
    for (auto [glyph, x] : {std::pair{engine::glyphs::kFlat, -1.35f}, std::pair{engine::glyphs::kSharp, 1.35f}}) {
        GameObject& label = Make(scene, "Tuner label", &panel);
        label.transform().SetLocalPosition({x, kTunerDrop, 0});
        Glyph(label, glyph, 0.34f);
    }
    out.tuningpanel = &panel;
}

// The drills' bass staff is smaller than the treble one in world units (its
// step is 0.133 against 0.175): while a bass staff is in view the camera
// zooms in by that ratio, with the staff's middle line where the treble's
// is, so both read at one size on the card.
class StaffCameraFit : public engine::Component {
public:
    engine::Camera* camera = nullptr;
    std::vector<const engine::Transform*> bassStaves;
    engine::Transform* tuner = nullptr;

protected:
    void LateUpdate() override {
        if (!camera) return;
        bool bass = false;
        for (const engine::Transform* t : bassStaves) bass = bass || (t && t->position().y < kHiddenHeight);
        const StaffGeometry treble = FitStaff(Staff::Treble), shown = FitStaff(bass ? Staff::Bass : Staff::Treble);
        const float ratio = ZoomOf(bass ? Staff::Bass : Staff::Treble);
        const float fromMiddle = kStaffCameraY - treble.HeightOf(4);
        camera->orthographicSize = kStaffCameraHalfHeight * ratio;
        // The tuner shrinks with the view, so that it too is drawn one size
        // (its height is the layout table's; its scale is free).
        if (tuner) tuner->SetLocalScale(glm::vec3(ratio));
        glm::vec3 p = camera->transform().position();
        camera->transform().SetPosition({p.x, shown.HeightOf(4) + fromMiddle * ratio, p.z});
    }
};

}  // namespace

BuiltStaff BuildStaff(engine::Scene& scene) {
    engine::Layers::SetName(kStaffLayer, "Staff");
    BuiltStaff out;
    out.trebleclef = &StaffObject(scene, "trebleclef", Staff::Treble, kTrebleStaffShownHeight, true);
    out.bassclef = &StaffObject(scene, "bassclef", Staff::Bass, kBassStaffShownHeight, false);
    out.directiontrebleclef = &SteeringStaff(scene, "directiontrebleclef", Staff::Treble, kTrebleStaffShownHeight);
    out.directionbassclef = &SteeringStaff(scene, "directionbassclef", Staff::Bass, kBassStaffShownHeight);

    const StaffGeometry treble = FitStaff(Staff::Treble);
    GameObject& head = Make(scene, "notehead");
    head.transform().SetPosition({kStaffX + kNoteX, kHiddenHeight, kStaffZ});
    head.transform().SetRotation(engine::math::AngleAxis(20, {0, 0, 1}));
    auto& headPaint = Paint(head, engine::MeshDesc::Sphere(1), kInk);
    out.notehead = &head;
    // The sharp's ink is centred on its note; the flat's bowl is, its stem rises above.
    out.sharpsign = &Sign(scene, "sharpsign", engine::glyphs::kSharp, 0, treble.step * 5);
    out.flatsign = &Sign(scene, "flatsign", engine::glyphs::kFlat, treble.step * 1.2f, treble.step * 5.5f);
    out.naturalsign = &Sign(scene, "naturalsign", engine::glyphs::kNatural, 0, treble.step * 5);

    auto& view = head.AddComponent<StaffNoteView>();
    view.staves = {{&out.trebleclef->transform(), kTrebleStaffShownHeight, treble},
                   {&out.bassclef->transform(), kBassStaffShownHeight, FitStaff(Staff::Bass)}};
    view.noteParts = {&headPaint, out.sharpsign->transform().children()[0]->gameObject().GetComponent<engine::WorldText>(),
                      out.flatsign->transform().children()[0]->gameObject().GetComponent<engine::WorldText>()};
    view.signs = {&out.sharpsign->transform(), &out.flatsign->transform(), &out.naturalsign->transform()};
    view.signStep = treble.step;
    for (int i = 0; i < 3; ++i) {
        GameObject& ledger = Make(scene, "Ledger line " + std::to_string(i));
        ledger.transform().SetPosition({kStaffX + kNoteX, kHiddenHeight, kStaffZ + 0.02f});
        Paint(ledger, engine::MeshDesc::Box({treble.step * 1.9f * 1.35f * 1.6f, kLineThickness, 0.01f}), kLineInk);
        view.ledgerLines.push_back(&ledger.transform());
    }
    out.noteView = &view;

    BuildTuner(scene, out);

    GameObject& cam = Make(scene, "Staff camera");
    // Looking along +Z at the staff: from above the top line down past the
    // tuner, with room under its bar for the read-out (kStaffViewport's
    // height matches, so a world unit is as many pixels across as up).
    cam.transform().SetPosition({kStaffX, kStaffCameraY, kStaffZ - 10});
    auto& camera = cam.AddComponent<engine::Camera>();
    camera.projection = engine::Camera::Projection::Orthographic;
    camera.orthographicSize = kStaffCameraHalfHeight;
    camera.nearClip = 1;
    camera.farClip = 20;
    camera.viewport = kStaffViewport;
    camera.depth = 10;
    camera.backgroundColor = kPaper;
    camera.cullingMask = 1u << kStaffLayer;
    out.camera = &camera;
    auto& fit = cam.AddComponent<StaffCameraFit>();
    fit.camera = &camera;
    fit.bassStaves = {&out.bassclef->transform(), &out.directionbassclef->transform()};
    fit.tuner = &out.tuningpanel->transform();
    return out;
}

}  // namespace game
