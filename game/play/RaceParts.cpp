#include "game/play/RaceParts.h"

#include "engine/core/GameObject.h"
#include "game/scenes/SampleScene.h"
#include "game/track/Racer.h"

namespace game {

namespace {

const engine::Transform* TransformOf(const engine::GameObject* object) {
    return object ? &object->transform() : nullptr;
}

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
    p.staff.notehead = TransformOf(o.staff.notehead);
    p.staff.sharpsign = TransformOf(o.staff.sharpsign);
    p.staff.flatsign = TransformOf(o.staff.flatsign);
    p.staff.trebleclef = TransformOf(o.staff.trebleclef);
    p.staff.bassclef = TransformOf(o.staff.bassclef);
    p.staff.directiontrebleclef = TransformOf(o.staff.directiontrebleclef);
    p.staff.directionbassclef = TransformOf(o.staff.directionbassclef);
    p.staff.dropdown = o.menu.transposition;
    p.kartTransform = o.kart.built.object ? &o.kart.built.object->transform() : nullptr;
    p.kart = o.kart.built.movement;
    p.racer = o.kart.racer;
    p.track = o.race.trackManager;
    return p;
}

}  // namespace

RaceParts FindRaceParts(const engine::Scene& scene) {
    const SampleSceneObjects* built = SampleSceneOf(scene);
    return built ? FromSampleScene(*built) : RaceParts{};
}

}  // namespace game
