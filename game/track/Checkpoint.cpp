/*
 * Finds a checkpoint's reset pose at start and passes on racers that enter its volume. The pose
 * comes from one downward ray; trigger entries are filtered by layer and by the presence of an
 * IRacer before the event fires.
 */
#include "game/track/Checkpoint.h"

#include <array>

#include "engine/core/Core.h"
#include "engine/math/Math.h"
#include "game/track/IRacer.h"

namespace KartGame::Track {

void Checkpoint::Start() {
    auto* box = GetComponent<engine::BoxCollider>();
    // The box's own height, unscaled, as set on the volume.
    const float h = box ? box->size.y : 0.0f;
    const glm::vec3 up{0.0f, 1.0f, 0.0f};
    // The ray spans the box height centred on the position: with h = 4 and y = 1 it searches from
    // y = 3 down to y = -1.
    engine::Ray ray{transform().position() + up * (h / 2), -up};
    std::array<engine::RaycastHit, 16> hits;
    auto& world = scene().GetOrCreateSystem<engine::PhysicsWorld>();
    const int count = world.RaycastAll(ray, hits, h, groundLayers, engine::QueryTriggerInteraction::Ignore);
    if (count == 0) {
        engine::Log::Error("This checkpoint is not above ground and has no set reset position.");
        return;
    }
    const engine::RaycastHit* nearest = &hits[0];
    for (int i = 1; i < count; ++i)
        if (hits[i].distance < nearest->distance) nearest = &hits[i];
    m_ResetPosition = nearest->point;
    // Keeps the checkpoint's heading but takes the ground normal as up, so the pose follows a
    // slope.
    m_ResetRotation = engine::math::LookRotation(transform().forward(), nearest->normal);
    m_HasResetPose = true;
}

void Checkpoint::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& object = other.gameObject();
    if (!kartLayers.Contains(object.layer())) return;
    auto* racer = object.GetComponent<IRacer>();
    if (!racer) return;
    OnKartHitCheckpoint.Invoke(racer, this);
}

}  // namespace KartGame::Track
