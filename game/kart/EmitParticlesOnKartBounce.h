#pragma once
// Plays the particle burst on its own object each time the kart bounces off
// another kart or an obstacle (the kart movement's OnKartCollision).
//
// At wake-up it also clamps the height of the capsule collider on the kart
// movement's object to 0..1 world units, which changes the kart's collision
// shape for the rest of the scene; a kart whose capsule is already within
// that range is left as it is.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/graphics/ParticleBurst.h"

namespace KartGame::KartSystems {
class KartMovement;
}

class EmitParticlesOnKartBounce : public engine::Component {
public:
    // The listener on OnKartCollision: one burst.
    void KartCollision_OnExecute();

    engine::ParticleBurst* particles() const { return p; }

protected:
    void Awake() override;

private:
    engine::ParticleBurst* p = nullptr;
    // Disconnects when this component goes; the kart may outlive it.
    engine::ScopedConnection m_Listener;
};
