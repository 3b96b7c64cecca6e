#include "engine/render/Image.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "engine/core/Assert.h"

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
    int length = 0;
    unsigned char* png = stbi_write_png_to_mem(image.rgba.data(), image.width * 4, image.width, image.height, 4, &length);
    if (!png) return Error{"could not encode the picture for " + path};
    // Every write and the close are checked: a full disk must not leave a
    // torn file behind that looks written.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        const int why = errno;
        STBIW_FREE(png);
        return Error{"could not write " + path + ": " + std::strerror(why)};
    }
    // Only a torn regular file is removed afterwards, never a device or whatever else the path names.
    struct stat info {};
    const bool regular = ::fstat(::fileno(file), &info) == 0 && S_ISREG(info.st_mode);
    const bool written = std::fwrite(png, 1, static_cast<std::size_t>(length), file) == static_cast<std::size_t>(length) &&
                         std::fflush(file) == 0;
    int why = errno;
    STBIW_FREE(png);
    const bool closed = std::fclose(file) == 0;
    if (written && !closed) why = errno;
    if (!written || !closed) {
        if (regular) std::remove(path.c_str());
        return Error{"could not write " + path + ": " + std::strerror(why)};
    }
    return Ok{};
}

}  // namespace engine::render
