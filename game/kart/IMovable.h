#pragma once
// A kart that the race can hold, release and put somewhere else.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "game/kart/IControllable.h"

namespace KartGame::Track {
class IRacer;
}

namespace KartGame::KartSystems {

class IKartInfo;

class IMovable : public IControllable {
public:
    // Stops the kart and moves it by the given deltas in the next fixed step
    // that runs (a later call before that step replaces the earlier one).
    // Callers pass deltas measured from IKartInfo::Position and Rotation.
    virtual void ForceMove(const glm::vec3& positionDelta, const glm::quat& rotationDelta) = 0;
    // The racer on the kart's own object; null when it has none.
    virtual Track::IRacer* GetRacer() = 0;
    virtual IKartInfo& GetKartInfo() = 0;
};

}  // namespace KartGame::KartSystems
