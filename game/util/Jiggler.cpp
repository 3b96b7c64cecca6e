#include "game/util/Jiggler.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"

namespace {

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
        transform().SetLocalRotation(baseRotation * engine::math::FromEuler(rotationJigAmount * std::sin(rotationTime) * power));
    if (jigScale) transform().SetLocalScale(baseScale + scaleJigAmount * std::sin(scaleTime) * power);
}
