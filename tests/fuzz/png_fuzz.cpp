// PNG decoding (textures, downloaded promotion pictures, the pixel hit test): any bytes give a
// picture or a reason, never a crash, and a decoded picture survives our own encoder unchanged.
#include <cstddef>
#include <cstdint>
#include <span>

#include "FuzzSupport.hpp"
#include "engine/render/Image.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    std::optional<engine::Image> image = engine::decodePng(std::span(data, size), &error);
    if (!image) {
        if (error.empty()) fuzzsupport::fail("a refused PNG came without a reason");
        return 0;
    }
    if (image->rgba.size() != static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height) * 4)
        fuzzsupport::fail("the pixels do not match the picture's size");
    if (image->rgba.size() <= 256 * 1024) {
        std::optional<std::vector<std::uint8_t>> again = engine::encodePng(*image);
        if (!again) fuzzsupport::fail("a decoded picture could not be encoded");
        std::optional<engine::Image> back = engine::decodePng(*again);
        if (!back || back->rgba != image->rgba) fuzzsupport::fail("encoding changed the picture");
    }
    return 0;
}
