// A particle effect as described by a Particle-Designer-style .plist (an XML property list with one
// dictionary of about fifty keys), read with pugixml. Numbers may be stored as <real>, <integer> or
// a <string> holding a number, as different tools write them; an absent key keeps the default
// below. The loader also settles the texture: the embedded image data, else the texture file through
// the caller's resolver, else a generated soft dot — each fallback a `warn` naming the file.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "engine/base/Color.hpp"
#include "engine/base/Geometry.hpp"
#include "engine/render/Image.hpp"

namespace engine {

enum class EmitterMode { Gravity = 0, Radius = 1 };

// How the file's author meant particles to follow a moving emitter. This engine keeps every particle
// in the emitter's own space (they move with the emitter node), whichever type the file names; the
// value is kept for whoever needs it.
enum class ParticlePositionType { Free = 0, Relative = 1, Grouped = 2 };

enum class TextureSource { Embedded, File, Dot };

// Blending factors with OpenGL's numbering, as the file stores them.
struct BlendFunc {
    static constexpr std::uint32_t kZero = 0, kOne = 1, kSrcAlpha = 0x0302, kOneMinusSrcAlpha = 0x0303;
    std::uint32_t source = kSrcAlpha;
    std::uint32_t destination = kOneMinusSrcAlpha;
    constexpr bool operator==(const BlendFunc&) const = default;
};

// Largest maxParticles accepted; a file asking for more gets this many (and a log line).
constexpr int kMaxParticlesLimit = 10000;

// Angles are in degrees. `angle` is the direction of emission, counter-clockwise from +x with y up
// (90 = upwards); particle rotation is clockwise, like a node's. Times are in seconds, distances in
// points, colours in 0..1. Each ...Variance is the half-width of a uniform spread around its value.
struct ParticleConfig {
    EmitterMode mode = EmitterMode::Gravity;
    int maxParticles = 100;
    float duration = -1;  // seconds of emission; negative: forever
    float lifespan = 1, lifespanVariance = 0;
    float angle = 90, angleVariance = 0;
    // Where the designer placed the emitter on its canvas; the particle system node starts there.
    Vec2 sourcePosition;
    Vec2 sourcePositionVariance;  // gravity mode: spawn points spread ± this around the source

    // Gravity mode.
    Vec2 gravity;
    float speed = 0, speedVariance = 0;
    float radialAcceleration = 0, radialAccelVariance = 0;
    float tangentialAcceleration = 0, tangentialAccelVariance = 0;

    // Radius mode: particles circle the source, from maxRadius inwards to minRadius over their life.
    float maxRadius = 0, maxRadiusVariance = 0;
    float minRadius = 0, minRadiusVariance = 0;
    float rotatePerSecond = 0, rotatePerSecondVariance = 0;

    Color4F startColor{1, 1, 1, 1}, startColorVariance{0, 0, 0, 0};
    Color4F finishColor{1, 1, 1, 1}, finishColorVariance{0, 0, 0, 0};
    static constexpr float kFinishSizeSameAsStart = -1;
    float startSize = 32, startSizeVariance = 0;
    float finishSize = kFinishSizeSameAsStart, finishSizeVariance = 0;
    float rotationStart = 0, rotationStartVariance = 0;
    float rotationEnd = 0, rotationEndVariance = 0;

    BlendFunc blend;
    ParticlePositionType positionType = ParticlePositionType::Free;
    bool yCoordFlipped = false;

    std::string textureFileName;
    Image texture;  // straight-alpha RGBA; after loading always a usable picture
    TextureSource textureSource = TextureSource::Dot;

    bool isAdditive() const { return blend.destination == BlendFunc::kOne; }
    // Particles per second: a full set over one lifespan.
    float emissionRate() const { return lifespan > 0 ? static_cast<float>(maxParticles) / lifespan : 0.0f; }
};

// Loads a texture file named by a particle file; nullopt when it cannot.
using ParticleTextureResolver = std::function<std::optional<Image>(const std::string& textureFileName)>;

// Parses a particle file. Malformed XML, or a property list that is not a particle dictionary (a
// sprite sheet's "frames"/"metadata", say), is a `warn` ("particle file", nameForLog) and nullopt.
std::optional<ParticleConfig> loadParticleConfig(std::span<const std::uint8_t> xml, const std::string& nameForLog,
                                                 const ParticleTextureResolver& resolveTexture = {});

}  // namespace engine
