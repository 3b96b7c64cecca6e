/*
 * A plain aggregate built with braces, opaque black by default, whose conversion to a glm vector
 * keeps the r, g, b, a order.
 */
#pragma once
// A colour with linear components 0..1, alpha last.
#include <glm/glm.hpp>

namespace engine {

struct Color {
    float r = 0, g = 0, b = 0, a = 1;

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Green() { return {0, 1, 0, 1}; }
    static constexpr Color Blue() { return {0, 0, 1, 1}; }

    glm::vec4 vec4() const { return {r, g, b, a}; }
    // Compares components exactly, with no tolerance, so nearly equal colours count as different.
    bool operator==(const Color&) const = default;
};

}  // namespace engine
