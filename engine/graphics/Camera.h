#pragma once
// Cameras as components: where the world is seen from and which rectangle of
// the screen it is drawn into. Pure data plus the matrices; the GL renderer
// draws every active camera, lowest `depth` first.
//
// The world is left-handed (+X right, +Y up, +Z forward): a camera looks along
// its object's +Z with +Y up.
#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/graphics/Color.h"
#include "engine/math/Math.h"

namespace engine {

class Camera : public Component {
public:
    enum class Projection { Perspective, Orthographic };
    enum class Clear { ColorAndDepth, DepthOnly, Nothing };

    Projection projection = Projection::Perspective;
    // Perspective: vertical field of view in degrees. Below ~20 the view
    // tunnels, above ~100 the edges stretch.
    float fieldOfView = 60;
    // Orthographic: half the visible height in world units. Everything whose
    // height differs from the camera's by more than this is out of view.
    float orthographicSize = 5;
    // World units along the view direction. A near plane too close to 0 wastes
    // depth precision (flicker on distant walls); far clips what lies beyond.
    float nearClip = 0.1f;
    float farClip = 500;
    // The part of the screen drawn into, as fractions of its width and height
    // from the bottom-left corner: (x, y, width, height).
    glm::vec4 viewport{0, 0, 1, 1};
    // Lower draws first; a camera drawn later paints over it inside its rectangle.
    int depth = 0;
    Clear clear = Clear::ColorAndDepth;
    Color backgroundColor{0.36f, 0.55f, 0.78f, 1};
    // Draws the objects whose layer bit is set.
    unsigned cullingMask = 0xffffffffu;

    bool Sees(const GameObject& object) const { return (cullingMask >> object.layer()) & 1u; }

    // The camera's scale never stretches the picture: only position and rotation count.
    glm::mat4 ViewMatrix() const {
        const glm::mat4 pose = glm::translate(glm::mat4(1.0f), transform().position()) * glm::mat4_cast(transform().rotation());
        return glm::inverse(pose);
    }
    // `aspect` is the width / height of this camera's rectangle in pixels.
    glm::mat4 ProjectionMatrix(float aspect) const {
        aspect = aspect > 0 ? aspect : 1;
        if (projection == Projection::Orthographic) {
            float h = orthographicSize, w = orthographicSize * aspect;
            return glm::orthoLH_NO(-w, w, -h, h, nearClip, farClip);
        }
        return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect, nearClip, farClip);
    }
    // The rectangle (x, y, width, height) in pixels, from the bottom-left corner.
    glm::ivec4 PixelRect(glm::ivec2 screen) const {
        glm::vec4 v = glm::clamp(viewport, glm::vec4(0), glm::vec4(1));
        int x = static_cast<int>(std::lround(v.x * static_cast<float>(screen.x)));
        int y = static_cast<int>(std::lround(v.y * static_cast<float>(screen.y)));
        int w = static_cast<int>(std::lround(std::min(v.z, 1 - v.x) * static_cast<float>(screen.x)));
        int h = static_cast<int>(std::lround(std::min(v.w, 1 - v.y) * static_cast<float>(screen.y)));
        return {x, y, std::max(w, 0), std::max(h, 0)};
    }
    // Where a world point lands: x, y as fractions of this camera's rectangle
    // (0..1 inside it), z the distance along the view direction. For tests and
    // for placing labels.
    glm::vec3 WorldToViewportPoint(glm::vec3 world, float aspect) const {
        glm::vec4 clip = ProjectionMatrix(aspect) * ViewMatrix() * glm::vec4(world, 1);
        const float along = (ViewMatrix() * glm::vec4(world, 1)).z;
        if (std::abs(clip.w) < 1e-12f) return {0.5f, 0.5f, along};
        return {clip.x / clip.w * 0.5f + 0.5f, clip.y / clip.w * 0.5f + 0.5f, along};
    }
};

// Follows a target from behind and above, smoothly: the chase camera.
// Runs in LateUpdate, after the target has moved for the frame.
class ChaseCamera : public Component {
public:
    Transform* target = nullptr;
    // Where the camera wants to be, in the target's local space (behind is -Z).
    glm::vec3 offset{0, 2.5f, -6};
    // The point looked at, in the target's local space.
    glm::vec3 lookOffset{0, 1, 0};
    // 1/s: how fast the camera closes the gap. At 5 it covers 63 % of the gap
    // in 0.2 s; too low lags behind turns, too high shakes with every bump.
    // The same sharpness gives the same path at any frame rate.
    float positionSharpness = 5;
    float rotationSharpness = 10;

    // Puts the camera at its wanted pose at once (after a reset or a teleport).
    void Snap() {
        if (!target) return;
        transform().SetPosition(target->TransformPoint(offset));
        transform().SetRotation(LookRotation(transform().position()));
    }

protected:
    void Start() override { Snap(); }
    void LateUpdate() override {
        if (!target) return;
        const float dt = time().deltaTime();
        const glm::vec3 wanted = target->TransformPoint(offset);
        const float kp = 1 - std::exp(-positionSharpness * dt);
        const glm::vec3 pos = glm::mix(transform().position(), wanted, kp);
        const float kr = 1 - std::exp(-rotationSharpness * dt);
        transform().SetPositionAndRotation(pos, glm::slerp(transform().rotation(), LookRotation(pos), kr));
    }

private:
    glm::quat LookRotation(glm::vec3 from) const {
        glm::vec3 dir = target->TransformPoint(lookOffset) - from;
        if (glm::dot(dir, dir) < 1e-10f) return transform().rotation();
        // The game's one look rotation: +Z onto dir, +Y as close to up as it goes.
        return math::LookRotation(dir, glm::vec3(0, 1, 0));
    }
};

}  // namespace engine
