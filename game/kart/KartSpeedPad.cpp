#include "game/kart/KartSpeedPad.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/kart/KartMovement.h"

using KartGame::KartSystems::IKartModifier;
using KartGame::KartSystems::KartMovement;

void KartSpeedPad::OnTriggerEnter(engine::Collider& other) {
    engine::Rigidbody* body = other.attachedRigidbody();
    if (!body) return;
    auto* kart = body->GetComponent<KartMovement>();
    if (!kart) return;
    kart->StartRoutine(KartModifier(*kart, duration));
}

engine::Routine KartSpeedPad::KartModifier(KartMovement& kart, float lifetime) {
    // Only the address is kept across the wait: the pad may be gone when the
    // wait ends, and then OnDestroy has already taken its boost off the kart.
    IKartModifier* boost = &boostStats;
    kart.AddKartModifier(boost);
    co_await engine::WaitForSeconds{lifetime};
    kart.RemoveKartModifier(boost);
}

void KartSpeedPad::OnDestroy() {
    // A boost must not outlive the pad that owns it: a kart folding it after
    // the pad is gone would read freed memory.
    // Inactive karts too: they keep their lists and drive again when woken.
    for (auto& object : scene().objects())
        for (KartMovement* kart : object->GetComponents<KartMovement>()) kart->RemoveAllOccurrences(&boostStats);
}
