#pragma once
// Named layers and layer masks. A scene object's layer (0-31) decides which
// queries see its colliders: a query takes a mask and looks only at colliders
// whose object's layer bit is set in it.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

constexpr int kLayerCount = 32;

// The project's table of layer names. Layer 0 is "Default" and cannot be
// renamed; the other 31 are unnamed until the game names them at start-up.
class Layers {
public:
    // -1 when no layer has that name.
    static int NameToLayer(std::string_view name);
    // "" for an unnamed layer or one outside 0-31.
    static std::string_view LayerToName(int layer);
    // Returns false (and changes nothing) for layer 0, a layer outside 1-31,
    // an empty name or a name another layer already has.
    static bool SetName(int layer, std::string name);
    // Forgets every name but "Default" (for tests).
    static void ResetNames();
};

struct LayerMask {
    std::uint32_t value = 0;

    constexpr LayerMask() = default;
    constexpr explicit LayerMask(std::uint32_t bits) : value(bits) {}

    // A layer outside 0-31 is in no mask.
    constexpr bool Contains(int layer) const {
        return layer >= 0 && layer < kLayerCount && (value >> layer) & 1u;
    }
    static constexpr LayerMask Layer(int layer) {
        return layer >= 0 && layer < kLayerCount ? LayerMask(1u << layer) : LayerMask();
    }
    static constexpr LayerMask Everything() { return LayerMask(0xFFFFFFFFu); }
    static constexpr LayerMask Nothing() { return LayerMask(); }
    // The mask of the named layers; unknown names add nothing.
    static LayerMask GetMask(std::initializer_list<std::string_view> names);

    constexpr LayerMask operator|(LayerMask other) const { return LayerMask(value | other.value); }
    constexpr bool operator==(const LayerMask&) const = default;
};

}  // namespace engine
