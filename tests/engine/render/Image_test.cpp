// PNG decoding against the PngSuite corpus (tests/fixtures/pngsuite), hostile input, and the
// atomic PNG writer.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/base/Color.hpp"
#include "engine/render/Image.hpp"
#include "support/PeakMemory.hpp"

namespace fs = std::filesystem;
using engine::Image;

namespace {

const fs::path kSuite = fs::path(TESSALY_SOURCE_DIR) / "tests/fixtures/pngsuite";

std::vector<std::uint8_t> readBytes(const fs::path& path) {
    // A file that cannot be opened gives an empty vector and no error, so a caller that depends on
    // the bytes has to check them.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> suiteFiles(bool corrupt) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kSuite)) {
        std::string name = entry.path().filename().string();
        // A leading x marks the damaged files of the suite, and the flag picks one side of that
        // split.
        if (entry.path().extension() == ".png" && (name[0] == 'x') == corrupt) names.push_back(name);
    }
    // Directory order is unspecified; sorting keeps the order of checks and messages the same from
    // run to run.
    std::sort(names.begin(), names.end());
    return names;
}

// PngSuite's naming: "sNN" files are NN×NN, "cdf"/"cdh"/"cds" have 8-pixel sides, the rest are 32×32.
std::pair<int, int> sizeFromName(const std::string& name) {
    // "s07n3p02.png" gives a side of 7. The digit test keeps other names that begin with s away
    // from stoi, and the cast is needed because isdigit is undefined for negative char values.
    if (name[0] == 's' && std::isdigit(static_cast<unsigned char>(name[1]))) {
        int side = std::stoi(name.substr(1, 2));
        return {side, side};
    }
    if (name.starts_with("cdf")) return {8, 32};
    if (name.starts_with("cdh")) return {32, 8};
    if (name.starts_with("cds")) return {8, 8};
    return {32, 32};
}

Image decodeSuite(const std::string& name) {
    std::string error;
    std::optional<Image> image = engine::decodePngFile((kSuite / name).string(), &error);
    // A failed decode is recorded here but does not stop the test: the caller gets an empty Image
    // and must check for that before it reads pixels.
    EXPECT_TRUE(image) << name << ": " << error;
    return image.value_or(Image{});
}

engine::Color4B pixel(const Image& image, int x, int y) {
    // There is no bounds check, so x and y must lie inside a picture that was decoded.
    std::size_t o = image.offset(x, y);
    return {image.rgba[o], image.rgba[o + 1], image.rgba[o + 2], image.rgba[o + 3]};
}

std::string show(engine::Color4B c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a) + ")";
}

// A scratch folder per test under the build tree's test-tmp (or the system's).
fs::path scratchDir() {
    const char* base = std::getenv("TESSALY_TEST_TMP");
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    fs::path dir = fs::path(base ? base : fs::temp_directory_path().string()) / "render" /
                   (std::string(info->test_suite_name()) + "." + info->name());
    // What an earlier run left behind is wiped first, since the tests compare the whole folder
    // listing. The folder is named after the running test, so this can only be called from inside
    // one.
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::vector<std::string> listDir(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

Image gradient(int w, int h) {
    // Each channel follows its own formula, so swapped channels, rows or columns show up: pixel
    // (1, 2) is (7, 26, 3, 252). The casts wrap at 256, so x = 37 gives red 259 - 256 = 3. Alpha
    // varies too, which exposes code that drops it or multiplies it in.
    Image image{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::size_t o = image.offset(x, y);
            image.rgba[o] = static_cast<std::uint8_t>(x * 7);
            image.rgba[o + 1] = static_cast<std::uint8_t>(y * 13);
            image.rgba[o + 2] = static_cast<std::uint8_t>(x ^ y);
            image.rgba[o + 3] = static_cast<std::uint8_t>(255 - x - y);
        }
    return image;
}

void appendChunk(std::vector<std::uint8_t>& png, const char* type, const std::vector<std::uint8_t>& data) {
    auto be32 = [&](std::uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) png.push_back(static_cast<std::uint8_t>(v >> s));
    };
    be32(static_cast<std::uint32_t>(data.size()));
    // Taken after the length is written, because a PNG checksum covers the type and the data but
    // not the length. The length in turn counts the data alone, so an empty IEND has length 0 and
    // still takes 12 bytes.
    std::size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    be32(static_cast<std::uint32_t>(crc32(0, png.data() + start, static_cast<uInt>(png.size() - start))));
}

// A well-formed header for an RGBA picture of the given size, followed by a tiny IDAT: what a
// decompression bomb looks like before its data is inflated.
std::vector<std::uint8_t> headerOnlyPng(std::uint32_t w, std::uint32_t h) {
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<std::uint8_t> ihdr;
    for (std::uint32_t v : {w, h})
        for (int s = 24; s >= 0; s -= 8) ihdr.push_back(static_cast<std::uint8_t>(v >> s));
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    // appendChunk writes correct checksums, so a refusal of this file comes from its size or its
    // lack of data and not from a damaged chunk.
    appendChunk(png, "IHDR", ihdr);
    appendChunk(png, "IDAT", {0x78, 0x9c, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
    appendChunk(png, "IEND", {});
    return png;
}

}  // namespace

TEST(DecodePng, EveryValidSuiteFileDecodesToItsNamedSize) {
    std::vector<std::string> names = suiteFiles(false);
    // Without a minimum, an empty fixture folder would let the loop below pass with nothing
    // checked.
    ASSERT_GE(names.size(), 150u) << "PngSuite fixtures missing in " << kSuite;
    for (const std::string& name : names) {
        Image image = decodeSuite(name);
        auto [w, h] = sizeFromName(name);
        EXPECT_EQ(image.width, w) << name;
        EXPECT_EQ(image.height, h) << name;
        EXPECT_EQ(image.rgba.size(), static_cast<std::size_t>(w) * h * 4) << name;
    }
}

TEST(DecodePng, EveryCorruptSuiteFileIsRejectedWithAReason) {
    std::vector<std::string> names = suiteFiles(true);
    ASSERT_EQ(names.size(), 14u);
    for (const std::string& name : names) {
        std::string error;
        std::optional<Image> image = engine::decodePng(readBytes(kSuite / name), &error);
        // The message is built only when the expectation fails, that is when image holds a value,
        // so reading through it here is valid.
        EXPECT_FALSE(image) << name << " decoded to " << image->width << "x" << image->height;
        EXPECT_FALSE(error.empty()) << name << " was rejected without a reason";
    }
}

// Straight means that alpha is not multiplied in: basn6a16 keeps green 255 at alpha 165, and
// tm3n3p02 keeps blue 255 at alpha 0. Small depths are stretched to the full range, so 2-bit grey
// 2 becomes 2 * 255 / 3 = 170 and 4-bit grey 7 becomes 7 * 255 / 15 = 119.
TEST(DecodePng, PixelsComeOutAsStraightRgba8) {
    struct Case {
        const char* file;
        int x, y;
        engine::Color4B expected;
    };
    const Case cases[] = {
        {"basn0g01.png", 0, 0, {255, 255, 255, 255}},  // 1-bit grey
        {"basn0g01.png", 31, 0, {0, 0, 0, 255}},
        {"basn0g02.png", 8, 0, {170, 170, 170, 255}},   // 2-bit grey 2 scales to 170
        {"basn0g04.png", 31, 0, {119, 119, 119, 255}},  // 4-bit grey 7 scales to 119
        {"basn0g16.png", 10, 5, {100, 100, 100, 255}},  // 16-bit grey 25600
        {"basn2c08.png", 7, 3, {255, 255, 152, 255}},
        {"basn2c16.png", 15, 20, {132, 90, 33, 255}},  // 16-bit RGB 33825, 23254, 8456
        {"basn3p02.png", 0, 0, {0, 0, 255, 255}},      // 2-bit palette
        {"basn3p08.png", 0, 0, {1, 0, 0, 255}},        // 8-bit palette
        {"basn3p08.png", 10, 20, {255, 255, 68, 255}},
        {"basn4a08.png", 5, 5, {213, 213, 213, 41}},     // grey + alpha
        {"basn6a16.png", 20, 10, {23, 255, 0, 165}},     // 16-bit RGBA 5957, 65535, 0, 42281
        {"tbbn3p08.png", 0, 0, {255, 255, 255, 0}},      // palette entry made transparent by tRNS
        {"tbbn3p08.png", 16, 16, {158, 158, 158, 255}},  // entry past the tRNS table stays opaque
        {"tm3n3p02.png", 0, 0, {0, 0, 255, 0}},
    };
    for (const Case& c : cases) {
        Image image = decodeSuite(c.file);
        // decodeSuite has already recorded the failure; pixel() would read outside the empty
        // buffer.
        if (image.empty()) continue;
        engine::Color4B got = pixel(image, c.x, c.y);
        EXPECT_EQ(got, c.expected) << c.file << " at (" << c.x << "," << c.y << "): expected " << show(c.expected)
                                   << ", got " << show(got);
    }
}

TEST(DecodePng, SamePictureStoredDifferentlyDecodesIdentically) {
    // Interlaced twins, IDAT split into several chunks, every zlib level, every filter type.
    std::vector<std::pair<std::string, std::string>> twins;
    // The fourth letter tells interlaced from plain, so "basi0g01.png" is paired with
    // "basn0g01.png" and "s05i3p02.png" with "s05n3p02.png".
    for (const std::string& name : suiteFiles(false))
        if (name[3] == 'i' && (name.starts_with("bas") || name[0] == 's'))
            twins.emplace_back(name, name.substr(0, 3) + "n" + name.substr(4));
    for (const char* grid : {"0g16", "2c16"})
        for (const char* split : {"oi1n", "oi2n", "oi4n", "oi9n"})
            twins.emplace_back(std::string(split) + grid + ".png", std::string("basn") + grid + ".png");
    for (const char* level : {"z03n2c08.png", "z06n2c08.png", "z09n2c08.png"})
        twins.emplace_back(level, "z00n2c08.png");
    // The two fixed lists give 8 + 3 = 11 pairs, so at least 29 must come from the folder; a name
    // filter that stopped matching would be noticed here.
    ASSERT_GE(twins.size(), 40u);
    for (const auto& [file, reference] : twins) {
        Image a = decodeSuite(file), b = decodeSuite(reference);
        EXPECT_EQ(a.width, b.width) << file << " vs " << reference;
        EXPECT_TRUE(a.rgba == b.rgba) << file << " decodes differently from " << reference;
    }
}

TEST(DecodePng, TransparencyChunkGivesAlphaOnlyWhereItSays) {
    Image opaque = decodeSuite("tp0n3p08.png");
    Image keyed = decodeSuite("tbbn3p08.png");
    ASSERT_FALSE(opaque.empty());
    ASSERT_FALSE(keyed.empty());
    std::size_t clearInOpaque = 0, clearInKeyed = 0;
    // Alpha is every fourth byte, starting at index 3. The opaque file counts anything other than
    // 255, so even slight transparency fails it, while the keyed file counts only pixels that are
    // fully clear.
    for (std::size_t i = 3; i < opaque.rgba.size(); i += 4) clearInOpaque += opaque.rgba[i] != 255;
    for (std::size_t i = 3; i < keyed.rgba.size(); i += 4) clearInKeyed += keyed.rgba[i] == 0;
    EXPECT_EQ(clearInOpaque, 0u) << "a file without tRNS must be fully opaque";
    EXPECT_GT(clearInKeyed, 0u) << "tRNS must make some pixels transparent";
}

// Every proper prefix, from 0 bytes to one byte short, must be refused with a reason. A changed
// byte may still leave a readable picture, so the second loop accepts either outcome and only
// demands that the buffer matches the reported size.
TEST(DecodePng, TruncatedOrBitFlippedInputNeverCrashes) {
    std::vector<std::uint8_t> good = readBytes(kSuite / "basi6a16.png");
    ASSERT_TRUE(engine::decodePng(good));
    for (std::size_t length = 0; length < good.size(); ++length) {
        std::string error;
        auto image = engine::decodePng(std::span(good.data(), length), &error);
        EXPECT_FALSE(image) << "a file cut at " << length << " of " << good.size() << " bytes decoded";
        EXPECT_FALSE(error.empty());
    }
    for (std::size_t i = 0; i < good.size(); ++i) {
        std::vector<std::uint8_t> bad = good;
        bad[i] ^= 0x5a;
        auto image = engine::decodePng(bad);
        if (image) {
            EXPECT_EQ(image->rgba.size(), static_cast<std::size_t>(image->width) * image->height * 4);
        }
    }
}

// The cases cover a side one past 8192, a long thin picture, a large square and the biggest side
// PNG allows. The last one has about 2^62 pixels, so a size worked out in 32 bits would wrap and
// could look small.
TEST(DecodePng, RefusesOversizedPicturesBeforeInflating) {
    struct Case {
        std::uint32_t w, h;
    };
    for (Case c : {Case{8193, 1}, Case{1, 100000}, Case{8192, 8192}, Case{0x7fffffff, 0x7fffffff}}) {
        std::string error;
        auto image = engine::decodePng(headerOnlyPng(c.w, c.h), &error);
        EXPECT_FALSE(image) << c.w << "x" << c.h << " was accepted";
        EXPECT_FALSE(error.empty()) << c.w << "x" << c.h;
    }
}

// 44 bytes each: a 1×1 header, then a side chunk claiming 2 GiB of data that is not there. Every
// kind of chunk libpng would buffer whole must be refused without allocating what it claims.
TEST(DecodePng, AChunkClaimingGigabytesIsRefusedWithoutAllocatingThem) {
    const fs::path dir = fs::path(TESSALY_SOURCE_DIR) / "tests/fixtures/hostile-png";
    for (const char* chunk : {"tEXt", "zTXt", "iTXt", "sPLT", "sCAL", "eXIf", "pCAL", "iCCP"}) {
        std::vector<std::uint8_t> bytes = readBytes(dir / (std::string("claims-2gb-") + chunk + ".png"));
        // A missing fixture reads as an empty vector, which the decoder would refuse as well, and
        // the test would pass for the wrong reason.
        ASSERT_EQ(bytes.size(), 44u) << chunk;
        // Made before the decode and anew for each chunk, so the growth it reports belongs to one
        // file.
        testsupport::PeakGrowth growth;
        if (!growth.available()) GTEST_SKIP() << "this kernel does not let a process reset its peak resident size";
        std::string error;
        EXPECT_FALSE(engine::decodePng(bytes, &error)) << chunk;
        EXPECT_FALSE(error.empty()) << chunk;
        EXPECT_LT(growth.mib(), 16) << "a 44-byte file with a " << chunk << " chunk made the decoder take "
                                    << growth.mib() << " MiB";
    }
}

// Within the size limits, but a few bytes of data cannot inflate to 4096×4096 pixels: refused
// before the 64 MiB picture buffer is made.
TEST(DecodePng, AHeaderClaimingMoreThanTheDataCanHoldIsRefusedBeforeTheBuffer) {
    testsupport::PeakGrowth growth;
    std::string error;
    EXPECT_FALSE(engine::decodePng(headerOnlyPng(4096, 4096), &error));
    // The wording ties the refusal to the check of data against size; another error would mean
    // that a different check had stopped the file.
    EXPECT_NE(error.find("too short"), std::string::npos) << error;
    // The refusal is checked on every machine and the memory only where it can be measured. A 64
    // MiB buffer, once filled, would go well past the limit of 16.
    if (growth.available()) {
        EXPECT_LT(growth.mib(), 16) << "the refused header took " << growth.mib() << " MiB";
    }
}

TEST(DecodePng, NonPngInputIsRejectedWithAReason) {
    // Nothing at all, a signature cut short, and twelve bytes that are long enough for the PNG
    // signature but begin with another format's.
    const std::vector<std::vector<std::uint8_t>> inputs = {
        {}, {0x89, 'P', 'N'}, {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0}};
    for (const auto& input : inputs) {
        std::string error;
        EXPECT_FALSE(engine::decodePng(input, &error)) << input.size() << " bytes";
        EXPECT_FALSE(error.empty());
    }
    std::string error;
    EXPECT_FALSE(engine::decodePngFile((kSuite / "no-such-file.png").string(), &error));
    EXPECT_NE(error.find("no-such-file.png"), std::string::npos) << "error should name the file, got: " << error;
}

// The 37x5 case catches width and height being swapped, which square pictures would hide.
TEST(EncodePng, RoundTripKeepsEveryPixel) {
    for (auto [w, h] : {std::pair{1, 1}, std::pair{37, 5}, std::pair{64, 64}}) {
        Image original = gradient(w, h);
        auto bytes = engine::encodePng(original);
        ASSERT_TRUE(bytes);
        std::string error;
        auto decoded = engine::decodePng(*bytes, &error);
        ASSERT_TRUE(decoded) << error;
        EXPECT_EQ(decoded->width, w);
        EXPECT_EQ(decoded->height, h);
        EXPECT_TRUE(decoded->rgba == original.rgba) << w << "x" << h << " changed in the round trip";
    }
}

// A 0x0 picture, a buffer of 63 bytes where 4x4 needs 64, and a picture whose buffer fits but
// whose width of 9000 is past what the decoder accepts, so the encoder does not produce files that
// decodePng would refuse.
TEST(EncodePng, InconsistentPicturesAreRefused) {
    Image wrongSize = gradient(4, 4);
    wrongSize.rgba.pop_back();
    for (const Image& image : {Image{}, wrongSize, Image{9000, 1, std::vector<std::uint8_t>(9000 * 4)}}) {
        std::string error;
        EXPECT_FALSE(engine::encodePng(image, &error)) << image.width << "x" << image.height;
        EXPECT_FALSE(error.empty());
    }
}

// The second write replaces a file of another size, 16x8 by 3x30, so old content left in place
// would show in the decode. The listing must hold the one name; a leftover temporary would appear
// beside it.
TEST(WritePngFile, WritesAReadableFileAndLeavesNoTemporary) {
    fs::path dir = scratchDir();
    fs::path path = dir / "capture.png";
    Image first = gradient(16, 8), second = gradient(3, 30);
    std::string error;
    ASSERT_TRUE(engine::writePngFile(path.string(), first, &error)) << error;
    ASSERT_TRUE(engine::writePngFile(path.string(), second, &error)) << "overwriting failed: " << error;
    auto decoded = engine::decodePngFile(path.string(), &error);
    ASSERT_TRUE(decoded) << error;
    EXPECT_TRUE(decoded->rgba == second.rgba);
    EXPECT_EQ(listDir(dir), std::vector<std::string>{"capture.png"});
}

TEST(WritePngFile, FailureLeavesTheOldFileOrNothing) {
    fs::path dir = scratchDir();
    // A plain file stands where a folder is needed, so the write fails whatever rights the user
    // running the tests has.
    std::ofstream(dir / "not-a-folder") << "x";
    std::string error;
    EXPECT_FALSE(engine::writePngFile((dir / "not-a-folder" / "shot.png").string(), gradient(2, 2), &error));
    EXPECT_NE(error.find("shot.png"), std::string::npos) << "error should name the file, got: " << error;
    EXPECT_FALSE(engine::writePngFile((dir / "missing" / "shot.png").string(), gradient(2, 2), &error));

    fs::path kept = dir / "kept.png";
    ASSERT_TRUE(engine::writePngFile(kept.string(), gradient(2, 2)));
    std::vector<std::uint8_t> before = readBytes(kept);
    Image broken = gradient(2, 2);
    // A 2x2 picture needs 16 bytes, so with 3 the write must fail and leave kept.png byte for byte
    // as it was.
    broken.rgba.resize(3);
    EXPECT_FALSE(engine::writePngFile(kept.string(), broken, &error));
    EXPECT_TRUE(readBytes(kept) == before) << "a failed write must not touch the existing file";
    // The exact listing also shows that the failed writes left no temporary and did not create the
    // folder "missing".
    EXPECT_EQ(listDir(dir), (std::vector<std::string>{"kept.png", "not-a-folder"}));
}

// Colour becomes colour * alpha / 255 and alpha is kept: at alpha 128, 255 gives 128 and 128 gives
// 64.25, rounded to 64. At alpha 0 the colour is lost altogether, so the step cannot be undone.
TEST(Premultiplied, ScalesColourByAlphaWithRounding) {
    Image image{2, 1, {255, 128, 0, 128, 200, 100, 50, 0}};
    Image out = engine::premultiplied(image);
    EXPECT_EQ(pixel(out, 0, 0), (engine::Color4B{128, 64, 0, 128})) << "got " << show(pixel(out, 0, 0));
    EXPECT_EQ(pixel(out, 1, 0), (engine::Color4B{0, 0, 0, 0})) << "got " << show(pixel(out, 1, 0));
}
