// Embedded particle textures: base64, inflate (zlib) and the generated soft dot.
#include "engine/particles/EmbeddedTexture.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {
namespace {

// Maps a byte to its 6-bit value, or -1 outside the alphabet. Index it with unsigned char, since a
// negative char would fall before the table.
constexpr std::array<std::int8_t, 256> base64Table() {
    std::array<std::int8_t, 256> table{};
    table.fill(-1);
    constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

void setError(std::string* error, std::string message) {
    if (error) *error = std::move(message);
}

// Runs inflateEnd on each way out of inflateStream; create it only once inflateInit2 has
// succeeded.
struct InflateGuard {
    z_stream& stream;
    ~InflateGuard() { inflateEnd(&stream); }
};

}  // namespace

std::optional<std::vector<std::uint8_t>> decodeBase64(std::string_view text) {
    static constexpr std::array<std::int8_t, 256> table = base64Table();
    std::vector<std::uint8_t> out;
    // Four characters give three bytes; the extra 3 covers an unfinished last group.
    out.reserve(text.size() / 4 * 3 + 3);
    std::uint32_t bits = 0;
    int count = 0;
    bool padded = false;
    for (char c : text) {
        if (isSpace(c)) continue;
        if (c == '=') {
            padded = true;
            continue;
        }
        std::int8_t v = table[static_cast<unsigned char>(c)];
        if (v < 0 || padded) return std::nullopt;  // a foreign character, or data after the padding
        // Six bits per character, the first one highest: "TWFu" is 19, 22, 5, 46, which makes
        // 0x4D616E and comes out as the bytes 77, 97, 110.
        bits = (bits << 6) | static_cast<std::uint32_t>(v);
        if (++count == 4) {
            out.push_back(static_cast<std::uint8_t>(bits >> 16));
            out.push_back(static_cast<std::uint8_t>(bits >> 8));
            out.push_back(static_cast<std::uint8_t>(bits));
            bits = 0;
            count = 0;
        }
    }
    // One left-over character carries 6 bits, too few for a byte. Two carry 12, so the low 4 are
    // dropped: "TQ" is 19, 16, which makes 1232, and 1232 >> 4 is 77. Three carry 18, which is two
    // bytes and 2 spare bits.
    if (count == 1) return std::nullopt;
    if (count == 2) out.push_back(static_cast<std::uint8_t>(bits >> 4));
    if (count == 3) {
        out.push_back(static_cast<std::uint8_t>(bits >> 10));
        out.push_back(static_cast<std::uint8_t>(bits >> 2));
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> inflateStream(std::span<const std::uint8_t> compressed, std::size_t limit,
                                                       std::string* error) {
    z_stream stream{};
    // 15 window bits, +32: detect a gzip or a zlib header by itself.
    if (inflateInit2(&stream, 15 + 32) != Z_OK) {
        setError(error, "zlib could not start");
        return std::nullopt;
    }
    InflateGuard guard{stream};
    stream.next_in = const_cast<Bytef*>(compressed.data());  // zlib's API is not const-correct
    stream.avail_in = static_cast<uInt>(compressed.size());
    std::vector<std::uint8_t> out;
    std::uint8_t chunk[16384];
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        stream.next_out = chunk;
        stream.avail_out = sizeof chunk;
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) {
            // The output space is fresh on each call, so a buffer error with no input left means
            // the stream was cut off; other failures are reported as damage.
            bool ranOut = status == Z_BUF_ERROR && stream.avail_in == 0;
            setError(error, ranOut ? "compressed stream ends early"
                                   : std::string("damaged compressed stream: ") + (stream.msg ? stream.msg : "error"));
            return std::nullopt;
        }
        std::size_t produced = sizeof chunk - stream.avail_out;
        // Checked before the piece is appended, so out never grows past limit, however far a small
        // input expands.
        if (out.size() + produced > limit) {
            setError(error, "inflated data exceeds " + std::to_string(limit) + " bytes");
            return std::nullopt;
        }
        out.insert(out.end(), chunk, chunk + produced);
        // Input that ends inside the header gives Z_OK without output; a cut after some output is
        // met on a later call as Z_BUF_ERROR.
        if (status == Z_OK && produced == 0 && stream.avail_in == 0) {
            setError(error, "compressed stream ends early");
            return std::nullopt;
        }
    }
    return out;
}

std::optional<Image> decodeEmbeddedTexture(std::string_view base64, std::string* error) {
    std::optional<std::vector<std::uint8_t>> raw = decodeBase64(base64);
    // Empty or blank text decodes to no bytes without an error, so it has to be refused here.
    if (!raw || raw->empty()) {
        setError(error, "texture data is not valid base64");
        return std::nullopt;
    }
    static constexpr std::uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G'};
    // The size test keeps std::equal from reading past short data. Only these four bytes are
    // compared; judging the rest is left to decodePng.
    bool plainPng = raw->size() >= 4 && std::equal(std::begin(kPngSignature), std::end(kPngSignature), raw->begin());
    std::optional<std::vector<std::uint8_t>> file;
    if (!plainPng) {
        file = inflateStream(*raw, kMaxEmbeddedTextureBytes, error);
        if (!file) return std::nullopt;
    }
    std::string reason;
    // file is set only when raw had to be inflated, so the same test picks the source.
    std::optional<Image> image = decodePng(plainPng ? *raw : *file, &reason);
    if (!image) setError(error, "texture data is not a usable PNG (" + reason + ")");
    return image;
}

Image softDot(int side) {
    side = std::max(side, 1);
    // All channels start at 255 and the loop rewrites only alpha, so the colour stays white out to
    // the transparent rim.
    Image dot{side, side, std::vector<std::uint8_t>(static_cast<std::size_t>(side) * side * 4, 255)};
    float centre = static_cast<float>(side) / 2.0f;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // Distances run from the pixel's middle, as a fraction of the radius. With side 2,
            // pixel 0, 0 has dx = dy = -0.5, distance 0.707, t 0.293 and alpha 0.207, stored as
            // 53. Corners beyond the radius clamp to t = 0.
            float dx = (static_cast<float>(x) + 0.5f - centre) / centre;
            float dy = (static_cast<float>(y) + 0.5f - centre) / centre;
            float t = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            // Smoothstep keeps the rim soft and the centre full.
            float alpha = t * t * (3.0f - 2.0f * t);
            dot.rgba[dot.offset(x, y) + 3] = static_cast<std::uint8_t>(std::lround(alpha * 255.0f));
        }
    }
    return dot;
}

}  // namespace engine
