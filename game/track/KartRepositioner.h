#pragma once
// Components that move a kart back to a checkpoint. The track manager asks;
// the repositioner answers through OnRepositionComplete, with whether the
// kart should get its control back.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "game/kart/IMovable.h"
#include "game/kart/KartBuilder.h"

namespace KartGame::Track {

class Checkpoint;

class KartRepositioner : public engine::Component {
public:
    engine::Event<KartSystems::IMovable*, bool> OnRepositionComplete;

    virtual void Reposition(Checkpoint& lastCheckpoint, KartSystems::IMovable& movable, bool isControlled) = 0;

protected:
    void RepositionComplete(KartSystems::IMovable& movable, bool doEnableControl) {
        OnRepositionComplete.Invoke(&movable, doEnableControl);
    }
};

// Puts the kart on the checkpoint's reset pose in its next fixed step, and
// reports completion at once.
class InstantKartRepositioner : public KartRepositioner {
public:
    // Height of the kart's centre above the reset point along the reset
    // pose's up, world units: the kart's capsule radius plus the contact
    // offset, so the kart rests on the road instead of half inside it. The
    // builder's kart by default.
    float restHeight = KartSystems::KartSettings{}.RestHeight();

    void Reposition(Checkpoint& lastCheckpoint, KartSystems::IMovable& movable, bool isControlled) override;
};

}  // namespace KartGame::Track
