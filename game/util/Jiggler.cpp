#include "game/util/Jiggler.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace {

// Euler angles in degrees, applied z first, then x, then y (the engine's convention).
glm::quat FromEulerDegrees(const glm::vec3& degrees) {
    const glm::vec3 r = glm::radians(degrees);
    return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
           glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

// Kept within one turn: a phase that grew for hours would lose the float
// precision a smooth sine needs (at 10 rad/s, steps of 0.03 rad after ten hours).
float Advance(float phase, float step) {
    constexpr float kTurn = 6.28318530717958647692f;
    return std::fmod(phase + step, kTurn);
}

}  // namespace

void Jiggler::Start() {
    basePosition = transform().localPosition();
    baseRotation = transform().localRotation();
    baseScale = transform().localScale();
}

void Jiggler::Update() {
    const float dt = time().deltaTime();
    positionTime = Advance(positionTime, dt * positionFrequency);
    rotationTime = Advance(rotationTime, dt * rotationFrequency);
    scaleTime = Advance(scaleTime, dt * scaleFrequency);
    if (jigPosition) transform().SetLocalPosition(basePosition + positionJigAmount * std::sin(positionTime) * power);
    if (jigRotation)
        transform().SetLocalRotation(baseRotation * FromEulerDegrees(rotationJigAmount * std::sin(rotationTime) * power));
    if (jigScale) transform().SetLocalScale(baseScale + scaleJigAmount * std::sin(scaleTime) * power);
}
