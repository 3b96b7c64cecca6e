#include "engine/render/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Assert.h"
#include "engine/platform/SafeFile.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace engine::render {

Image::Pixel Image::At(int x, int y) const {
    NK_ASSERT(x >= 0 && y >= 0 && x < width && y < height, "pixel outside the image");
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

std::uint8_t ToByte(float channel) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

Status WritePng(const std::string& path, const Image& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4)
        return Error{"cannot write an empty picture to " + path};
    // Encoded in memory first, then written with every write and the close
    // checked: stb's own file writer ignores both, and a full disk would leave
    // a torn picture reported as written.
    std::string png;
    auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
    };
    if (!stbi_write_png_to_func(append, &png, image.width, image.height, 4, image.rgba.data(), image.width * 4))
        return Error{"could not encode the picture for " + path};
    return WriteWholeFile(path, png);
}

Status WriteWholeFile(const std::string& path, std::string_view bytes) {
    // Beside and renamed: a failed write (a full disk) leaves the earlier
    // picture, never a torn one, and a pipe or device named by mistake is refused.
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    if (auto written = WriteFileAtomically(path, std::span(data, bytes.size())); !written)
        return Error{"could not write the picture: " + written.error()};
    return Ok{};
}

}  // namespace engine::render
