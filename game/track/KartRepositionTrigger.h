#pragma once
// Turns a press of "Reset" into a request to put the player's kart back on
// the track at its last checkpoint.
#include "engine/core/Component.h"
#include "game/kart/IMovable.h"
#include "game/util/RequireInterface.h"

namespace KartGame::Track {

class TrackManager;

class KartRepositionTrigger : public engine::Component {
public:
    InterfaceLink<KartSystems::IMovable> movable;
    TrackManager* trackManager = nullptr;

protected:
    void Awake() override;
    void Update() override;

private:
    KartSystems::IMovable* m_Movable = nullptr;
};

}  // namespace KartGame::Track
