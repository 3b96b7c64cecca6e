#pragma once
// What the renderer draws for an object: a generated mesh and a material.
// Pure data: game code and headless tests set it, the GL renderer reads it.
#include <glm/glm.hpp>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/graphics/Color.h"

namespace engine {

// Triangles given one by one (a road built from a track file), object-local.
// Three indices per triangle; indices outside the list and degenerate
// triangles are dropped. Each face is lit flat by its own normal (the side
// cross(b - a, c - a) points to; both sides are drawn).
struct TriangleMesh {
    std::vector<glm::vec3> vertices;
    std::vector<std::uint32_t> indices;
};

// A mesh generated from a few numbers, in the object's local space.
struct MeshDesc {
    enum class Kind { Box, Cylinder, Sphere, Plane, Ribbon, Triangles };
    Kind kind = Kind::Box;
    // Box: full extents. Cylinder: (diameter, height, diameter), axis +Y.
    // Sphere: (diameter, diameter, diameter). Plane: (width, 0, depth), facing +Y.
    glm::vec3 size{1.0f};
    // Ribbon: a band extruded along a closed polyline in the XZ plane,
    // `width` across and `height` up (a road with height 0, a wall with width 0).
    std::vector<glm::vec3> path;
    float width = 1;
    float height = 0;
    // Triangles: shared and never edited in place, so that the renderer tells
    // a new mesh by its address alone (a big road is not compared every frame).
    std::shared_ptr<const TriangleMesh> triangles;

    static MeshDesc Box(glm::vec3 size) { return {Kind::Box, size, {}, 1, 0, nullptr}; }
    static MeshDesc Cylinder(float diameter, float height) { return {Kind::Cylinder, {diameter, height, diameter}, {}, 1, 0, nullptr}; }
    static MeshDesc Sphere(float diameter) { return {Kind::Sphere, glm::vec3(diameter), {}, 1, 0, nullptr}; }
    static MeshDesc Plane(float width, float depth) { return {Kind::Plane, {width, 0, depth}, {}, 1, 0, nullptr}; }
    static MeshDesc Ribbon(std::vector<glm::vec3> path, float width, float height) {
        return {Kind::Ribbon, glm::vec3(1.0f), std::move(path), width, height, nullptr};
    }
    static MeshDesc Triangles(std::shared_ptr<const TriangleMesh> mesh) {
        return {Kind::Triangles, glm::vec3(1.0f), {}, 1, 0, std::move(mesh)};
    }
};

// Named colour properties, as shaders name them; "_Color" is the main colour.
class Material {
public:
    Material() { m_Colors["_Color"] = Color::White(); }
    explicit Material(Color main) { m_Colors["_Color"] = main; }

    void SetColor(const std::string& property, Color c) {
        m_Colors[property] = c;
        ++m_Version;
    }
    // White for a property never set.
    Color GetColor(const std::string& property) const {
        auto it = m_Colors.find(property);
        return it == m_Colors.end() ? Color::White() : it->second;
    }
    Color color() const { return GetColor("_Color"); }
    // Bumped on every change, so a renderer can tell when to re-upload.
    unsigned version() const { return m_Version; }

private:
    std::map<std::string, Color> m_Colors;
    unsigned m_Version = 0;
};

class MeshRenderer : public Component {
public:
    // The renderer notices a changed mesh by itself: edit it freely.
    MeshDesc mesh;
    Material material;
};

}  // namespace engine
