/*
 * Finds the particle burst on its own object and the kart movement on it or above it, then plays
 * the burst whenever that movement reports a collision.
 */
#include "game/kart/EmitParticlesOnKartBounce.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Colliders.h"
#include "game/kart/KartMovement.h"

void EmitParticlesOnKartBounce::Awake() {
    p = GetComponent<engine::ParticleBurst>();
    // Only a warning: the capsule clamp and the listener below are still set up, and a bounce then
    // plays nothing.
    if (!p)
        engine::Log::Warning("EmitParticlesOnKartBounce on \"" + gameObject().name() +
                             "\": no ParticleBurst on the object; bounces show nothing");

    auto* movement = GetComponentInParent<KartGame::KartSystems::KartMovement>();
    if (!movement) {
        engine::Log::Warning("EmitParticlesOnKartBounce on \"" + gameObject().name() +
                             "\": no KartMovement on the object or above it");
        return;
    }
    if (auto* capsule = movement->GetComponent<engine::CapsuleCollider>())
        capsule->height = std::clamp(capsule->height, 0.0f, 1.0f);
    m_Listener = movement->OnKartCollision.AddListener([this] { KartCollision_OnExecute(); });
}

void EmitParticlesOnKartBounce::KartCollision_OnExecute() {
    if (p) p->Play();
}
