// Decoded pictures: PNG decoding and encoding with libpng, for textures, particle textures, the
// pixel hit test (which reads the decoded picture when there is no GL context) and screen captures.
// Every PNG layout (grey, palette, RGB, with or without alpha, 1 to 16 bits, interlaced, tRNS) comes
// out as 8-bit RGBA with straight alpha; gamma chunks are ignored, as the game's art is drawn as is.
// Pure functions, no global state: safe on any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

// 8-bit RGBA, rows top to bottom, straight (not premultiplied) alpha unless a function says so.
struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;

    bool empty() const { return width <= 0 || height <= 0; }
    // Byte offset of pixel (x, y); the caller keeps x and y inside the picture.
    std::size_t offset(int x, int y) const {
        return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    }
};

// Pictures beyond these are refused before anything is inflated, so a small hostile file cannot make
// us allocate gigabytes (a decompression bomb).
constexpr int kMaxImageSide = 8192;
constexpr std::size_t kMaxImagePixels = std::size_t{4096} * 4096;

// Decodes a PNG held in memory. Corrupt or unsupported data gives nullopt and, when `error` is given,
// a one-line reason; callers log it with the name of the file.
std::optional<Image> decodePng(std::span<const std::uint8_t> bytes, std::string* error = nullptr);
std::optional<Image> decodePngFile(const std::string& path, std::string* error = nullptr);

// Width and height from a PNG's header, without decoding it: nullopt when the bytes do not start
// like a PNG or the size is beyond the limits above (decodePng refuses those too).
struct ImageSize {
    int width = 0, height = 0;
};
std::optional<ImageSize> pngSize(std::span<const std::uint8_t> bytes);
// The largest PNG file read (more than the largest picture allowed needs).
constexpr std::size_t kMaxPngFileBytes = std::size_t{256} << 20;

// How a PNG is written. Durable: libpng's adaptive filters and default compression, and the file
// flushed to disk before it replaces the old one (the game's photos). Quick: one cheap filter and
// the fastest compression, about ten times quicker for a larger file, and no flush to disk (the
// host's screenshots, written by the hundred in a headless day). The same pixels either way.
enum class PngWrite { Durable, Quick };

// Encodes to PNG (8-bit RGBA, non-interlaced). Fails only on an inconsistent Image.
std::optional<std::vector<std::uint8_t>> encodePng(const Image& image, std::string* error = nullptr,
                                                   PngWrite how = PngWrite::Durable);
// Writes a PNG through a temporary file in the same folder, renamed over `path` only once complete,
// so a failed or interrupted capture leaves the old file or none, never a broken one.
bool writePngFile(const std::string& path, const Image& image, std::string* error = nullptr,
                  PngWrite how = PngWrite::Durable);

// The same picture with colour multiplied by alpha (rounded), as premultiplied blending expects.
Image premultiplied(const Image& image);

}  // namespace engine
