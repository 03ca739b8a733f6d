// The particle simulation behind a particle system node: emission at maxParticles / lifespan per
// second for `duration` seconds (or forever), gravity mode (gravity, speed, radial and tangential
// acceleration) and radius mode (particles circling their birth point from maxRadius to minRadius),
// colour, size and rotation running from start to finish values over each particle's life.
//
// Deterministic: randomness comes from the emitter's own generator with a fixed default seed, and
// time is whole microseconds, so the same config, seed and frame times give the same particles.
// Allocation-free once constructed: the particle array is reserved to maxParticles up front.
// Positions are in the emitter's own space (the node's), whatever position type the file names.
// Main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/base/Color.hpp"
#include "engine/base/Geometry.hpp"
#include "engine/base/Time.hpp"
#include "engine/particles/ParticleConfig.hpp"

namespace engine {

struct Particle {
    // What the renderer draws.
    Vec2 position;
    Color4F color;
    float size = 0;      // side of the square, in points
    float rotation = 0;  // degrees, clockwise

    // Motion, per second.
    Vec2 origin;  // the source position at birth: centre of radial forces and of the circle
    Vec2 velocity;
    float radialAccel = 0, tangentialAccel = 0;
    float angle = 0, angleSpeed = 0;    // radius mode, radians
    float radius = 0, radiusSpeed = 0;  // radius mode
    Color4F colorSpeed{0, 0, 0, 0};
    float sizeSpeed = 0, rotationSpeed = 0;
    Micros timeLeft = 0;
};

// A small, fast generator (splitmix64) so results never depend on the C library.
class ParticleRandom {
public:
    explicit ParticleRandom(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next();
    // Uniform in [-1, 1).
    float spread();

private:
    std::uint64_t state_;
};

class ParticleEmitter {
public:
    static constexpr std::uint64_t kDefaultSeed = 0x7e55a1e5ULL;

    // An empty emitter: no particles, inactive.
    ParticleEmitter();
    // Starts emitting at once (as fire() does).
    explicit ParticleEmitter(ParticleConfig config, std::uint64_t seed = kDefaultSeed);

    // Restarts: clears the particles and emits again from the beginning of the duration.
    void fire();
    // Stops emitting; the live particles finish their lives.
    void stop();
    // Emitting, or still showing particles.
    bool isActive() const { return emitting_ || !particles_.empty(); }
    bool isEmitting() const { return emitting_; }

    void update(Micros dt);

    // Where new particles are born, in the emitter's space. Live particles keep their own origin.
    void setSourcePosition(Vec2 p) { source_ = p; }
    Vec2 sourcePosition() const { return source_; }

    std::span<const Particle> particles() const { return particles_; }
    std::size_t capacity() const { return particles_.capacity(); }
    const ParticleConfig& config() const { return config_; }
    const Image& texture() const { return config_.texture; }
    BlendFunc blendFunc() const { return config_.blend; }
    bool isAdditive() const { return config_.isAdditive(); }
    // Virtual time since the last fire().
    Micros elapsed() const { return elapsed_; }

private:
    void advance(Particle& p, float seconds) const;
    void emit(Micros dt);
    void spawn();
    void initGravity(Particle& p);
    void initRadius(Particle& p, float life);

    ParticleConfig config_;
    ParticleRandom random_;
    std::vector<Particle> particles_;
    Vec2 source_;
    Micros elapsed_ = 0;
    Micros durationMicros_ = -1;  // negative: forever
    Micros lifespanMicros_ = 1;
    // Emission owed, in particle·microseconds: each particle costs lifespanMicros_, and every
    // microsecond of emission earns maxParticles. Integer, so the count never drifts.
    std::int64_t owed_ = 0;
    bool emitting_ = false;
};

}  // namespace engine
