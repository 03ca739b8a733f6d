// The particle system node: loading through the file utilities, the per-frame update and the quads.
#include "engine/particles/ParticleSystem.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/base/Trace.hpp"
#include "engine/render/Texture.hpp"
#include "engine/storage/FileUtils.hpp"

namespace engine {
namespace {

// Particle files are small; anything near this is not one.
constexpr std::size_t kMaxParticleFileBytes = std::size_t{8} << 20;

// Beside the particle file first (tools write a bare file name), then as an asset name.
std::optional<Image> loadTextureFor(const std::string& plistName, const std::string& textureName) {
    std::string folder = std::filesystem::path(plistName).parent_path().string();
    for (const std::string& candidate : {folder.empty() ? std::string() : folder + "/" + textureName, textureName}) {
        if (candidate.empty()) continue;
        std::string path = FileUtils::instance().fullPath(candidate);
        if (path.empty()) continue;
        std::string error;
        if (std::optional<Image> image = decodePngFile(path, &error)) return image;
        logf("particle texture %s: %s", path.c_str(), error.c_str());
    }
    return std::nullopt;
}

// Particle pictures are shared by what they hold, wherever they came from (a file, the data embedded
// in a particle file, the soft dot): the key is the size and a hash of the pixels, and a picture
// found under it is used only when its pixels are the same.
std::string contentKey(const Image& image) {
    std::uint64_t hash = 1469598103934665603ULL;  // FNV-1a
    for (std::uint8_t byte : image.rgba) hash = (hash ^ byte) * 1099511628211ULL;
    return "(particle picture) " + std::to_string(image.width) + "x" + std::to_string(image.height) + " " +
           std::to_string(hash);
}

Color4B vertexColor(const Particle& p, float opacity, Color3B tint, bool premultiply) {
    auto channel = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    float a = p.color.a * opacity;
    float k = premultiply ? a : 1.0f;
    return {channel(p.color.r * static_cast<float>(tint.r) / 255.0f * k),
            channel(p.color.g * static_cast<float>(tint.g) / 255.0f * k),
            channel(p.color.b * static_cast<float>(tint.b) / 255.0f * k), channel(a)};
}

}  // namespace

ParticleSystem* ParticleSystem::create(const std::string& plistName) {
    std::optional<std::string> text = FileUtils::instance().readFile(plistName, kMaxParticleFileBytes);
    if (!text) {
        warn("particle file", plistName);
        return make<ParticleSystem>();
    }
    auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(text->data()), text->size());
    std::optional<ParticleConfig> config = loadParticleConfig(
        bytes, plistName, [&](const std::string& textureName) { return loadTextureFor(plistName, textureName); });
    if (!config) return make<ParticleSystem>();  // the loader has warned
    return make<ParticleSystem>(std::move(*config), plistName);
}

ParticleSystem* ParticleSystem::createWithConfig(ParticleConfig config, const std::string& name) {
    return make<ParticleSystem>(std::move(config), name);
}

ParticleSystem::ParticleSystem() = default;

ParticleSystem::ParticleSystem(ParticleConfig config, const std::string& name) : emitter_(std::move(config)) {
    setPosition(emitter_.config().sourcePosition);
    const Image& image = emitter_.texture();
    TextureCache& cache = TextureCache::instance();
    std::string key = contentKey(image);
    Texture* known = cache.find(key);
    if (known && known->width() == image.width && known->height() == image.height && known->pixels() == image.rgba) {
        texture_ = known;
    } else {
        RefPtr<Texture> made(new Texture(name, image.width, image.height, image.rgba, false));
        made->release();  // the RefPtr holds the only reference
        texture_ = made;
        if (!known) cache.add(key, made);
    }
    scheduleUpdate();
}

ParticleSystem::~ParticleSystem() = default;

void ParticleSystem::update(Micros dt) {
    emitter_.update(dt);
    if (autoRemoveOnFinish_ && !emitter_.isActive() && parent()) {
        // Outlive the parent's reference until the end of the frame: we are inside our own update.
        retain();
        autorelease();
        removeFromParent();
    }
}

// One square per particle, centred on it and turned by its rotation (clockwise, like a node).
void ParticleSystem::draw(RenderQueue& queue, const Affine& world, float opacity, Color3B color) {
    if (!texture_ || opacity <= 0.0f) return;
    BlendMode blend = blendMode();
    const Rect uv{0, 0, 1, 1};
    for (const Particle& p : emitter_.particles()) {
        if (p.size <= 0.0f || p.color.a <= 0.0f) continue;
        float radians = degreesToRadians(p.rotation);
        float cs = std::cos(radians), sn = std::sin(radians);
        Affine local{cs, -sn, sn, cs, p.position.x, p.position.y};
        float half = p.size / 2.0f;
        RenderCommand& cmd = queue.addQuad(texture_.get(), blend);
        setQuad(cmd, world * local, Rect{-half, -half, p.size, p.size}, uv,
                vertexColor(p, opacity, color, blend == BlendMode::Premultiplied));
    }
}

}  // namespace engine
