/*
 * Hands the track's waypoints and the staff's objects to the voice component by plain assignment,
 * so both must be built first and a second call overwrites the links.
 */
#include "game/scenes/SceneLinks.h"

#include "game/voice/KeyboardInput.h"

namespace game {

namespace {
// Null in gives null out, so an absent part leaves an empty entry.
const engine::Transform* TransformOf(const engine::GameObject* object) { return object ? &object->transform() : nullptr; }
}  // namespace

void LinkVoiceToScene(KartGame::KartSystems::KeyboardInput& voice, const BuiltTrack& track, const BuiltStaff& staff) {
    voice.waypoints = track.waypoints;
    voice.minDist = track.waypointMinDist;
    voice.notehead = staff.notehead;
    voice.sharpsign = staff.sharpsign;
    voice.flatsign = staff.flatsign;
    voice.naturalsign = staff.naturalsign;
    voice.trebledirections = staff.directiontrebleclef;
    voice.bassdirections = staff.directionbassclef;
    voice.cylinderindicator = staff.cylinderindicator;
    voice.rend = staff.rend;
    // Filled by position, so the order matters: notehead, sharp, flat, the four staves, then a
    // null.
    voice.staffview = {TransformOf(staff.notehead), TransformOf(staff.sharpsign), TransformOf(staff.flatsign),
                       TransformOf(staff.trebleclef), TransformOf(staff.bassclef),
                       TransformOf(staff.directiontrebleclef), TransformOf(staff.directionbassclef), nullptr};
}

}  // namespace game
