#pragma once
// What one ground probe found under the kart.
#include <glm/vec3.hpp>

namespace KartGame::KartSystems {

struct GroundInfo {
    bool isCapsuleTouching = false;  // a ray hit within radius + contact offset: the capsule rests on the ground
    bool isGrounded = false;         // a hit within touching + 0.025, and the kart is not leaving the ground steeply
    bool isCloseToGround = false;    // some ray hit ground within the probe length
    glm::vec3 normal{0.0f};          // the ground normal; not of unit length with 3 or 4 hits
};

}  // namespace KartGame::KartSystems
