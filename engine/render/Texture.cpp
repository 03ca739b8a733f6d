// Texture loading through the search paths, with the magenta placeholder for missing pictures.
#include "engine/render/Texture.hpp"

#include <filesystem>

#include "engine/base/Trace.hpp"
#include "engine/render/GlContext.hpp"
#include "engine/render/Image.hpp"
#include "engine/render/PictureDecoder.hpp"
#include "engine/render/TextureStore.hpp"
#include "engine/storage/FileUtils.hpp"

namespace engine {

Texture::Texture(std::string name, int width, int height, std::vector<std::uint8_t> rgba, bool placeholder)
    : name_(std::move(name)), width_(width), height_(height), pixels_(std::move(rgba)), placeholder_(placeholder) {
    TextureStore::instance().reserve(*this);
}

Texture::Texture(std::string name, int width, int height, std::shared_ptr<DecodeJob> job)
    : name_(std::move(name)), width_(width), height_(height), job_(std::move(job)), placeholder_(false) {
    TextureStore::instance().reserve(*this);
}

namespace {
std::vector<std::uint8_t> magenta(int width, int height) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i + 0] = 255;
        px[i + 1] = 0;
        px[i + 2] = 255;
        px[i + 3] = 255;
    }
    return px;
}
}  // namespace

void Texture::receiveDecoded() const {
    if (!job_) return;
    DecodedPicture& picture = job_->wait();
    if (picture.error.empty() && picture.straight.width == width_ && picture.straight.height == height_) {
        pixels_ = std::move(picture.straight.rgba);
        premultiplied_ = std::move(picture.premultiplied.rgba);
    } else {
        // The header promised this size and the sprites took it: the stand-in keeps it.
        decodeError_ = picture.error.empty() ? "decoded to another size than its header gives" : picture.error;
        pixels_ = magenta(width_, height_);
        placeholder_ = true;
    }
    job_.reset();
}

bool Texture::decodeFinished() const { return !job_ || job_->done(); }

Texture::~Texture() {
    if (storeKey && releaseHook_) releaseHook_(storeKey);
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
    RefPtr<Texture> t(new Texture(name, kSide, kSide, magenta(kSide, kSide), true));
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

// Read here, decoded by a worker. A file that cannot be read or does not start like a PNG takes
// the synchronous path, which says why at once.
RefPtr<Texture> TextureCache::load(const std::string& path) {
    std::optional<std::string> bytes = FileUtils::instance().readPath(path, kMaxPngFileBytes, nullptr);
    std::optional<ImageSize> size;
    if (bytes) size = pngSize({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()});
    if (!size) return loadUncached(path);
    // Premultiplied copies are made for a GL upload ahead of the first draw: not without a
    // context, nor when frames are drawn only now and then (the copy would wait, doubling the
    // picture's memory, until a draw that may never come).
    bool forGl = premultiplyAhead_ && GlContext::current() != nullptr;
    std::shared_ptr<DecodeJob> job = PictureDecoder::instance().submit(
        path, std::move(*bytes), forGl, [] { TextureCache::instance().receiveFinished(); });
    RefPtr<Texture> t(new Texture(path, size->width, size->height, std::move(job)));
    t->release();
    pending_.push_back({t});
    return t;
}

// A completion: the pictures whose decoding is over take their pixels and may upload ahead of
// their first draw. Nothing here is seen by the game, so it may run on any frame.
void TextureCache::receiveFinished() {
    for (Pending& p : pending_) {
        if (p.received || !p.texture->decodeFinished()) continue;
        p.received = true;
        p.texture->receiveDecoded();  // at once: the decoding is over (or a reader took it)
        if (!p.texture->isPlaceholder()) TextureStore::instance().uploadSoon(*p.texture);
    }
}

void TextureCache::settlePending() {
    // Taken out first: a warn's observer may ask for pictures.
    std::vector<Pending> settling = std::move(pending_);
    pending_.clear();
    for (const Pending& p : settling) {
        Texture* t = p.texture.get();
        t->receiveDecoded();
        std::string error = t->takeDecodeError();
        if (error.empty()) continue;
        logf("picture %s cannot be decoded: %s", t->name().c_str(), error.c_str());
        warn("picture", t->name());
    }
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
        texture = load(path);
    }
    Texture* raw = texture.get();
    cache_.emplace(name, std::move(texture));
    return raw;
}

Texture* TextureCache::find(const std::string& key) const {
    auto it = cache_.find(key);
    return it == cache_.end() ? nullptr : it->second.get();
}

Texture* TextureCache::add(const std::string& key, RefPtr<Texture> texture) {
    Texture* raw = texture.get();
    cache_[key] = std::move(texture);
    return raw;
}

void TextureCache::removeAll() { cache_.clear(); }

void TextureCache::remove(const std::string& name) { cache_.erase(name); }

}  // namespace engine
