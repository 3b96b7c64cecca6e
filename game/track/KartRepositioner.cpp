/*
 * Turns a checkpoint's reset pose into a relative move for the kart, then reports completion even
 * if there was no pose to go to.
 */
#include "game/track/KartRepositioner.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Core.h"
#include "game/kart/IKartInfo.h"
#include "game/track/Checkpoint.h"

namespace KartGame::Track {

void InstantKartRepositioner::Reposition(Checkpoint& lastCheckpoint, KartSystems::IMovable& movable,
                                         bool isControlled) {
    if (lastCheckpoint.hasResetPose()) {
        const KartSystems::IKartInfo& info = movable.GetKartInfo();
        const glm::vec3 up = lastCheckpoint.ResetRotation() * glm::vec3(0.0f, 1.0f, 0.0f);
        // Both arguments are differences from the current pose: (reset * inverse(current)) *
        // current gives the reset rotation.
        movable.ForceMove(lastCheckpoint.ResetPosition() + up * restHeight - info.Position(),
                          lastCheckpoint.ResetRotation() * glm::inverse(info.Rotation()));
    } else {
        // Its reset pose would be the world's origin: the kart stays where it is.
        engine::Log::Warning("Checkpoint " + lastCheckpoint.gameObject().name() +
                             " has no reset position; the kart is not moved");
    }
    // Needed on both paths: the track manager switched control off before asking and restores it
    // from this event.
    RepositionComplete(movable, isControlled);
}

}  // namespace KartGame::Track
