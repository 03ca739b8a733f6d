// Reading particle files: every key, the number kinds different tools write, defaults, files that
// are not particle dictionaries, and the texture fallbacks with their warnings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "PlistFixture.hpp"
#include "engine/particles/EmbeddedTexture.hpp"
#include "engine/particles/ParticleConfig.hpp"

using engine::ParticleConfig;
using fixture::integer;
using fixture::real;

namespace {

// The fixed name `test.plist` is what the warning checks below look for. Without a resolver there
// is nobody to ask for a picture file, so a test that needs the file fallback passes its own.
std::optional<ParticleConfig> load(const fixture::Entries& entries,
                                   const engine::ParticleTextureResolver& resolve = {}) {
    return engine::loadParticleConfig(fixture::bytes(fixture::plist(entries)), "test.plist", resolve);
}

// Fills the picture with bytes that step by 37 modulo 256: the first pixel is 0, 37, 74, 111 and
// the second 148, 185, 222, 3. As 37 is odd, all 256 values occur before one repeats, so swapped
// channels, shifted rows or colours multiplied by alpha show up in a comparison. Alpha varies too,
// and is not 255 throughout.
engine::Image checker(int side) {
    engine::Image image{side, side, std::vector<std::uint8_t>(static_cast<std::size_t>(side) * side * 4)};
    for (std::size_t i = 0; i < image.rgba.size(); ++i) image.rgba[i] = static_cast<std::uint8_t>(i * 37);
    return image;
}

std::vector<std::uint8_t> pngOf(const engine::Image& image) { return engine::encodePng(image).value(); }

}  // namespace

TEST(ParticleConfig, ReadsEveryKeyWhetherRealIntegerOrString) {
    struct Case {
        const char* key;
        std::string value;
        // Returns the field as a float whatever its own type, so that integers, enums and the flag
        // go through the same comparison as the real numbers.
        std::function<float(const ParticleConfig&)> field;
        float expected;
    };
    // The values are chosen to differ from what an absent key would leave where that matters:
    // `startColorAlpha` is 0 because its default is 1, and `emitterType` is 1 because the default
    // mode is Gravity. Members of one group get different values, such as 0.1, 0.2 and 0.3 for the
    // start colour, so that two keys read into each other's field are noticed. A new key needs a
    // row here to be covered.
    const std::vector<Case> cases = {
        {"angle", real(45.5), [](auto& c) { return c.angle; }, 45.5f},
        {"angleVariance", integer(10), [](auto& c) { return c.angleVariance; }, 10},
        {"duration", real(2.25), [](auto& c) { return c.duration; }, 2.25f},
        {"particleLifespan", fixture::string("1.5"), [](auto& c) { return c.lifespan; }, 1.5f},
        {"particleLifespanVariance", real(0.25), [](auto& c) { return c.lifespanVariance; }, 0.25f},
        {"maxParticles", real(250), [](auto& c) { return static_cast<float>(c.maxParticles); }, 250},
        {"emitterType", real(1), [](auto& c) { return static_cast<float>(c.mode); }, 1},
        {"blendFuncSource", real(1), [](auto& c) { return static_cast<float>(c.blend.source); }, 1},
        {"blendFuncDestination", integer(771), [](auto& c) { return static_cast<float>(c.blend.destination); }, 771},
        {"startColorRed", real(0.1), [](auto& c) { return c.startColor.r; }, 0.1f},
        {"startColorGreen", real(0.2), [](auto& c) { return c.startColor.g; }, 0.2f},
        {"startColorBlue", real(0.3), [](auto& c) { return c.startColor.b; }, 0.3f},
        {"startColorAlpha", integer(0), [](auto& c) { return c.startColor.a; }, 0},
        {"startColorVarianceRed", real(0.4), [](auto& c) { return c.startColorVariance.r; }, 0.4f},
        {"startColorVarianceGreen", real(0.5), [](auto& c) { return c.startColorVariance.g; }, 0.5f},
        {"startColorVarianceBlue", real(0.6), [](auto& c) { return c.startColorVariance.b; }, 0.6f},
        {"startColorVarianceAlpha", real(0.7), [](auto& c) { return c.startColorVariance.a; }, 0.7f},
        {"finishColorRed", real(0.15), [](auto& c) { return c.finishColor.r; }, 0.15f},
        {"finishColorGreen", real(0.25), [](auto& c) { return c.finishColor.g; }, 0.25f},
        {"finishColorBlue", real(0.35), [](auto& c) { return c.finishColor.b; }, 0.35f},
        {"finishColorAlpha", real(0.45), [](auto& c) { return c.finishColor.a; }, 0.45f},
        {"finishColorVarianceRed", real(0.55), [](auto& c) { return c.finishColorVariance.r; }, 0.55f},
        {"finishColorVarianceGreen", real(0.65), [](auto& c) { return c.finishColorVariance.g; }, 0.65f},
        {"finishColorVarianceBlue", real(0.75), [](auto& c) { return c.finishColorVariance.b; }, 0.75f},
        {"finishColorVarianceAlpha", real(0.85), [](auto& c) { return c.finishColorVariance.a; }, 0.85f},
        {"startParticleSize", integer(64), [](auto& c) { return c.startSize; }, 64},
        {"startParticleSizeVariance", real(3), [](auto& c) { return c.startSizeVariance; }, 3},
        {"finishParticleSize", real(8), [](auto& c) { return c.finishSize; }, 8},
        {"finishParticleSizeVariance", real(2), [](auto& c) { return c.finishSizeVariance; }, 2},
        {"gravityx", real(-12), [](auto& c) { return c.gravity.x; }, -12},
        {"gravityy", integer(-300), [](auto& c) { return c.gravity.y; }, -300},
        {"sourcePositionx", real(160), [](auto& c) { return c.sourcePosition.x; }, 160},
        {"sourcePositiony", real(240), [](auto& c) { return c.sourcePosition.y; }, 240},
        {"sourcePositionVariancex", real(7), [](auto& c) { return c.sourcePositionVariance.x; }, 7},
        {"sourcePositionVariancey", real(9), [](auto& c) { return c.sourcePositionVariance.y; }, 9},
        {"speed", real(120), [](auto& c) { return c.speed; }, 120},
        {"speedVariance", real(30), [](auto& c) { return c.speedVariance; }, 30},
        {"maxRadius", real(100), [](auto& c) { return c.maxRadius; }, 100},
        {"maxRadiusVariance", real(11), [](auto& c) { return c.maxRadiusVariance; }, 11},
        {"minRadius", real(5), [](auto& c) { return c.minRadius; }, 5},
        {"minRadiusVariance", real(1), [](auto& c) { return c.minRadiusVariance; }, 1},
        {"radialAcceleration", real(-40), [](auto& c) { return c.radialAcceleration; }, -40},
        {"radialAccelVariance", real(4), [](auto& c) { return c.radialAccelVariance; }, 4},
        {"tangentialAcceleration", real(25), [](auto& c) { return c.tangentialAcceleration; }, 25},
        {"tangentialAccelVariance", real(2.5), [](auto& c) { return c.tangentialAccelVariance; }, 2.5f},
        {"rotatePerSecond", real(90), [](auto& c) { return c.rotatePerSecond; }, 90},
        {"rotatePerSecondVariance", real(15), [](auto& c) { return c.rotatePerSecondVariance; }, 15},
        {"rotationStart", real(10), [](auto& c) { return c.rotationStart; }, 10},
        {"rotationStartVariance", real(1), [](auto& c) { return c.rotationStartVariance; }, 1},
        {"rotationEnd", real(370), [](auto& c) { return c.rotationEnd; }, 370},
        {"rotationEndVariance", real(6), [](auto& c) { return c.rotationEndVariance; }, 6},
        {"positionType", integer(2), [](auto& c) { return static_cast<float>(c.positionType); }, 2},
        {"yCoordFlipped", integer(1), [](auto& c) { return c.yCoordFlipped ? 1.0f : 0.0f; }, 1},
    };
    // All keys go into a single dictionary, so the test also shows that reading one key leaves the
    // fields of the others alone.
    fixture::Entries entries;
    for (const Case& c : cases) entries.emplace_back(c.key, c.value);
    // The resolver is left out, and the texture this load ends up with is not looked at.
    std::optional<ParticleConfig> config = load(entries);
    ASSERT_TRUE(config);
    for (const Case& c : cases) {
        float got = c.field(*config);
        // Compares within a few units in the last place, which absorbs the rounding between the
        // decimal text and the float literal.
        EXPECT_FLOAT_EQ(got, c.expected) << c.key << " = " << c.value << ": expected " << c.expected << ", got " << got;
    }
}

TEST(ParticleConfig, NumbersOfEveryKindAreReadAndJunkKeepsTheDefault) {
    struct Case {
        std::string value;
        float expected;
    };
    // The default speed is 0, so a 0 here means either a value read as zero, as for `<false/>`, or
    // text that was refused. Spaces around a number and a leading plus sign are accepted. `nan`
    // and `1e400` look like numbers but are not finite doubles, so they count as junk. The 5
    // inside the nested dictionary must not be taken for the speed.
    const Case cases[] = {
        {"<real>12.5</real>", 12.5f},
        {"<integer>12</integer>", 12},
        {"<string> 7.25 </string>", 7.25f},
        {"<real>+3</real>", 3},
        {"<real>-1e2</real>", -100},
        {"<true/>", 1},
        {"<false/>", 0},
        {"<real>fast</real>", 0},
        {"<real></real>", 0},
        {"<real>nan</real>", 0},
        {"<real>1e400</real>", 0},
        {"<date>2020-01-01</date>", 0},
        {"<dict><key>a</key><real>5</real></dict>", 0},
    };
    for (const Case& c : cases) {
        // `maxParticles` is there to make the dictionary a particle file on its own, so that a
        // junk speed costs only that one field and not the whole file.
        std::optional<ParticleConfig> config = load({{"maxParticles", integer(10)}, {"speed", c.value}});
        ASSERT_TRUE(config) << c.value;
        EXPECT_FLOAT_EQ(config->speed, c.expected)
            << c.value << ": expected " << c.expected << ", got " << config->speed;
    }
}

TEST(ParticleConfig, AbsentKeysTakeTheDefaults) {
    std::optional<ParticleConfig> config = load({{"maxParticles", integer(42)}});
    ASSERT_TRUE(config);
    // Only the lifespan is compared with this object. The other defaults are written out as
    // numbers, so changing one of them in the struct makes this test fail instead of passing
    // unnoticed.
    const ParticleConfig defaults;
    EXPECT_EQ(config->maxParticles, 42);
    EXPECT_EQ(config->mode, engine::EmitterMode::Gravity);
    EXPECT_FLOAT_EQ(config->duration, -1) << "no duration means emit forever";
    EXPECT_FLOAT_EQ(config->lifespan, defaults.lifespan);
    EXPECT_FLOAT_EQ(config->angle, 90);
    EXPECT_EQ(config->startColor, (engine::Color4F{1, 1, 1, 1}));
    EXPECT_EQ(config->finishColor, (engine::Color4F{1, 1, 1, 1}));
    // An absent finish size is kept as this marker and not replaced by the start size while
    // loading, so code that uses the size has to handle the marker.
    EXPECT_FLOAT_EQ(config->finishSize, ParticleConfig::kFinishSizeSameAsStart);
    EXPECT_EQ(config->blend, engine::BlendFunc{});
    EXPECT_FALSE(config->isAdditive());
    EXPECT_EQ(config->positionType, engine::ParticlePositionType::Free);
}

TEST(ParticleConfig, OutOfRangeIntegersAreClamped) {
    struct Case {
        std::string value;
        int expected;
    };
    // A negative count becomes 0, and 99.9 becomes 99, cut off and not rounded. The billion still
    // fits a 32-bit int, so it tests the upper limit itself and not an overflow in the conversion.
    for (const Case& c : {Case{integer(-5), 0}, Case{real(1e9), engine::kMaxParticlesLimit}, Case{real(99.9), 99}}) {
        std::optional<ParticleConfig> config = load({{"maxParticles", c.value}});
        ASSERT_TRUE(config);
        EXPECT_EQ(config->maxParticles, c.expected) << c.value;
    }
    std::optional<ParticleConfig> radial = load({{"maxParticles", integer(1)}, {"emitterType", real(7)}});
    ASSERT_TRUE(radial);
    EXPECT_EQ(radial->mode, engine::EmitterMode::Radius) << "an unknown emitter type clamps to the last one";
}

TEST(ParticleConfig, BlendAdditiveMakesTheDestinationOne) {
    // The same flag in the three spellings a plist allows for it: a boolean, an integer and a
    // real.
    for (std::string flag : {"<true/>", "<integer>1</integer>", "<real>1.0</real>"}) {
        std::optional<ParticleConfig> config = load({{"maxParticles", integer(1)}, {"blendAdditive", flag}});
        ASSERT_TRUE(config);
        EXPECT_TRUE(config->isAdditive()) << flag;
        // The flag changes the destination factor only; the source factor stays at source alpha.
        EXPECT_EQ(config->blend.source, engine::BlendFunc::kSrcAlpha);
    }
    // The key being present is not enough, its value decides.
    std::optional<ParticleConfig> off = load({{"maxParticles", integer(1)}, {"blendAdditive", "<false/>"}});
    ASSERT_TRUE(off);
    EXPECT_FALSE(off->isAdditive());
}

TEST(ParticleConfig, WhatIsNotAParticleDictionaryIsAWarnAndNothing) {
    // The cases fail at different depths. The first three are well-formed dictionaries without a
    // particle key, the next two are well-formed XML of the wrong shape, and the last three do not
    // parse. In the malformed one `maxParticles` is readable before the error, but the file is
    // still refused as a whole and not loaded in part.
    const std::pair<const char*, std::string> cases[] = {
        {"sprite sheet",
         fixture::plist(
             {{"frames", "<dict><key>a.png</key><dict><key>frame</key><string>{{0,0},{8,8}}</string></dict></dict>"},
              {"metadata", "<dict><key>textureFileName</key><string>sheet.png</string></dict>"}})},
        {"empty dictionary", fixture::plist({})},
        {"unrelated keys", fixture::plist({{"volume", real(1)}, {"name", fixture::string("x")}})},
        {"array at the top", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><real>1</real></array></plist>"},
        {"other XML", "<svg><circle r=\"3\"/></svg>"},
        {"malformed XML", "<plist><dict><key>maxParticles</key><integer>5</dict>"},
        {"not XML at all", "\x89PNG\r\n"},
        {"empty file", ""},
    };
    for (const auto& [label, xml] : cases) {
        fixture::WarnRecorder recorder;
        std::optional<ParticleConfig> config = engine::loadParticleConfig(fixture::bytes(xml), "effect.plist");
        EXPECT_FALSE(config) << label << " was taken for a particle file";
        // Exactly one warning, carrying the file's name. Loading must stop before the texture
        // step, or a refused file would add a second warning about its missing picture.
        EXPECT_EQ(recorder.warnings(), std::vector<std::string>{"particle file:effect.plist"}) << label;
    }
}

TEST(ParticleConfig, EmbeddedTextureDecodesFromGzipZlibOrPlainPng) {
    engine::Image picture = checker(8);
    std::vector<std::uint8_t> png = pngOf(picture);
    // The second argument of `deflate` picks the wrapper, gzip for true and zlib for false. The
    // reader gets no hint about which of the three forms it has and must tell from the bytes.
    const std::pair<const char*, std::string> encodings[] = {
        {"gzip", fixture::base64(fixture::deflate(png, true))},
        {"zlib", fixture::base64(fixture::deflate(png, false))},
        {"plain", fixture::base64(png)},
    };
    for (const auto& [label, data] : encodings) {
        // Tools wrap the base64 text over many lines.
        std::string wrapped;
        // Cuts the text every 60 characters and ends each piece, the last one too, with a newline
        // and a tab: 100 characters become lines of 60 and 40. The decoder has to skip this white
        // space inside the data as well as at its ends.
        for (std::size_t i = 0; i < data.size(); i += 60) wrapped += data.substr(i, 60) + "\n\t";
        fixture::WarnRecorder recorder;
        std::optional<ParticleConfig> config =
            load({{"maxParticles", integer(1)}, {"textureImageData", fixture::string(wrapped)}});
        ASSERT_TRUE(config) << label;
        EXPECT_EQ(config->textureSource, engine::TextureSource::Embedded) << label;
        // PNG is lossless, so the bytes must match exactly. A loader that multiplied the colours
        // by alpha would fail here.
        EXPECT_TRUE(config->texture.rgba == picture.rgba) << label << ": embedded picture decoded wrongly";
        EXPECT_TRUE(recorder.warnings().empty()) << label;
    }
}

TEST(ParticleConfig, UnusableEmbeddedTextureFallsBackToTheFileThenToADot) {
    std::vector<std::uint8_t> gzipped = fixture::deflate(pngOf(checker(4)), true);
    // Half of the stream keeps the gzip header, so decoding starts normally and only then runs out
    // of input.
    std::vector<std::uint8_t> truncated(gzipped.begin(), gzipped.begin() + static_cast<long>(gzipped.size() / 2));
    std::vector<std::uint8_t> corrupted = gzipped;
    // Flipping all bits guarantees that the byte changes. The length and the header stay right, so
    // the damage shows only while inflating or in the check at the end.
    corrupted[corrupted.size() / 2] ^= 0xff;
    static const char kGif[] = "GIF89a\x01\x00\x01\x00\x00\x00\x00;";
    // The length is passed because a constructor given only the pointer would stop at the first
    // NUL, after 7 of the 14 bytes; the 1 taken off is the literal's own terminator.
    const std::string gif(kGif, sizeof kGif - 1);  // the whole header, NUL bytes included
    // Each entry gets further or fails differently: the first is no base64, the next two do not
    // inflate, the GIF inflates but is not a picture format accepted here, and the last decodes to
    // bytes that are neither compressed nor an image.
    const std::pair<const char*, std::string> damaged[] = {
        {"not base64", "@@@@ not base64 ####"},
        {"truncated gzip", fixture::base64(truncated)},
        {"corrupted gzip", fixture::base64(corrupted)},
        {"gzip of a GIF", fixture::base64(fixture::deflate(fixture::bytes(gif), true))},
        {"random bytes", fixture::base64(fixture::bytes("just some text, no image"))},
    };
    // Its width of 16 tells this picture from the embedded one, which is 4 wide, and from the 32
    // wide dot.
    engine::Image onDisk = checker(16);
    for (const auto& [label, data] : damaged) {
        fixture::Entries entries = {{"maxParticles", integer(1)},
                                    {"textureFileName", fixture::string("spark.png")},
                                    {"textureImageData", fixture::string(data)}};
        std::vector<std::string> asked;
        fixture::WarnRecorder recorder;
        // The resolver notes each name it is asked for, so the check below proves that it was
        // called once, with the name as written in the file.
        std::optional<ParticleConfig> fromFile =
            load(entries, [&](const std::string& name) -> std::optional<engine::Image> {
                asked.push_back(name);
                return onDisk;
            });
        ASSERT_TRUE(fromFile) << label;
        EXPECT_EQ(fromFile->textureSource, engine::TextureSource::File) << label;
        EXPECT_EQ(asked, std::vector<std::string>{"spark.png"}) << label;
        EXPECT_EQ(fromFile->texture.width, 16) << label;
        EXPECT_EQ(recorder.warnings(), std::vector<std::string>{"particle texture data:test.plist"}) << label;

        // Empties the trace that the recorder reads. Otherwise the data warning of the first load
        // would still be listed in front of the two expected from the second.
        engine::Trace::instance().clear();
        // The same entries, but now the file cannot be found either, which leaves the dot as the
        // last resort.
        std::optional<ParticleConfig> dot = load(entries, [](const std::string&) { return std::nullopt; });
        ASSERT_TRUE(dot) << label;
        EXPECT_EQ(dot->textureSource, engine::TextureSource::Dot) << label;
        EXPECT_FALSE(dot->texture.empty());
        // The order follows the fallbacks: first the embedded data, then the file. The second
        // warning names the picture that was not found and not the particle file.
        EXPECT_EQ(recorder.warnings(),
                  (std::vector<std::string>{"particle texture data:test.plist", "particle texture:spark.png"}))
            << label;
    }
}

TEST(ParticleConfig, NoTextureAtAllIsADotWithAWarn) {
    fixture::WarnRecorder recorder;
    std::optional<ParticleConfig> config = load({{"maxParticles", integer(1)}});
    ASSERT_TRUE(config);
    EXPECT_EQ(config->textureSource, engine::TextureSource::Dot);
    EXPECT_EQ(config->texture.width, 32);
    // With no picture name to report, the warning carries the name of the particle file instead.
    EXPECT_EQ(recorder.warnings(), std::vector<std::string>{"particle texture:test.plist"});
}

TEST(EmbeddedTexture, Base64DecodesStandardTextAndRejectsForeignCharacters) {
    struct Case {
        std::string text;
        // No value means the text must be refused, which differs from an empty result, the right
        // answer for empty text.
        std::optional<std::string> expected;
    };
    // Four characters carry 6 bits each, so `TWFu` gives 24 bits or three bytes. `TWE` has 18
    // bits, two bytes and two spare bits, and is accepted with or without its padding. A lone `T`
    // has 6 bits, too few for a byte, and is refused. So are data after the padding and the `-`
    // and `_` of the URL alphabet.
    const Case cases[] = {
        {"", std::string()},        {"TWFu", std::string("Man")}, {"TWE=", std::string("Ma")},
        {"TWE", std::string("Ma")}, {"TQ==", std::string("M")},   {" T W\nFu\r\n", std::string("Man")},
        {"T", std::nullopt},        {"TW!u", std::nullopt},       {"TQ==TQ==", std::nullopt},
        {"TWFu-_", std::nullopt},
    };
    for (const Case& c : cases) {
        auto got = engine::decodeBase64(c.text);
        // Stops the test on a mismatch, so that `c.expected` is known to hold a value when it is
        // read below.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << "'" << c.text << "'";
        if (got) {
            EXPECT_EQ(std::string(got->begin(), got->end()), *c.expected) << "'" << c.text << "'";
        }
    }
}

TEST(EmbeddedTexture, InflateRefusesOutputBeyondTheLimit) {
    std::vector<std::uint8_t> zeros(100000, 0);
    // A run of zeros packs into a small fraction of its size, so the limit has to be applied to
    // the output as it grows; the input length says nothing about it.
    std::vector<std::uint8_t> packed = fixture::deflate(zeros, true);
    std::string error;
    // One byte below the real size is refused, and the exact size passes further down, so the
    // limit is inclusive.
    EXPECT_FALSE(engine::inflateStream(packed, 99999, &error));
    // The message tells a refusal for size from one for damaged data.
    EXPECT_NE(error.find("exceeds"), std::string::npos) << error;
    auto whole = engine::inflateStream(packed, 100000, &error);
    ASSERT_TRUE(whole) << error;
    EXPECT_EQ(whole->size(), zeros.size());
    EXPECT_FALSE(engine::inflateStream({}, 10, &error)) << "an empty stream is not a stream";
}

TEST(EmbeddedTexture, SoftDotIsAWhiteDiscFadingOutwards) {
    engine::Image dot = engine::softDot(32);
    ASSERT_EQ(dot.width, 32);
    ASSERT_EQ(dot.height, 32);
    // `offset` gives the index of a pixel's first byte, and alpha is the fourth byte of each RGBA
    // pixel.
    auto alpha = [&](int x, int y) { return dot.rgba[dot.offset(x, y) + 3]; };
    // An even width has no middle pixel: the centre of 32 lies between columns 15 and 16. This
    // pixel is just off it, so a lower bound is checked and not 255.
    EXPECT_GT(alpha(16, 16), 240);
    EXPECT_EQ(alpha(0, 0), 0) << "corners lie outside the disc";
    EXPECT_GT(alpha(16, 16), alpha(22, 16));
    EXPECT_GT(alpha(22, 16), alpha(28, 16));
    // Column x mirrors to 31 - x, so 10 pairs with 21, not with 22.
    EXPECT_EQ(alpha(10, 16), alpha(21, 16)) << "the dot should be symmetric";
    // The bitwise and of the three channels is 255 only if each of them is 255. Fully transparent
    // pixels are checked too: they must stay white, as smoothing between pixels could otherwise
    // mix a dark rim into the dot.
    for (std::size_t i = 0; i < dot.rgba.size(); i += 4)
        ASSERT_EQ(dot.rgba[i] & dot.rgba[i + 1] & dot.rgba[i + 2], 255);
}

TEST(ParticleConfig, EveryParticleFileOfTheGameLoadsWithItsEmbeddedTexture) {
    const std::filesystem::path folder = std::filesystem::path(TESSALY_SOURCE_DIR) / "assets/particles";
    // A checkout without the assets skips the test and does not fail it.
    if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no particle assets in " << folder;
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".plist") continue;
        ++count;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string name = entry.path().filename().string();
        fixture::WarnRecorder recorder;
        // No resolver is passed, so a file whose embedded picture does not decode cannot be
        // rescued by a picture on disk and shows up in the checks below.
        std::optional<ParticleConfig> config = engine::loadParticleConfig(fixture::bytes(text), name);
        ASSERT_TRUE(config) << name;
        EXPECT_EQ(config->textureSource, engine::TextureSource::Embedded) << name;
        EXPECT_GT(config->maxParticles, 0) << name;
        EXPECT_GT(config->lifespan, 0) << name;
        // A warning of any kind fails the file, even if its fields came out usable.
        EXPECT_TRUE(recorder.warnings().empty()) << name;
    }
    // A folder that exists but holds no `.plist` file fails here; without this the test would pass
    // having checked nothing.
    EXPECT_GT(count, 0);
}
