// Particle emission and motion.
#include "engine/particles/ParticleEmitter.hpp"

#include <algorithm>
#include <cmath>

#include "engine/particles/EmbeddedTexture.hpp"

namespace engine {
namespace {

// Longer than any effect needs, short enough that microsecond arithmetic cannot overflow.
constexpr float kMaxSeconds = 1e6f;

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

Color4F add(Color4F c, Color4F d, float k) { return {c.r + d.r * k, c.g + d.g * k, c.b + d.b * k, c.a + d.a * k}; }

Color4F clamp01(Color4F c) { return {clamp01(c.r), clamp01(c.g), clamp01(c.b), clamp01(c.a)}; }

Vec2 polar(float radians, float length) { return {std::cos(radians) * length, std::sin(radians) * length}; }

}  // namespace

// The state steps by a fixed odd constant, so it passes through all 2^64 values before repeating;
// the shifts and multiplications then scramble it into the result.
std::uint64_t ParticleRandom::next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// The top 24 bits fit a float exactly: 0 gives -1, 8388608 gives 0, and the largest value,
// 16777215, stays just below 1.
float ParticleRandom::spread() {
    return static_cast<float>(next() >> 40) * (2.0f / 16777216.0f) - 1.0f;  // 24 random bits
}

ParticleEmitter::ParticleEmitter() : random_(kDefaultSeed) {
    config_.maxParticles = 0;
    config_.texture = softDot();
}

ParticleEmitter::ParticleEmitter(ParticleConfig config, std::uint64_t seed)
    : config_(std::move(config)), random_(seed) {
    // A negative count would turn into a huge size in the reserve below.
    config_.maxParticles = std::clamp(config_.maxParticles, 0, kMaxParticlesLimit);
    config_.lifespan = std::clamp(config_.lifespan, 0.0f, kMaxSeconds);
    config_.lifespanVariance = std::clamp(config_.lifespanVariance, -kMaxSeconds, kMaxSeconds);
    if (config_.texture.empty()) {
        config_.texture = softDot();
        config_.textureSource = TextureSource::Dot;
    }
    // Each particle costs this much in emit(). At zero, a tiny positive lifespan would let the
    // loop there run forever, as spawn() discards particles with no time left.
    lifespanMicros_ = std::max<Micros>(1, secondsToMicros(config_.lifespan));
    durationMicros_ = config_.duration < 0 ? -1 : secondsToMicros(std::min(config_.duration, kMaxSeconds));
    particles_.reserve(static_cast<std::size_t>(config_.maxParticles));
    fire();
}

// The generator is not reseeded, so a restart carries on the random sequence and its particles
// differ from those of the first run.
void ParticleEmitter::fire() {
    particles_.clear();
    elapsed_ = 0;
    owed_ = 0;
    emitting_ = config_.maxParticles > 0 && config_.lifespan > 0;
}

void ParticleEmitter::stop() {
    emitting_ = false;
    owed_ = 0;
}

// Live particles move before new ones are born, so a newborn stays at its birth values until the
// next update. elapsed_ advances last because emit() needs the time at the start of the step.
void ParticleEmitter::update(Micros dt) {
    if (dt <= 0) return;
    float seconds = static_cast<float>(microsToSeconds(dt));
    // Compact in place, keeping the draw order of the survivors.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < particles_.size(); ++i) {
        Particle& p = particles_[i];
        p.timeLeft -= dt;
        if (p.timeLeft <= 0) continue;
        advance(p, seconds);
        if (kept != i) particles_[kept] = p;
        ++kept;
    }
    particles_.erase(particles_.begin() + static_cast<std::ptrdiff_t>(kept), particles_.end());
    if (emitting_) emit(dt);
    elapsed_ += dt;
}

// Emits what the part of this step that lies inside the duration has earned.
void ParticleEmitter::emit(Micros dt) {
    Micros window = dt;
    // With a duration of 1 s, 0.95 s elapsed and a step of 0.1 s, only 0.05 s earns particles.
    if (durationMicros_ >= 0) window = std::clamp<Micros>(durationMicros_ - elapsed_, 0, dt);
    // Beyond one lifespan of emission the array is full anyway; the cap keeps the product small.
    owed_ += std::min(window, lifespanMicros_) * config_.maxParticles;
    const auto capacity = static_cast<std::size_t>(config_.maxParticles);
    // With 100 particles, a 2 s lifespan and 16000 µs steps, each step earns 1600000 against a
    // cost of 2000000: none on the first, one on the second, with 1200000 carried over. A particle
    // that spawn() discards is still paid for, so the loop ends.
    while (owed_ >= lifespanMicros_ && particles_.size() < capacity) {
        spawn();
        owed_ -= lifespanMicros_;
    }
    // While the array is full, credit stops at one particle, so a long full spell is not followed
    // by a burst.
    if (particles_.size() >= capacity) owed_ = std::min(owed_, lifespanMicros_);
    if (durationMicros_ >= 0 && elapsed_ + dt >= durationMicros_) emitting_ = false;
}

void ParticleEmitter::spawn() {
    const ParticleConfig& c = config_;
    Particle p;
    // A lifespan of 1 with variance 2 and a draw of -0.75 gives -0.5, raised to 0 and dropped
    // further down.
    float life = std::max(0.0f, c.lifespan + c.lifespanVariance * random_.spread());
    p.timeLeft = secondsToMicros(life);
    p.origin = source_;
    p.position =
        source_ + Vec2{c.sourcePositionVariance.x * random_.spread(), c.sourcePositionVariance.y * random_.spread()};

    // Braced lists evaluate left to right, which fixes the order of the draws. Adding, removing or
    // reordering draws changes every later particle for the same seed.
    Color4F spreadStart{random_.spread(), random_.spread(), random_.spread(), random_.spread()};
    Color4F spreadEnd{random_.spread(), random_.spread(), random_.spread(), random_.spread()};
    auto vary = [](Color4F base, Color4F var, Color4F r) {
        return clamp01(Color4F{base.r + var.r * r.r, base.g + var.g * r.g, base.b + var.b * r.b, base.a + var.a * r.a});
    };
    p.color = vary(c.startColor, c.startColorVariance, spreadStart);
    Color4F end = vary(c.finishColor, c.finishColorVariance, spreadEnd);

    p.size = std::max(0.0f, c.startSize + c.startSizeVariance * random_.spread());
    float endSize = std::max(0.0f, c.finishSize + c.finishSizeVariance * random_.spread());
    // Tested on the configured value, before variance, so the particle keeps its own varied start
    // size and finishSizeVariance has no effect.
    if (c.finishSize == ParticleConfig::kFinishSizeSameAsStart) endSize = p.size;
    p.rotation = c.rotationStart + c.rotationStartVariance * random_.spread();
    float endRotation = c.rotationEnd + c.rotationEndVariance * random_.spread();

    if (c.mode == EmitterMode::Gravity)
        initGravity(p);
    else
        initRadius(p, life);
    // Leaving before the divisions below keeps a zero life out of them.
    if (p.timeLeft <= 0) return;  // a life spread below zero: the slot stays free

    // Rates are per second: a size going from 32 to 0 over 2 s changes by -16.
    p.colorSpeed = {(end.r - p.color.r) / life, (end.g - p.color.g) / life, (end.b - p.color.b) / life,
                    (end.a - p.color.a) / life};
    p.sizeSpeed = (endSize - p.size) / life;
    p.rotationSpeed = (endRotation - p.rotation) / life;
    particles_.push_back(p);
}

void ParticleEmitter::initGravity(Particle& p) {
    const ParticleConfig& c = config_;
    float direction = degreesToRadians(c.angle + c.angleVariance * random_.spread());
    p.velocity = polar(direction, c.speed + c.speedVariance * random_.spread());
    p.radialAccel = c.radialAcceleration + c.radialAccelVariance * random_.spread();
    p.tangentialAccel = c.tangentialAcceleration + c.tangentialAccelVariance * random_.spread();
}

// The circle is centred on the source; the spawn spread does not apply in this mode.
void ParticleEmitter::initRadius(Particle& p, float life) {
    const ParticleConfig& c = config_;
    p.angle = degreesToRadians(c.angle + c.angleVariance * random_.spread());
    p.radius = c.maxRadius + c.maxRadiusVariance * random_.spread();
    float endRadius = c.minRadius + c.minRadiusVariance * random_.spread();
    p.angleSpeed = degreesToRadians(c.rotatePerSecond + c.rotatePerSecondVariance * random_.spread());
    // spawn() calls this before dropping dead particles, so life may be zero here. From radius 100
    // to 20 over 2 s the rate is -40.
    p.radiusSpeed = life > 0 ? (endRadius - p.radius) / life : 0.0f;
    p.position = p.origin + polar(p.angle, p.radius);
}

void ParticleEmitter::advance(Particle& p, float seconds) const {
    if (config_.mode == EmitterMode::Gravity) {
        Vec2 offset = p.position - p.origin;
        float length = offset.length();
        // A particle exactly on its origin has no outward direction; a zero vector leaves it to
        // gravity alone instead of dividing by zero.
        Vec2 radial = length > 0 ? offset / length : Vec2{};
        Vec2 tangential{-radial.y, radial.x};  // a quarter turn counter-clockwise
        Vec2 accel = config_.gravity + radial * p.radialAccel + tangential * p.tangentialAccel;
        // Velocity changes first and the new value moves the particle, so paths depend slightly on
        // step length: from rest, an acceleration of 100 over 0.1 s gives speed 10 and a move of
        // 1.
        p.velocity += accel * seconds;
        p.position += p.velocity * seconds;
    } else {
        p.angle += p.angleSpeed * seconds;
        p.radius += p.radiusSpeed * seconds;
        // Rebuilt from angle and radius each step, so position itself gathers no error.
        p.position = p.origin + polar(p.angle, p.radius);
    }
    p.color = clamp01(add(p.color, p.colorSpeed, seconds));
    p.size = std::max(0.0f, p.size + p.sizeSpeed * seconds);
    p.rotation += p.rotationSpeed * seconds;
}

}  // namespace engine
