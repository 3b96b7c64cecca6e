/*
 * Builds the game's scene in one pass and keeps pointers to its parts for later callers. The
 * loader puts a record on the scene, runs the build and stores the returned struct there; the
 * lookup functions hand out a pointer into that record. The builders run in order of need, many
 * taking what earlier ones returned, and links that cross between finished parts are set near the
 * end. A track that fails to load is logged and replaced by plain ground with the error text, so
 * the rest of the build still runs.
 */
#include "game/scenes/SampleScene.h"

#include "engine/core/Core.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/WorldText.h"
#include "engine/physics/Physics.h"
#include "game/scenes/NoteInputHud.h"
#include "game/scenes/ResultsScreen.h"
#include "game/scenes/SceneLinks.h"
#include "game/scenes/TrackCatalogue.h"
#include "game/track/DirectorTrigger.h"
#include "game/track/Racer.h"
#include "game/track/TrackManager.h"
#include "game/ui/MetaGameController.h"
#include "game/ui/PushStartup.h"
#include "game/ui/SixteenToNineScript.h"
#include "game/voice/KeyboardInput.h"

namespace game {
namespace {

// Keeps what the scene made for as long as the scene lives.
class SampleSceneRecord : public engine::SceneSystem {
public:
    explicit SampleSceneRecord(engine::Scene&) {}
    // Holds default values until the build returns, because the record is created before the
    // building starts.
    SampleSceneObjects objects;
};

// The staff's corner lies under the menu's columns and the results' times;
// while either is up the staff is not drawn, so they read cleanly. Only its
// camera goes: the staff objects keep their places (the layout and the drills
// own those).
class StaffHiddenUnderMenu : public engine::Component {
public:
    const KartGame::UI::MetaGameController* menu = nullptr;
    const ResultsScreen* results = nullptr;
    engine::Camera* staffCamera = nullptr;

protected:
    void LateUpdate() override {
        if (!staffCamera) return;
        // A link that is still null counts as not covering. The test is made afresh on each call,
        // so the camera comes back on by itself once both screens are down.
        const bool covered = (menu && menu->menuShown()) || (results && results->shown());
        staffCamera->SetEnabled(!covered);
    }
};

// What the scene shows when the track file cannot be read: the error, on the ground.
BuiltTrack BuildNoTrack(engine::Scene& scene, const std::string& error) {
    BuiltTrack track;
    auto& ground = scene.CreateObject("Ground");
    // Something to stand on, so the kart rests rather than falls.
    ground.AddComponent<engine::MeshCollider>().SetMesh({{-100, 0, -100}, {-100, 0, 100}, {100, 0, 100}, {100, 0, -100}},
                                                        {0, 1, 2, 0, 2, 3});
    // Drawn 200 by 200, the same span as the collider's corners at -100 and 100.
    auto& g = ground.AddComponent<engine::MeshRenderer>();
    g.mesh = engine::MeshDesc::Plane(200, 200);
    g.material.SetColor("_Color", {0.35f, 0.6f, 0.3f, 1});
    auto& note = scene.CreateObject("Track error");
    note.transform().SetPosition({0, 2, 12});
    auto& text = note.AddComponent<engine::WorldText>();
    text.text = error;
    text.font = engine::WorldText::Font::Sans;
    text.size = 0.4f;
    return track;  // no checkpoints: the race never gives the kart control
}

BuiltTrack BuildTrackFromFile(engine::Scene& scene) {
    auto data = LoadTrackFile(ChosenTrackPath(scene.engine()));
    // A load error is carried over into the line's result, so the one test below catches both an
    // unreadable file and a centre line that could not be made. `data` is dereferenced only when
    // it loaded, since `line` can't hold a value otherwise.
    auto line = data ? BuildCentreLine(*data) : engine::Result<CentreLine>(engine::Error{data.error()});
    if (line) return BuildTrack(scene, *data, *line);
    engine::Log::Error("track: " + line.error());
    return BuildNoTrack(scene, line.error());
}

// The scene's links between the parts, in one place.
void LinkScene(SampleSceneObjects& s) {
    // The voice, track manager and ghost race pointers are followed without a check, so their
    // builders must have run before this.
    KartGame::KartSystems::KeyboardInput& voice = *s.kart.voice;
    LinkVoiceToScene(voice, s.track, s.staff);
    LinkVoiceControls(s.menu, voice);
    voice.tunerreadout = s.hud.tunerreadout;
    voice.microphonestatus = s.hud.microphonestatus;
    s.race.trackManager->lapsdropdown = s.menu.lapsdropdown;
    s.ghost.race->enabled = s.menu.ghostenabled;
}

void AddAppServices(engine::Scene& scene) {
    auto& services = scene.CreateObject("App Services");
    services.AddComponent<PushStartup>();
    services.AddComponent<SixteenToNineScript>();
}

void LoadSampleScene(engine::Scene& scene) {
    auto& record = scene.GetOrCreateSystem<SampleSceneRecord>();
    record.objects = BuildSampleScene(scene);
}

}  // namespace

SampleSceneObjects BuildSampleScene(engine::Scene& scene) {
    SampleSceneObjects s;
    s.track = BuildTrackFromFile(scene);
    s.staff = BuildStaff(scene);
    s.kart = BuildPlayerKart(scene, s.track);
    s.race = BuildRace(scene, s.track, s.kart);
    s.hud = BuildRaceHud(scene, s.staff, *s.race.trackManager, *s.kart.racer);
    s.dashboard = BuildRaceDashboard(scene, *s.hud.canvas, *s.race.trackManager, *s.kart.racer, *s.kart.built.movement);
    s.countdown = BuildCountdown(scene, *s.race.trackManager);
    s.ghost = BuildGhost(scene, s.kart, *s.race.trackManager, *s.hud.canvas);
    s.pianoStrip = &BuildNoteInputHud(scene, s.hud.canvas->gameObject(), *s.kart.voice);

    MenuLinks links;
    links.trebleclef = s.staff.trebleclef;
    links.bassclef = s.staff.bassclef;
    links.directiontrebleclef = s.staff.directiontrebleclef;
    links.directionbassclef = s.staff.directionbassclef;
    links.tuningpanel = s.staff.tuningpanel;
    links.gamePlayCanvas = {s.hud.canvas, s.countdown.canvas};
    KartGame::Timeline::DirectorTrigger* countdown = s.countdown.trigger;
    // Captures a copy of the trigger's pointer rather than a reference to `s`, which is a local of
    // this function.
    links.startCountdown = [countdown] { countdown->TriggerDirector(); };
    s.menu = BuildMenu(scene, links);
    s.highscores = BuildHighscoreBoard(scene, s.menu.highscoreTitle, s.menu.highscoreFields);
    AddAppServices(scene);
    auto& hider = scene.CreateObject("Staff Under Menu").AddComponent<StaffHiddenUnderMenu>();
    hider.menu = s.menu.metaGame;
    hider.staffCamera = s.staff.camera;

    LinkScene(s);
    // Takes the whole struct, so it comes after the other parts are built and linked; only then is
    // there a results screen to give the hider.
    s.noteStats = BuildNoteStats(scene, s);
    hider.results = s.noteStats.results;
    return s;
}

const SampleSceneObjects* SampleSceneOf(const engine::Scene& scene) {
    // Only the loader makes a record, so a scene built by calling BuildSampleScene directly gives
    // null here.
    const auto* record = scene.FindSystem<SampleSceneRecord>();
    return record ? &record->objects : nullptr;
}

const SampleSceneObjects* SampleSceneOf(const engine::Engine& engine) {
    const engine::Scene* scene = engine.activeScene();
    return scene ? SampleSceneOf(*scene) : nullptr;
}

void RegisterScenes(engine::Engine& engine) { engine.RegisterScene(kSampleScene, LoadSampleScene); }

}  // namespace game
