// A picture loaded by asset name: the decoded RGBA pixels (kept, so hit tests and sizes work
// without a GL context) and, once a renderer has uploaded it, the GL texture name. A picture that is
// missing or fails to decode becomes a magenta placeholder with a `warn`, never a crash.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Geometry.hpp"
#include "engine/base/Ref.hpp"

namespace engine {

class Texture : public Ref {
public:
    Texture(std::string name, int width, int height, std::vector<std::uint8_t> rgba, bool placeholder);
    ~Texture() override;

    const std::string& name() const { return name_; }
    int width() const { return width_; }
    int height() const { return height_; }
    Size size() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
    // Straight-alpha RGBA, rows top to bottom.
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    bool isPlaceholder() const { return placeholder_; }
    // Alpha at a pixel (x right, y down from the top); 0 outside.
    std::uint8_t alphaAt(int x, int y) const;

    // Renderer-owned GL name; the renderer sets the release hook that deletes it.
    unsigned glName = 0;
    static void setReleaseHook(void (*hook)(unsigned glName)) { releaseHook_ = hook; }

private:
    std::string name_;
    int width_, height_;
    std::vector<std::uint8_t> pixels_;
    bool placeholder_;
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
    // Drops the cache's references; pictures still shown stay alive through their sprites.
    void removeAll();
    void remove(const std::string& name);
    static RefPtr<Texture> placeholder(const std::string& name);

private:
    std::function<std::string(const std::string&)> resolver_;
    std::unordered_map<std::string, RefPtr<Texture>> cache_;
};

}  // namespace engine
