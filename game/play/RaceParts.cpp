#include "game/play/RaceParts.h"

#include "engine/core/GameObject.h"
#include "game/scenes/SampleScene.h"
#include "game/track/Racer.h"
#include "game/track/TrackManager.h"
#include "game/ui/MetaGameController.h"
#include "game/voice/KeyboardInput.h"

namespace game {

namespace {

const engine::Transform* TransformOf(const engine::GameObject* object) {
    return object ? &object->transform() : nullptr;
}

// The player's kart is the object that carries the voice; a scene without a
// voice component falls back to the first kart it has.
template <class T>
T* OnPlayerKart(const engine::Scene& scene, const KartGame::KartSystems::KeyboardInput* voice) {
    if (voice)
        if (T* found = voice->gameObject().GetComponent<T>()) return found;
    return scene.FindObjectImplementing<T>();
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
    if (const SampleSceneObjects* built = SampleSceneOf(scene)) return FromSampleScene(*built);
    RaceParts p;
    p.voice = scene.FindObjectImplementing<KartGame::KartSystems::KeyboardInput>();
    p.menu = scene.FindObjectImplementing<KartGame::UI::MetaGameController>();

    if (p.voice) {
        p.level = p.voice->levelselector;
        p.clef = p.voice->clefdropdown;
        p.transposition = p.voice->dropdown;
        p.tuning = p.voice->tuning;
        const auto toggles = p.voice->noteToggles();
        for (std::size_t i = 0; i < p.notes.size() && i < toggles.size(); ++i) p.notes[i] = toggles[i];
        p.staff.notehead = TransformOf(p.voice->notehead);
        p.staff.sharpsign = TransformOf(p.voice->sharpsign);
        p.staff.flatsign = TransformOf(p.voice->flatsign);
        p.staff.directiontrebleclef = TransformOf(p.voice->trebledirections);
        p.staff.directionbassclef = TransformOf(p.voice->bassdirections);
        p.staff.dropdown = p.voice->dropdown;
    }
    if (p.menu) {
        if (!p.level) p.level = p.menu->isitlevelfour;
        if (!p.clef) p.clef = p.menu->clefdropdown;
        p.staff.trebleclef = TransformOf(p.menu->trebleclef);
        p.staff.bassclef = TransformOf(p.menu->bassclef);
        if (!p.staff.directiontrebleclef) p.staff.directiontrebleclef = TransformOf(p.menu->directiontrebleclef);
        if (!p.staff.directionbassclef) p.staff.directionbassclef = TransformOf(p.menu->directionbassclef);
    }

    p.track = scene.FindObjectImplementing<KartGame::Track::TrackManager>();
    if (p.track) p.laps = p.track->lapsdropdown;

    p.kart = OnPlayerKart<KartGame::KartSystems::IKartInfo>(scene, p.voice);
    p.racer = OnPlayerKart<KartGame::Track::IRacer>(scene, p.voice);
    if (p.voice) p.kartTransform = &p.voice->transform();
    else if (auto* component = dynamic_cast<const engine::Component*>(p.kart)) p.kartTransform = &component->transform();
    return p;
}

}  // namespace game
