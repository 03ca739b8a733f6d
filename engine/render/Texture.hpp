// A picture loaded by asset name: the decoded RGBA pixels (kept, so hit tests and sizes work
// without a GL context) and, once a renderer has uploaded it, the GL texture name. A picture that is
// missing or fails to decode becomes a magenta placeholder with a `warn`, never a crash.
//
// The cache decodes on the picture decoder's workers: get() reads the file and its size at once
// and returns a picture whose pixels are still on their way. Anything that reads them (a draw, a
// hit test) waits for them, so what is drawn or tested is the same whenever the decoding ends.
// What a run can observe of the decoding, the `warn` of a picture that would not decode, is
// given at a fixed point: settlePending(), which the display driver calls at the end of a frame's
// logic, except while a scene being built or faded in is not shown yet (docs/picture-loading.md).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/Geometry.hpp"
#include "engine/base/Ref.hpp"

namespace engine {

class DecodeJob;

class Texture : public Ref {
public:
    Texture(std::string name, int width, int height, std::vector<std::uint8_t> rgba, bool placeholder);
    // A picture of that size (the file's header says it) whose pixels the job delivers.
    Texture(std::string name, int width, int height, std::shared_ptr<DecodeJob> job);
    ~Texture() override;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    const std::string& name() const { return name_; }
    int width() const { return width_; }
    int height() const { return height_; }
    Size size() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
    // Straight-alpha RGBA, rows top to bottom; waits for the decoding when it is still going on.
    const std::vector<std::uint8_t>& pixels() const {
        if (job_) receiveDecoded();
        return pixels_;
    }
    bool isPlaceholder() const {
        if (job_) receiveDecoded();
        return placeholder_;
    }
    // Alpha at a pixel (x right, y down from the top); 0 outside.
    std::uint8_t alphaAt(int x, int y) const;
    // Whether the pixels are here (no decoding in flight), and whether the decoder is done.
    bool isDecoded() const { return !job_; }
    bool decodeFinished() const;
    // Takes the pixels from the decoder once they are there (waiting for them when asked to); the
    // completion on the main-thread queue calls it without waiting.
    void receiveDecoded() const;
    // The premultiplied copy the decoder made, for the GL upload; empty when there is none (then
    // the store premultiplies itself). The store drops it once uploaded.
    const std::vector<std::uint8_t>& premultipliedPixels() const {
        if (job_) receiveDecoded();
        return premultiplied_;
    }
    void dropPremultiplied() { std::vector<std::uint8_t>().swap(premultiplied_); }
    // Why the decoding failed, handed out once ("" when it did not fail): the cache warns with it.
    std::string takeDecodeError() { return std::exchange(decodeError_, {}); }

    // The texture store's key for this picture's GL textures (0: none); the store sets the release
    // hook that deletes them.
    unsigned storeKey = 0;
    static void setReleaseHook(void (*hook)(unsigned storeKey)) { releaseHook_ = hook; }

private:
    std::string name_;
    int width_, height_;
    // Filled in by receiveDecoded(), which a const reader may call: the picture itself is fixed.
    mutable std::vector<std::uint8_t> pixels_;
    mutable std::vector<std::uint8_t> premultiplied_;
    mutable std::string decodeError_;
    mutable std::shared_ptr<DecodeJob> job_;
    mutable bool placeholder_;
    static inline void (*releaseHook_)(unsigned) = nullptr;
};

class TextureCache {
public:
    static TextureCache& instance();
    // Resolves an asset name to a file path ("" when not found); set by the application.
    void setResolver(std::function<std::string(const std::string&)> resolver) { resolver_ = std::move(resolver); }
    // The picture by asset name; a placeholder (with a `warn`) when it cannot be loaded.
    Texture* get(const std::string& name);
    // Loads straight from a file path, bypassing the cache (pictures that change on disk).
    RefPtr<Texture> loadUncached(const std::string& path);
    // Pictures made elsewhere (a particle file's), shared under a key of the maker's choosing: the
    // one cached under that key, else null; add keeps `texture` under the key and returns it.
    Texture* find(const std::string& key) const;
    Texture* add(const std::string& key, RefPtr<Texture> texture);
    // Drops the cache's references; pictures still shown stay alive through their sprites.
    void removeAll();
    void remove(const std::string& name);
    static RefPtr<Texture> placeholder(const std::string& name);

    // Waits for every picture asked for since the last call and warns for those that would not
    // decode (they show as magenta). The display driver calls it at fixed points of the frame.
    void settlePending();
    bool hasPending() const { return !pending_.empty(); }
    // The decoder's completion: the pictures it has finished take their pixels (no waiting).
    void receiveFinished();
    // Whether the decoder premultiplies a copy for the upload (when there is a GL context): on
    // while every frame is drawn, which the display driver says (Director::setDrawsEveryFrame).
    void setPremultiplyAhead(bool ahead) { premultiplyAhead_ = ahead; }

private:
    RefPtr<Texture> load(const std::string& path);

    std::function<std::string(const std::string&)> resolver_;
    std::unordered_map<std::string, RefPtr<Texture>> cache_;
    // Held until settled, so that a picture dropped before then still gets its `warn`.
    struct Pending {
        RefPtr<Texture> texture;
        bool received = false;  // by a completion, which also queued its upload
    };
    std::vector<Pending> pending_;
    bool premultiplyAhead_ = true;
};

}  // namespace engine
