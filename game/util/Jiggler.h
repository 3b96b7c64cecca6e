#pragma once
// Makes its object wobble about the pose it had at start: position, rotation
// and scale each swing along a sine of their own phase. With the defaults only
// the scale wobbles: x and z swing against y by up to 0.01, about 1.6 times a
// second (10 rad/s).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"

class Jiggler : public engine::Component {
public:
    // Overall strength: every amplitude is multiplied by it. 0 holds the object still.
    float power = 0.1f;
    bool jigPosition = true;
    bool jigRotation = true;
    bool jigScale = true;
    // Amplitude per axis: world units, degrees (Euler angles), scale factor.
    glm::vec3 positionJigAmount{0.0f};
    glm::vec3 rotationJigAmount{0.0f};
    glm::vec3 scaleJigAmount{0.1f, -0.1f, 0.1f};
    // Phase speed in radians per second of game time.
    float positionFrequency = 10;
    float rotationFrequency = 10;
    float scaleFrequency = 10;
    // Current phases in radians.
    float positionTime = 0;
    float rotationTime = 0;
    float scaleTime = 0;
    // The object's own (local) pose at start.
    glm::vec3 basePosition{0.0f};
    glm::quat baseRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 baseScale{1.0f};

protected:
    void Start() override;
    void Update() override;
};
