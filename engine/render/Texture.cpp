// Texture loading through the search paths, with the magenta placeholder for missing pictures.
#include "engine/render/Texture.hpp"

#include <filesystem>

#include "engine/base/Trace.hpp"
#include "engine/render/Image.hpp"
#include "engine/storage/FileUtils.hpp"

namespace engine {

Texture::Texture(std::string name, int width, int height, std::vector<std::uint8_t> rgba, bool placeholder)
    : name_(std::move(name)), width_(width), height_(height), pixels_(std::move(rgba)), placeholder_(placeholder) {}

Texture::~Texture() {
    if (glName && releaseHook_) releaseHook_(glName);
}

std::uint8_t Texture::alphaAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4 + 3];
}

TextureCache& TextureCache::instance() {
    static TextureCache cache;
    return cache;
}

RefPtr<Texture> TextureCache::placeholder(const std::string& name) {
    constexpr int kSide = 64;
    std::vector<std::uint8_t> px(kSide * kSide * 4);
    for (int i = 0; i < kSide * kSide; ++i) {
        px[i * 4 + 0] = 255;
        px[i * 4 + 1] = 0;
        px[i * 4 + 2] = 255;
        px[i * 4 + 3] = 255;
    }
    RefPtr<Texture> t(new Texture(name, kSide, kSide, std::move(px), true));
    t->release();  // RefPtr holds the only reference
    return t;
}

RefPtr<Texture> TextureCache::loadUncached(const std::string& path) {
    std::string error;
    std::optional<Image> image = decodePngFile(path, &error);
    if (!image) {
        logf("picture %s cannot be decoded: %s", path.c_str(), error.c_str());
        warn("picture", path);
        return placeholder(path);
    }
    RefPtr<Texture> t(new Texture(path, image->width, image->height, std::move(image->rgba), false));
    t->release();
    return t;
}

Texture* TextureCache::get(const std::string& name) {
    auto it = cache_.find(name);
    if (it != cache_.end()) return it->second.get();
    std::string path = resolver_ ? resolver_(name) : name;
    RefPtr<Texture> texture;
    // A path inside the application package is not on disk; the resolver found it there.
    bool present =
        !path.empty() && (FileUtils::instance().isPackagePath(path) || std::filesystem::is_regular_file(path));
    if (!present) {
        warn("picture", name);
        texture = placeholder(name);
    } else {
        texture = loadUncached(path);
    }
    Texture* raw = texture.get();
    cache_.emplace(name, std::move(texture));
    return raw;
}

void TextureCache::removeAll() { cache_.clear(); }

void TextureCache::remove(const std::string& name) { cache_.erase(name); }

}  // namespace engine
