// The particle simulation: emission rate and count, stop/fire/duration, motion in both modes,
// interpolation over a life, determinism, and no allocation once running.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include "engine/particles/EmbeddedTexture.hpp"
#include "engine/particles/ParticleEmitter.hpp"

// Counts every allocation of this test program, so a steady emitter can be shown to make none.
// (GCC cannot see that this new and delete are a pair once they are inlined together.)
namespace {
// The initial value is a constant, so the counter is ready before the constructors of other
// globals allocate.
std::atomic<long> gAllocations{0};
}
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
// The default array new ends up here as well, so vectors and arrays are both counted. A zero size
// asks for one byte, because malloc(0) may return null and that would be mistaken for running out
// of memory.
void* operator new(std::size_t size) {
    ++gAllocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
// The compiler may call this sized form instead of the plain one. Both must free memory that came
// from malloc above.
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using engine::Micros;
using engine::ParticleConfig;
using engine::ParticleEmitter;

namespace {

constexpr Micros kFrame = 20'000;  // 50 frames a second: whole frames make whole seconds

// A plain emitter: no spread, no motion, white, so each test sets only what it looks at.
ParticleConfig still(int maxParticles, float lifespan) {
    // The emission rate follows from the two arguments, maxParticles / lifespan: still(100, 2.0f)
    // makes 50 a second. The duration keeps its default, and the tests count on that to go on
    // emitting until stop().
    ParticleConfig c;
    c.maxParticles = maxParticles;
    c.lifespan = lifespan;
    c.texture = engine::softDot(4);
    return c;
}

// The last step is cut short so the steps add up to exactly `total`: 3'000'000 in frames of 16'667
// makes 179 whole frames and one of 16'607. A total of zero makes no update at all.
void run(ParticleEmitter& e, Micros total, Micros frame = kFrame) {
    for (Micros t = 0; t < total; t += frame) e.update(std::min(frame, total - t));
}

// The first particle of a 100-a-second emitter once it has lived `age`, in 1 ms steps. Survivors
// keep their order, so the oldest is the first.
engine::Particle agedParticle(ParticleEmitter& e, Micros age) {
    while (e.particles().empty()) e.update(1'000);
    // Small steps keep the motion close to the exact curve. Under an acceleration of 100, a
    // first-order step of 1 ms is off by about 100 * 1 * 0.001 / 2 = 0.05 points after a second,
    // inside the tests' 0.2. The particle must outlive `age`, or the front would be a younger one.
    run(e, age, 1'000);
    // Returned by value, so the result stays good after the emitter is updated or destroyed.
    return e.particles().front();
}

// 1000 / 10 s gives 100 a second, and a 10 s life means none dies while a test ages one for a
// second.
ParticleConfig hundredASecond() { return still(1000, 10.0f); }

std::string show(engine::Vec2 v) { return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ")"; }

}  // namespace

TEST(ParticleEmitter, EmitsMaxParticlesPerLifespanAndNeverMore) {
    ParticleEmitter e(still(100, 2.0f));  // 50 a second
    struct Step {
        Micros until;
        std::size_t expected;
    };
    Micros now = 0;
    // The times are absolute, so each run covers only the gap since the last check. At 1.99 s,
    // 99.5 particles are due and only the 99 whole ones exist; by 6 s the cap of 100 holds.
    for (Step s :
         {Step{20'000, 1}, Step{500'000, 25}, Step{1'000'000, 50}, Step{1'990'000, 99}, Step{6'000'000, 100}}) {
        run(e, s.until - now);
        now = s.until;
        EXPECT_EQ(e.particles().size(), s.expected) << "at " << now << " us";
    }
    // 200 frames are 4 s, two whole lifetimes, so every particle is replaced while the bounds are
    // checked. One missing is allowed, since a death and the birth that fills its place can fall
    // in different frames.
    for (int i = 0; i < 200; ++i) {
        e.update(kFrame);
        ASSERT_LE(e.particles().size(), 100u);
        ASSERT_GE(e.particles().size(), 99u) << "steady state keeps the emitter full";
    }
}

TEST(ParticleEmitter, EmissionCountDoesNotDependOnFrameLength) {
    // A 1 ms frame is due only 0.1 of a particle, so the fraction has to carry over between
    // updates; a 1 s frame must emit 100 at once. After 3 s nothing has reached its 10 s life, so
    // the count is the number born.
    for (Micros frame : {Micros{1'000}, Micros{16'667}, Micros{33'333}, Micros{250'000}, Micros{1'000'000}}) {
        ParticleEmitter e(still(1000, 10.0f));  // 100 a second
        run(e, 3'000'000, frame);
        EXPECT_EQ(e.particles().size(), 300u) << "frames of " << frame << " us";
    }
}

TEST(ParticleEmitter, StopLetsLiveParticlesFinishThenIsInactive) {
    ParticleEmitter e(still(50, 1.0f));
    run(e, 500'000);
    ASSERT_EQ(e.particles().size(), 25u);
    e.stop();
    EXPECT_FALSE(e.isEmitting());
    EXPECT_TRUE(e.isActive()) << "live particles keep the emitter active";
    // Births come every 20 ms from 0.02 s to 0.5 s. At 1.1 s those born at 0.02, 0.04, 0.06, 0.08
    // and 0.10 s have had their second, which leaves 20 of 25.
    run(e, 600'000);
    EXPECT_EQ(e.particles().size(), 20u) << "the five born first should have died and none been born";
    run(e, 400'000);
    EXPECT_TRUE(e.particles().empty());
    EXPECT_FALSE(e.isActive());
}

TEST(ParticleEmitter, FireRestartsFromNothing) {
    ParticleEmitter e(still(50, 1.0f));
    run(e, 600'000);
    e.stop();
    // Two seconds outlast the one-second life, so fire() starts from an emitter that is both
    // stopped and empty.
    run(e, 2'000'000);
    ASSERT_FALSE(e.isActive());
    e.fire();
    EXPECT_TRUE(e.isActive());
    EXPECT_EQ(e.elapsed(), 0);
    // 0.2 s at 50 a second gives 10, which holds only if fire() also drops any time or fraction
    // left from the first run.
    run(e, 200'000);
    EXPECT_EQ(e.particles().size(), 10u);
    e.fire();
    EXPECT_TRUE(e.particles().empty()) << "fire() clears the live particles";
}

TEST(ParticleEmitter, DurationEndsEmissionAtTheExactCount) {
    ParticleConfig c = still(100, 1.0f);  // 100 a second
    c.duration = 0.5f;
    ParticleEmitter e(c);
    run(e, 480'000);
    EXPECT_TRUE(e.isEmitting());
    // This 25th frame ends exactly at 0.5 s. It must still emit its two particles and also end the
    // emission.
    run(e, 20'000);
    EXPECT_FALSE(e.isEmitting()) << "emission should stop at 0.5 s";
    EXPECT_EQ(e.particles().size(), 50u);
    // The clock now reads 1.48 s, so all born up to 0.48 s are gone.
    run(e, 980'000);
    EXPECT_EQ(e.particles().size(), 2u) << "the last frame's two particles, born at 0.5 s, live until 1.5 s";
    run(e, 20'000);
    EXPECT_EQ(e.particles().size(), 0u);
    EXPECT_FALSE(e.isActive());
    c.duration = 0.5f;
    ParticleEmitter oneStep(c);
    // Three seconds at this rate would be 300 births and the cap would allow 100, so a count of 50
    // can only come from the duration. All fifty are alive although the step is longer than their
    // life: a step does not age away what it has just emitted.
    oneStep.update(3'000'000);
    EXPECT_EQ(oneStep.particles().size(), 50u) << "one long step emits only what the duration allows";
}

TEST(ParticleEmitter, GravityAndSpeedMoveParticlesTheRightWay) {
    struct Case {
        const char* label;
        engine::Vec2 gravity;
        float angle, speed;
        engine::Vec2 expected;  // offset from the source after 1 s
    };
    // Expected offsets are speed * t + gravity * t² / 2 at t = 1. The last case gives 100 - 200 /
    // 2 = 0, back at the source.
    const Case cases[] = {
        {"falls under negative y gravity", {0, -100}, 90, 0, {0, -50}},
        {"drifts right under x gravity", {40, 0}, 90, 0, {20, 0}},
        {"flies along angle 0 (+x)", {0, 0}, 0, 100, {100, 0}},
        {"flies up along angle 90", {0, 0}, 90, 100, {0, 100}},
        {"flies left along angle 180", {0, 0}, 180, 30, {-30, 0}},
        {"thrown up, pulled back", {0, -200}, 90, 100, {0, 0}},
    };
    const engine::Vec2 source{300, 200};
    for (const Case& c : cases) {
        ParticleConfig config = hundredASecond();
        config.gravity = c.gravity;
        config.angle = c.angle;
        config.speed = c.speed;
        ParticleEmitter e(config);
        e.setSourcePosition(source);
        // Subtracting a source away from the origin also shows that particles start from it.
        engine::Vec2 got = agedParticle(e, 1'000'000).position - source;
        EXPECT_NEAR(got.x, c.expected.x, 0.2f) << c.label << ": expected " << show(c.expected) << ", got " << show(got);
        EXPECT_NEAR(got.y, c.expected.y, 0.2f) << c.label << ": expected " << show(c.expected) << ", got " << show(got);
    }
}

TEST(ParticleEmitter, RadialAccelerationPushesOutAndTangentialTurnsCounterClockwise) {
    ParticleConfig base = hundredASecond();
    // The particle needs some speed, as one resting on the source has no outward direction. Along
    // +x, radial means +x and tangential means +y.
    base.angle = 0;
    base.speed = 50;  // moving out along +x
    ParticleConfig radial = base, tangential = base;
    radial.radialAcceleration = 100;
    tangential.tangentialAcceleration = 100;
    ParticleEmitter plain(base), pushed(radial), turned(tangential);
    engine::Vec2 p0 = agedParticle(plain, 1'000'000).position;
    engine::Vec2 p1 = agedParticle(pushed, 1'000'000).position;
    engine::Vec2 p2 = agedParticle(turned, 1'000'000).position;
    EXPECT_NEAR(p0.x, 50, 0.1f);
    // 50 * 1 + 100 * 1² / 2 = 100.
    EXPECT_NEAR(p1.x, 100, 0.2f) << "radial 100 adds 50 points of travel in a second, got " << show(p1);
    EXPECT_NEAR(p1.y, 0, 1e-3f);
    EXPECT_GT(p2.y, 10) << "tangential acceleration should bend the path towards +y, got " << show(p2);
    // Once the path bends off the x axis, the sideways push leans back towards -x, so the turned
    // particle falls behind the plain one.
    EXPECT_LT(p2.x, p0.x);
}

TEST(ParticleEmitter, RadiusModeCirclesTheSourceFromMaxToMinRadius) {
    ParticleConfig c = hundredASecond();
    c.mode = engine::EmitterMode::Radius;
    c.lifespan = 2;
    c.maxParticles = 200;  // still 100 a second
    c.angle = 0;
    c.maxRadius = 100;
    c.minRadius = 20;
    c.rotatePerSecond = 90;
    ParticleEmitter e(c);
    e.setSourcePosition({50, 50});
    engine::Vec2 offset = agedParticle(e, 1'000'000).position - engine::Vec2{50, 50};
    // Halfway from 100 to 20 is 60. The radius shrinks by 0.04 and the angle turns by 0.09 degrees
    // in each 1 ms step, so the tolerances allow about two steps.
    EXPECT_NEAR(offset.length(), 60, 0.1f) << "halfway through its life, got " << show(offset);
    EXPECT_NEAR(engine::radiansToDegrees(offset.angle()), 90, 0.2f)
        << "a quarter turn in one second, got " << show(offset);
}

TEST(ParticleEmitter, ColourSizeAndRotationRunFromStartToFinish) {
    ParticleConfig c = hundredASecond();
    c.lifespan = 2;
    c.maxParticles = 200;
    c.startColor = {1, 0, 0, 1};
    c.finishColor = {0, 0, 1, 0};
    c.startSize = 10;
    c.finishSize = 30;
    c.rotationStart = 0;
    c.rotationEnd = 180;
    ParticleEmitter e(c);
    engine::Particle p = agedParticle(e, 1'000'000);
    EXPECT_NEAR(p.color.r, 0.5f, 1e-3f);
    EXPECT_NEAR(p.color.b, 0.5f, 1e-3f);
    EXPECT_NEAR(p.color.a, 0.5f, 1e-3f);
    EXPECT_NEAR(p.size, 20, 1e-2f);
    EXPECT_NEAR(p.rotation, 90, 1e-2f);

    c.finishSize = ParticleConfig::kFinishSizeSameAsStart;
    ParticleEmitter same(c);
    // Taken as a real size, -1 would give (10 - 1) / 2 = 4.5 halfway through the life instead of
    // 10.
    EXPECT_NEAR(agedParticle(same, 1'000'000).size, 10, 1e-4f) << "finish size -1 keeps the start size";
}

TEST(ParticleEmitter, SameSeedSameParticlesOtherSeedOthers) {
    ParticleConfig c = still(300, 1.5f);
    c.lifespanVariance = 0.5f;
    c.angleVariance = 180;
    c.speed = 80;
    c.speedVariance = 40;
    c.gravity = {0, -50};
    c.sourcePositionVariance = {20, 5};
    c.startColorVariance = {0.3f, 0.3f, 0.3f, 0};
    c.startSizeVariance = 8;
    // A new emitter for each call starts the random sequence from its seed again. Position, red,
    // size and rotation are flattened into floats so that == compares them exactly, order
    // included.
    auto snapshot = [&](std::uint64_t seed) {
        ParticleEmitter e(c, seed);
        run(e, 3'000'000, 33'333);
        std::vector<float> values;
        for (const engine::Particle& p : e.particles())
            values.insert(values.end(), {p.position.x, p.position.y, p.color.r, p.size, p.rotation});
        return values;
    };
    std::vector<float> a = snapshot(ParticleEmitter::kDefaultSeed), b = snapshot(ParticleEmitter::kDefaultSeed);
    // Two empty snapshots would be equal and prove nothing.
    ASSERT_FALSE(a.empty());
    EXPECT_TRUE(a == b) << "two runs with one seed differ";
    EXPECT_FALSE(a == snapshot(12345)) << "another seed should give other particles";
}

TEST(ParticleEmitter, SteadyStateAllocatesNothing) {
    ParticleConfig c = still(500, 1.0f);
    c.lifespanVariance = 0.5f;
    c.speed = 40;
    c.angleVariance = 180;
    ParticleEmitter e(c);
    // Taken before the first update: the same pointer at the end shows the buffer was reserved at
    // construction and never moved.
    const engine::Particle* storage = e.particles().data();
    std::size_t capacity = e.capacity();
    ASSERT_GE(capacity, 500u);
    // Read after the emitter is built, so its own setup is not counted. Nothing that allocates may
    // be added between here and the second read.
    long before = gAllocations.load();
    run(e, 2'000'000, 16'667);
    e.stop();
    run(e, 500'000, 16'667);
    e.fire();
    run(e, 2'000'000, 16'667);
    EXPECT_EQ(gAllocations.load() - before, 0) << "updates, stop and fire must not allocate";
    EXPECT_EQ(e.capacity(), capacity);
    EXPECT_EQ(e.particles().data(), storage);
}

TEST(ParticleEmitter, DegenerateConfigsStayQuietAndInactive) {
    ParticleEmitter empty;
    empty.update(kFrame);
    EXPECT_FALSE(empty.isActive());
    EXPECT_FALSE(empty.texture().empty()) << "even an empty emitter has something to draw with";

    // A rate of maxParticles / lifespan would be zero, a division by zero and negative in turn;
    // none may emit or stay active.
    for (const ParticleConfig& c : {still(0, 1.0f), still(10, 0.0f), still(10, -3.0f)}) {
        ParticleEmitter e(c);
        run(e, 1'000'000);
        EXPECT_FALSE(e.isActive()) << c.maxParticles << " particles living " << c.lifespan << " s";
        EXPECT_TRUE(e.particles().empty());
    }
    ParticleConfig negativeLives = still(100, 0.1f);
    negativeLives.lifespanVariance = 10;  // most lives spread below zero
    ParticleEmitter e(negativeLives);
    run(e, 1'000'000);
    for (const engine::Particle& p : e.particles()) EXPECT_GT(p.timeLeft, 0);
    // 100 / 0.1 s asks for 1000 a second, so the cap is under pressure throughout the run.
    EXPECT_LE(e.particles().size(), 100u);
}
