#pragma once
// The component that moves a kart.
//
// TO BE COMPLETED: this is only the modifier side of the kart movement -- the
// modifier list, AddKartModifier / RemoveKartModifier and the fold at the
// start of each fixed step. Driving, the ground probe, hops, drifts,
// collisions and the rigid-body moves are added by the kart movement work.
#include <span>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "game/kart/KartModifiers.h"
#include "game/kart/KartStats.h"

namespace KartGame::KartSystems {

class KartMovement : public engine::Component {
public:
    // Scene links, not owned: stat modification for the type of kart and for
    // the driver, folded first, in this order.
    IKartModifier* kart = nullptr;
    IKartModifier* driver = nullptr;
    // The kart's stats before modifiers.
    KartStats defaultStats;

    // Raised in the fixed step (see the kart movement work); listeners are
    // attached in code by the presentation, or by the scene.
    engine::Event<> OnBecomeAirborne;
    engine::Event<> OnBecomeGrounded;
    engine::Event<> OnHop;
    engine::Event<> OnDriftStarted;
    engine::Event<> OnDriftStopped;
    engine::Event<> OnKartCollision;

    KartMovement();

    // Appends a shared, non-owning reference; the same modifier may be in the
    // list several times and then counts as often. Null is ignored.
    void AddKartModifier(IKartModifier* kartModifier);
    // Removes the first occurrence; a modifier that is not in the list changes nothing.
    void RemoveKartModifier(IKartModifier* kartModifier);
    // Removes every occurrence (for a modifier whose owner goes away).
    void RemoveAllOccurrences(const IKartModifier* kartModifier);

    // This step's effective stats.
    const KartStats& CurrentStats() const { return m_ModifiedStats; }
    std::span<IKartModifier* const> currentModifiers() const { return m_CurrentModifiers; }

protected:
    void Start() override;
    void FixedUpdate() override;

private:
    static constexpr std::size_t k_ModifierCapacity = 16;
    std::vector<IKartModifier*> m_CurrentModifiers;
    KartStats m_ModifiedStats;
};

}  // namespace KartGame::KartSystems
