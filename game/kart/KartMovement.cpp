#include "game/kart/KartMovement.h"

#include <algorithm>

#include "engine/core/Time.h"

namespace KartGame::KartSystems {

KartMovement::KartMovement() { m_CurrentModifiers.reserve(k_ModifierCapacity); }

void KartMovement::AddKartModifier(IKartModifier* kartModifier) {
    if (kartModifier) m_CurrentModifiers.push_back(kartModifier);
}

void KartMovement::RemoveKartModifier(IKartModifier* kartModifier) {
    auto it = std::find(m_CurrentModifiers.begin(), m_CurrentModifiers.end(), kartModifier);
    if (it != m_CurrentModifiers.end()) m_CurrentModifiers.erase(it);
}

void KartMovement::RemoveAllOccurrences(const IKartModifier* kartModifier) {
    std::erase(m_CurrentModifiers, kartModifier);
}

void KartMovement::Start() {
    AddKartModifier(kart);
    AddKartModifier(driver);
}

void KartMovement::FixedUpdate() {
    // A paused game does not drive: the stats stay as they were.
    if (time().timeScale() == 0.0f) return;
    KartStats::GetModifiedStats(m_CurrentModifiers, defaultStats, m_ModifiedStats);
}

}  // namespace KartGame::KartSystems
