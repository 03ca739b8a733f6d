// The texture a particle file carries as text (base64 of a gzip or zlib stream of a picture):
// any text gives a picture or a reason, and inflating never goes past its limit.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.hpp"
#include "engine/particles/EmbeddedTexture.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::optional<engine::Image> image = engine::decodeEmbeddedTexture(text, &error);
    if (!image && error.empty()) fuzzsupport::fail("a refused texture came without a reason");
    if (image && image->rgba.size() != static_cast<std::size_t>(image->width) * image->height * 4)
        fuzzsupport::fail("the pixels do not match the picture's size");
    // The same bytes as a compressed stream, with a small limit.
    constexpr std::size_t kLimit = 64 * 1024;
    std::optional<std::vector<std::uint8_t>> inflated = engine::inflateStream(std::span(data, size), kLimit);
    if (inflated && inflated->size() > kLimit) fuzzsupport::fail("inflating went past its limit");
    return 0;
}
