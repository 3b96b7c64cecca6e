/*
 * Creates the recorder of note statistics, feeds it from the voice, staff, track manager and
 * racer, and builds the displays around it. The recorder comes first because the staff mark and
 * the results screen both keep a pointer to it; the progress page gets only the button that opens
 * it. The pointers are copied out of SampleSceneObjects at once, so the kart, race, staff, menu
 * and HUD must be built beforehand.
 */
#include "game/scenes/NoteStatsBuilder.h"

#include "game/scenes/ProgressPage.h"
#include "game/scenes/ReadableStaff.h"
#include "game/scenes/ResultsScreen.h"
#include "game/scenes/SampleScene.h"
#include "game/scenes/StaffMark.h"
#include "game/track/Racer.h"

namespace game {
namespace {

engine::WorldText& StaffText(engine::Scene& scene, const char* name, glm::vec3 at, float size, engine::Color colour) {
    engine::GameObject& o = scene.CreateObject(name);
    // The chase camera's culling mask leaves this layer out, so the text stays out of its view of
    // the road.
    o.SetLayer(kStaffLayer);
    o.transform().SetPosition(at);
    auto& text = o.AddComponent<engine::WorldText>();
    text.size = size;
    text.font = engine::WorldText::Font::Sans;
    text.color = colour;
    return text;
}

}  // namespace

BuiltNoteStats BuildNoteStats(engine::Scene& scene, const SampleSceneObjects& s) {
    auto& recorder = scene.CreateObject("Note Statistics").AddComponent<KartGame::Stats::NoteStatsRecorder>();
    recorder.voice = s.kart.voice;
    recorder.staff = ReadableStaff(s.staff, s.menu.transposition);
    recorder.track = s.race.trackManager;
    recorder.racer = s.kart.racer;

    auto& mark = scene.CreateObject("Staff Mark").AddComponent<StaffMark>();
    mark.recorder = &recorder;
    mark.voice = s.kart.voice;
    // Without a notehead both of the mark's pointers to it keep their defaults; the steering clefs
    // below are optional in the same way.
    if (s.staff.notehead) {
        mark.notehead = &s.staff.notehead->transform();
        mark.headPaint = s.staff.notehead->GetComponent<engine::MeshRenderer>();
    }
    // The label starts at the hidden height instead of on the staff, while the streak text gets
    // its final place at once.
    mark.label = &StaffText(scene, "Mark", {kStaffX, KartGame::KartSystems::kHiddenHeight, kStaffZ}, 0.34f,
                            StaffMark::kFoundColour);
    // Top right of the staff, above its last bar's end: clear of the notes and of the tuner below.
    mark.streak = &StaffText(scene, "Streak", {kStaffX + 1.55f, 4.1f, kStaffZ}, 0.2f, {0.25f, 0.25f, 0.3f, 1});
    if (s.staff.directiontrebleclef) mark.steeringTreble = &s.staff.directiontrebleclef->transform();
    if (s.staff.directionbassclef) mark.steeringBass = &s.staff.directionbassclef->transform();

    ResultsScreen& results = BuildResultsScreen(scene);
    results.track = s.race.trackManager;
    results.racer = s.kart.racer;
    results.recorder = &recorder;
    results.menu = s.menu.metaGame;
    results.level = s.menu.levelselector;
    results.raceCanvases = {s.hud.canvas};
    BuildProgressPage(scene, s.menu.openProgress);
    return {&recorder, &results};
}

}  // namespace game
