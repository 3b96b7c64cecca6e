/*
 * Gathers the pointers a run without a person needs from the record the scene's builders left. The
 * parts are owned elsewhere, so they must not be used after the scene is gone.
 */
#include "game/play/RaceParts.h"

#include "engine/core/GameObject.h"
#include "game/scenes/ReadableStaff.h"
#include "game/scenes/SampleScene.h"
#include "game/track/Racer.h"

namespace game {

namespace {

// What the builders of "SampleScene" made, as they linked it.
RaceParts FromSampleScene(const SampleSceneObjects& o) {
    RaceParts p;
    p.voice = o.kart.voice;
    p.menu = o.menu.metaGame;
    p.level = o.menu.levelselector;
    p.clef = o.menu.clefdropdown;
    p.transposition = o.menu.transposition;
    p.laps = o.menu.lapsdropdown;
    p.tuning = o.menu.tuning;
    p.notes = o.menu.notes;
    p.noteInput = o.menu.noteInput.noteinputselector;
    p.octave = o.menu.noteInput.octaveselector;
    p.staff = ReadableStaff(o.staff, o.menu.transposition);
    // The kart object is checked first because its transform is reached through it; the other
    // pointers are copied as they are, null included.
    p.kartTransform = o.kart.built.object ? &o.kart.built.object->transform() : nullptr;
    p.kart = o.kart.built.movement;
    p.racer = o.kart.racer;
    p.track = o.race.trackManager;
    return p;
}

}  // namespace

RaceParts FindRaceParts(const engine::Scene& scene) {
    // A null record means another kind of scene, and the result then has every pointer at its null
    // default.
    const SampleSceneObjects* built = SampleSceneOf(scene);
    return built ? FromSampleScene(*built) : RaceParts{};
}

}  // namespace game
