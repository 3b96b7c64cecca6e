/*
 * Polls the reset button each frame and hands the movable resolved at wake-up to the track
 * manager, which picks the checkpoint and has the kart moved.
 */
#include "game/track/KartRepositionTrigger.h"

#include "engine/core/Core.h"
#include "engine/input/Input.h"
#include "game/track/TrackManager.h"

namespace KartGame::Track {

void KartRepositionTrigger::Awake() {
    m_Movable = movable.Resolve();
    // An empty link is not reported here, only one to the wrong kind of component.
    if (movable.target() && !m_Movable)
        engine::Log::Warning("KartRepositionTrigger: movable is linked to a component that does not implement IMovable");
    if (!trackManager) engine::Log::Warning("KartRepositionTrigger: trackManager is not set; Reset does nothing");
}

void KartRepositionTrigger::Update() {
    if (!trackManager) return;
    if (engine::InputOf(*this).GetButtonDown(engine::InputButton::Reset)) trackManager->ReplaceMovable(m_Movable);
}

}  // namespace KartGame::Track
