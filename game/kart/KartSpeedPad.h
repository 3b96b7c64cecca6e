#pragma once
// A speed pad: a trigger volume that boosts every kart entering it for
// `duration` seconds of game time.
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/physics/Colliders.h"
#include "game/kart/KartModifiers.h"

namespace KartGame::KartSystems {
class KartMovement;
}

class KartSpeedPad : public engine::Component, public engine::ITriggerListener {
public:
    // The boost, one object per pad, shared by every kart that uses the pad.
    KartGame::KartSystems::MultiplicativeKartModifier boostStats;
    // Seconds one boost lasts; the editor offers 0 to 5. Each entry starts a
    // boost of its own, so two entries within `duration` apply it twice.
    float duration = 1.0f;

    // A collider entered the pad: a kart's rigid body gets a boost; anything else is ignored.
    void OnTriggerEnter(engine::Collider& other) override;

    // The boost as a routine, not started: adds boostStats to the kart at
    // once, waits `lifetime` seconds of game time (standing still while the
    // game is paused), removes one occurrence. Run it on the kart, so that it
    // ends with the kart.
    engine::Routine KartModifier(KartGame::KartSystems::KartMovement& kart, float lifetime);

protected:
    void OnDestroy() override;
};
