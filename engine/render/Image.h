#pragma once
// A picture read back from the screen, and PNG output for screenshots.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"
#include "engine/graphics/Color.h"

namespace engine::render {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // 4 bytes a pixel, top row first

    struct Pixel {
        std::uint8_t r, g, b, a;
        bool operator==(const Pixel&) const = default;
    };
    // x from the left, y from the top. The caller keeps inside the picture.
    Pixel At(int x, int y) const;
};

// The 0..255 value a colour channel of 0..1 is written as.
std::uint8_t ToByte(float channel);

// Writes `image` as a PNG file; fails with the path in the message. A write
// that fails part way (a full disk) leaves the earlier file as it was.
Status WritePng(const std::string& path, const Image& image);

// Writes `bytes` to `path` by way of a file beside it (WriteFileAtomically):
// only a regular file is replaced; a pipe, folder or device is refused.
Status WriteWholeFile(const std::string& path, std::string_view bytes);

}  // namespace engine::render
