/*
 * Gives physics tests an empty scene with a collision world and builds colliders in it from plain
 * numbers. SetUp must have run before any helper, since they all work through the scene and world
 * pointers it fills. The shape helpers share Object for placing and return the collider, so a test
 * can go on to change it or add components to its object.
 */
#pragma once
// A scene with a collision world and helpers that place real shapes in it.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "engine/physics/Physics.h"
#include "tests/support/SceneFixture.h"

namespace physics_test {

using namespace engine;

// Positive angles are right-handed: Yaw(90) turns +Z to +X, and Pitch(90) turns +Y to +Z.
inline glm::quat Yaw(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0)); }
inline glm::quat Pitch(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(1, 0, 0)); }

class PhysicsFixture : public testing_support::SceneFixture {
protected:
    // Set once in SetUp. A test that loads another scene must ask scene() again, as these are not
    // refreshed.
    Scene* s = nullptr;
    PhysicsWorld* world = nullptr;

    void SetUp() override {
        Load([](Scene&) {});
        s = &scene();
        world = &s->GetOrCreateSystem<PhysicsWorld>();
    }

    GameObject& Object(const std::string& name, glm::vec3 position, glm::quat rotation = glm::quat(1, 0, 0, 0),
                       int layer = 0) {
        GameObject& o = s->CreateObject(name);
        o.transform().SetPosition(position);
        o.transform().SetRotation(rotation);
        o.SetLayer(layer);
        return o;
    }
    BoxCollider& Box(const std::string& name, glm::vec3 position, glm::vec3 size,
                     glm::quat rotation = glm::quat(1, 0, 0, 0), int layer = 0) {
        auto& box = Object(name, position, rotation, layer).AddComponent<BoxCollider>();
        box.size = size;
        return box;
    }
    SphereCollider& Sphere(const std::string& name, glm::vec3 position, float radius) {
        auto& sphere = Object(name, position).AddComponent<SphereCollider>();
        sphere.radius = radius;
        return sphere;
    }
    // The direction is an axis index, 0 for X and 2 for Z. The height includes both caps: height 3
    // reaches 1.5 from the centre.
    CapsuleCollider& Capsule(const std::string& name, glm::vec3 position, float radius, float height, int direction,
                             glm::quat rotation = glm::quat(1, 0, 0, 0)) {
        auto& capsule = Object(name, position, rotation).AddComponent<CapsuleCollider>();
        capsule.radius = radius;
        capsule.height = height;
        capsule.direction = direction;
        return capsule;
    }
    // A square of side 2 x half in the object's XZ plane, as a grid of
    // cells x cells quads (two triangles each): a floor, or a wall when rotated.
    MeshCollider& Plane(const std::string& name, glm::vec3 position, float half, int cells = 1,
                        glm::quat rotation = glm::quat(1, 0, 0, 0)) {
        auto& mesh = Object(name, position, rotation).AddComponent<MeshCollider>();
        std::vector<glm::vec3> v;
        std::vector<std::uint32_t> idx;
        // There is one more vertex than cells along each side, and cells must be at least 1
        // because it divides. With half 10 and 4 cells, x runs -10, -5, 0, 5, 10.
        for (int z = 0; z <= cells; ++z)
            for (int x = 0; x <= cells; ++x)
                v.push_back({-half + 2 * half * x / cells, 0.0f, -half + 2 * half * z / cells});
        auto at = [&](int x, int z) { return static_cast<std::uint32_t>(z * (cells + 1) + x); };
        // Both triangles share the diagonal from (x, z) to (x + 1, z + 1) and are wound so that
        // their normals point to +Y before rotation.
        for (int z = 0; z < cells; ++z)
            for (int x = 0; x < cells; ++x) idx.insert(idx.end(), {at(x, z), at(x, z + 1), at(x + 1, z + 1),
                                                                      at(x, z), at(x + 1, z + 1), at(x + 1, z)});
        mesh.SetMesh(std::move(v), std::move(idx));
        return mesh;
    }

    int RayAll(glm::vec3 origin, glm::vec3 dir, std::span<RaycastHit> hits, float maxDistance = 100,
               LayerMask mask = LayerMask::Everything(),
               QueryTriggerInteraction q = QueryTriggerInteraction::Ignore) {
        return world->RaycastAll({origin, dir}, hits, maxDistance, mask, q);
    }
};

// The tolerance bounds the length of the difference, not each component.
MATCHER_P2(Near3, expected, tolerance, "") {
    return glm::length(arg - expected) <= tolerance;
}

}  // namespace physics_test
