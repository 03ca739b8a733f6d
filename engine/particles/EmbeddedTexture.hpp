// The texture a particle file carries inside itself: base64 text of a gzip (or zlib) stream of an
// image file, as Particle-Designer-style tools write it, and the plain soft dot used when a file has
// no usable texture. Pure functions: safe on any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Image.hpp"

namespace engine {

// Inflated texture files larger than this are refused (a 1024×1024 PNG is far below it).
constexpr std::size_t kMaxEmbeddedTextureBytes = std::size_t{16} << 20;

// Standard base64 (RFC 4648); whitespace and line breaks are skipped, padding is optional.
// Any other character, or a dangling single character, gives nullopt.
std::optional<std::vector<std::uint8_t>> decodeBase64(std::string_view text);

// Inflates a gzip or zlib stream (the header tells which), refusing output beyond `limit` bytes and
// streams that end early. Gives nullopt and a reason in `error` on failure.
std::optional<std::vector<std::uint8_t>> inflateStream(std::span<const std::uint8_t> compressed, std::size_t limit,
                                                       std::string* error = nullptr);

// base64 → inflate → PNG. Data that is a plain PNG once base64-decoded is accepted as well.
std::optional<Image> decodeEmbeddedTexture(std::string_view base64, std::string* error = nullptr);

// A white disc with a smooth radial falloff of alpha, `side` pixels square.
Image softDot(int side = 32);

}  // namespace engine
