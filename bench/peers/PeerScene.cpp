// The peer scene: pictures, placements, particles and the per-frame instance list.
#include "PeerScene.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/particles/ParticleSystem.hpp"
#include "engine/storage/FileUtils.hpp"

namespace peers {
namespace {

// In microseconds, one frame at 30 a second; the 60 warm-up steps in the constructor thus play
// about two seconds.
constexpr engine::Micros kFrame = 33333;
constexpr float kDegreesPerFrame = 6.0f;  // a turn every two seconds at 30 frames a second

// A soft-edged disc in its own colour, so blending shows at every edge.
engine::Image spritePicture(int index) {
    engine::Image image{64, 64, std::vector<std::uint8_t>(64 * 64 * 4)};
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            std::size_t i = image.offset(x, y);
            // Distance from the middle of the picture, which lies between pixels 31 and 32 on both
            // axes.
            float d = std::hypot(static_cast<float>(x) - 31.5f, static_cast<float>(y) - 31.5f);
            // Opaque up to a distance of 27, clear from 31 on, with a linear ramp between: a
            // distance of 29 gives 0.5, stored as 128.
            float alpha = std::clamp((31.0f - d) / 4.0f, 0.0f, 1.0f);
            // Fits a byte up to index 21, which gives 252; a larger index would wrap round.
            image.rgba[i] = static_cast<std::uint8_t>(index * 12);
            image.rgba[i + 1] = static_cast<std::uint8_t>(255 - index * 12);
            image.rgba[i + 2] = static_cast<std::uint8_t>(x * 4);
            image.rgba[i + 3] = static_cast<std::uint8_t>(std::lround(alpha * 255.0f));
        }
    return image;
}

}  // namespace

PeerScene::PeerScene(const std::string& assetRoot) {
    // The particle files below are named by relative paths, so the root must be set before they
    // are loaded.
    engine::FileUtils::instance().setAssetRoot(assetRoot);
    for (int i = 0; i < kSpritePictures; ++i) {
        engine::Image image = spritePicture(i);
        pictures_.push_back({"sprite" + std::to_string(i), image, engine::premultiplied(image)});
    }
    // Scattered by arithmetic instead of random numbers, so every process gets the same layout:
    // sprite 25 lies at (25, 145). x stays within 20 to 939 and y within 20 to 619.
    for (int i = 0; i < kSprites; ++i)
        sprites_.push_back(
            {static_cast<float>((i * 37) % 920 + 20), static_cast<float>((i * 53) % 600 + 20), i % kSpritePictures});
    const char* files[] = {"particles/dressSparkleR.plist", "particles/effect_touxiang_star.plist",
                           "particles/onPodium.plist",      "particles/moveParticle.plist",
                           "particles/tinySound.plist",     "particles/heartFall.plist"};
    std::map<std::string, int> byFile;  // systems drawing the same picture file share it
    for (int i = 0; i < kParticleSystems; ++i) {
        engine::RefPtr<engine::ParticleSystem> system(engine::ParticleSystem::create(files[i % 6]));
        system->setPosition(static_cast<float>(96 * i + 48), 320);
        const engine::ParticleConfig& config = system->emitter().config();
        // A config that names no picture file is keyed by its own plist path, so only systems made
        // from that same plist share its picture.
        std::string key = config.textureFileName.empty() ? files[i % 6] : config.textureFileName;
        // The value offered is the index the next picture would get, so a new picture must be
        // appended at once. For a known key emplace changes nothing and returns the earlier index.
        auto [it, fresh] = byFile.emplace(key, static_cast<int>(pictures_.size()));
        if (fresh) pictures_.push_back({key, config.texture, engine::premultiplied(config.texture)});
        systemPictures_.push_back(it->second);
        systems_.push_back(system);
    }
    for (int i = 0; i < 60; ++i) advance();  // the particles fill up
    // advance() also counted the warm-up frames; resetting the count starts the sprites at their
    // first angles while the particles stay filled up.
    frame_ = 0;
}

// Defined where ParticleSystem is a complete type, which letting go of the systems requires.
PeerScene::~PeerScene() = default;

void PeerScene::advance() {
    ++frame_;
    for (auto& system : systems_) system->update(kFrame);
}

float PeerScene::spriteRotation(int sprite) const {
    // Neighbouring sprites are 7 degrees apart: sprite 10 at frame 50 has 300 + 70 = 370, which
    // wraps to 10.
    return std::fmod(static_cast<float>(frame_) * kDegreesPerFrame + static_cast<float>(sprite * 7), 360.0f);
}

// The order of the list is the drawing order: all sprites first, then the particles system by
// system. The caller's vector is cleared but keeps its capacity for the next frame.
void PeerScene::instances(std::vector<Instance>& out) const {
    out.clear();
    for (int i = 0; i < kSprites; ++i) {
        const SpritePlacement& s = sprites_[static_cast<std::size_t>(i)];
        out.push_back({s.picture, Blend::Alpha, s.x, s.y, 64, 64, spriteRotation(i), 255, 255, 255, 255});
    }
    // Clamped first, because a value outside 0 to 1 would wrap when narrowed to a byte; 0.5
    // becomes 128.
    auto channel = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    for (std::size_t k = 0; k < systems_.size(); ++k) {
        const engine::ParticleSystem& system = *systems_[k];
        Blend blend = system.emitter().isAdditive() ? Blend::Additive : Blend::Alpha;
        engine::Vec2 at = system.position();
        for (const engine::Particle& p : system.emitter().particles()) {
            // Particles without size or opacity would show nothing, so no renderer is given a quad
            // for them.
            if (p.size <= 0.0f || p.color.a <= 0.0f) continue;
            out.push_back({systemPictures_[k], blend, at.x + p.position.x, at.y + p.position.y, p.size, p.size,
                           p.rotation, channel(p.color.r), channel(p.color.g), channel(p.color.b), channel(p.color.a)});
        }
    }
}

void corners(const Instance& in, float out[8]) {
    float radians = in.rotation * 3.14159265f / 180.0f;
    float c = std::cos(radians), s = std::sin(radians);
    float hw = in.width / 2, hh = in.height / 2;
    // Bottom left, bottom right, top left, top right: the index pattern and texture coordinates of
    // the bare loops rely on this order.
    const float local[8] = {-hw, -hh, hw, -hh, -hw, hh, hw, hh};
    for (int i = 0; i < 4; ++i) {
        float x = local[i * 2], y = local[i * 2 + 1];
        // Clockwise on screen with y up.
        out[i * 2] = in.x + x * c + y * s;
        // At 90 degrees the corner (-32, -32) moves to (-32, 32), from bottom left to top left,
        // which is a clockwise turn.
        out[i * 2 + 1] = in.y - x * s + y * c;
    }
}

}  // namespace peers
