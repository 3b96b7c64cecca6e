#pragma once
// Layer masks: bit n (1 << n) stands for layer n, 0-31.
#include <cstdint>

#include "engine/core/GameObject.h"

namespace LayerMaskExtensions {

// True when the mask's bit for the object's layer is set.
inline bool ContainsLayerOf(std::uint32_t mask, const engine::GameObject& object) {
    const int layer = object.layer();
    if (layer < 0 || layer > 31) return false;  // GameObject keeps layers in range; stay safe regardless
    return (mask & (std::uint32_t{1} << layer)) != 0;
}

}  // namespace LayerMaskExtensions
