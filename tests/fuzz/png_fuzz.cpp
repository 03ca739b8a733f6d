// PNG decoding (textures, downloaded promotion pictures, the pixel hit test): any bytes give a
// picture or a reason, never a crash, and a decoded picture survives our own encoder unchanged.
// Each input is decoded twice: as it is, and with every chunk's CRC made right, since almost any
// change to a chunk breaks its CRC and libpng would stop there before reading what was changed.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "FuzzSupport.hpp"
#include "engine/render/Image.hpp"

namespace {

std::vector<std::uint8_t> withRightCrcs(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> png(data, data + size);
    for (std::size_t at = 8; at + 12 <= png.size();) {
        std::size_t length = (std::size_t{png[at]} << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3];
        if (length > png.size() - at - 12) break;
        uLong crc = crc32(0, png.data() + at + 4, static_cast<uInt>(length + 4));
        std::size_t c = at + 8 + length;
        for (int i = 0; i < 4; ++i) png[c + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
        at = c + 4;
    }
    return png;
}

void decodeAndCheck(std::span<const std::uint8_t> bytes) {
    std::string error;
    std::optional<engine::Image> image = engine::decodePng(bytes, &error);
    if (!image) {
        if (error.empty()) fuzzsupport::fail("a refused PNG came without a reason");
        return;
    }
    if (image->rgba.size() != static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height) * 4)
        fuzzsupport::fail("the pixels do not match the picture's size");
    if (image->rgba.size() <= 256 * 1024) {
        std::optional<std::vector<std::uint8_t>> again = engine::encodePng(*image);
        if (!again) fuzzsupport::fail("a decoded picture could not be encoded");
        std::optional<engine::Image> back = engine::decodePng(*again);
        if (!back || back->rgba != image->rgba) fuzzsupport::fail("encoding changed the picture");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    decodeAndCheck(std::span(data, size));
    decodeAndCheck(withRightCrcs(data, size));
    return 0;
}
