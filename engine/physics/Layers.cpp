/*
 * Keeps one process-wide table of layer names, in which an empty string marks an unnamed layer,
 * and builds masks by looking names up in it.
 */
#include "engine/physics/Layers.h"

#include <array>

namespace engine {
namespace {
std::array<std::string, kLayerCount>& Names() {
    static std::array<std::string, kLayerCount> names = [] {
        std::array<std::string, kLayerCount> n;
        n[0] = "Default";
        return n;
    }();
    return names;
}
}  // namespace

int Layers::NameToLayer(std::string_view name) {
    // Without this an empty name would match the first unnamed layer.
    if (name.empty()) return -1;
    auto& names = Names();
    for (int i = 0; i < kLayerCount; ++i)
        if (names[i] == name) return i;
    return -1;
}

std::string_view Layers::LayerToName(int layer) {
    if (layer < 0 || layer >= kLayerCount) return {};
    // The view points into the table, so renaming that layer or resetting the names invalidates
    // it.
    return Names()[layer];
}

bool Layers::SetName(int layer, std::string name) {
    if (layer <= 0 || layer >= kLayerCount || name.empty()) return false;
    int existing = NameToLayer(name);
    // Giving a layer the name it already has succeeds.
    if (existing >= 0 && existing != layer) return false;
    Names()[layer] = std::move(name);
    return true;
}

void Layers::ResetNames() {
    auto& names = Names();
    for (int i = 1; i < kLayerCount; ++i) names[i].clear();
}

LayerMask LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    LayerMask mask;
    // An unknown name gives -1, which Layer turns into an empty mask.
    for (auto name : names) mask = mask | Layer(Layers::NameToLayer(name));
    return mask;
}

}  // namespace engine
