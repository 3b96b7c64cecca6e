#pragma once
// Components that move a kart back to a checkpoint. The track manager asks;
// the repositioner answers through OnRepositionComplete, with whether the
// kart should get its control back.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "game/kart/IMovable.h"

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
    void Reposition(Checkpoint& lastCheckpoint, KartSystems::IMovable& movable, bool isControlled) override;
};

}  // namespace KartGame::Track
