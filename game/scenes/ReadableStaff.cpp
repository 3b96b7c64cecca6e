/*
 * Gathers the built staff's objects into the form the staff's readers take.
 */
#include "game/scenes/ReadableStaff.h"

namespace game {
namespace {

// Passes a missing object on as a null transform instead of dereferencing it.
const engine::Transform* TransformOf(const engine::GameObject* object) {
    return object ? &object->transform() : nullptr;
}

}  // namespace

// Hands over the transforms' addresses, not positions, so the staff must outlive the result.
KartGame::KartSystems::StaffObjects ReadableStaff(const BuiltStaff& s, const engine::Dropdown* transposition) {
    KartGame::KartSystems::StaffObjects o;
    o.notehead = TransformOf(s.notehead);
    o.sharpsign = TransformOf(s.sharpsign);
    o.flatsign = TransformOf(s.flatsign);
    o.trebleclef = TransformOf(s.trebleclef);
    o.bassclef = TransformOf(s.bassclef);
    o.directiontrebleclef = TransformOf(s.directiontrebleclef);
    o.directionbassclef = TransformOf(s.directionbassclef);
    o.dropdown = transposition;
    return o;
}

}  // namespace game
