// Lazy texture upload and release.
#include "engine/render/TextureStore.hpp"

#include <GLES2/gl2.h>

#include "engine/base/Trace.hpp"
#include "engine/render/GlContext.hpp"
#include "engine/render/Texture.hpp"

namespace engine {

TextureStore& TextureStore::instance() {
    static TextureStore store;
    return store;
}

void TextureStore::onTextureReleased(unsigned key) {
    TextureStore& store = instance();
    auto it = store.entries_.find(key);
    if (it == store.entries_.end()) return;
    if (GlContext::current()) {
        GLuint names[2] = {it->second.premultiplied, it->second.straight};
        glDeleteTextures(2, names);  // zero names are ignored
    }
    store.entries_.erase(it);
}

unsigned TextureStore::upload(Texture& texture, bool premultiply) {
    if (texture.width() <= 0 || texture.height() <= 0) return 0;
    const std::vector<std::uint8_t>& px = texture.pixels();
    const std::uint8_t* data = px.data();
    const std::vector<std::uint8_t>& ready = texture.premultipliedPixels();
    if (premultiply && ready.size() == px.size()) {
        data = ready.data();  // the decoder's worker made it
    } else if (premultiply) {
        scratch_.assign(px.begin(), px.end());
        for (std::size_t i = 0; i + 3 < scratch_.size(); i += 4) {
            unsigned a = scratch_[i + 3];
            for (std::size_t k = 0; k < 3; ++k)
                scratch_[i + k] = static_cast<std::uint8_t>((scratch_[i + k] * a + 127) / 255);
        }
        data = scratch_.data();
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    if (!name) {
        logf("GL gave no texture name for picture %s", texture.name().c_str());
        return 0;
    }
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Rows go up top-first: uv (0, 0) is the top-left of the picture, as the render queue expects.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, texture.width(), texture.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, data);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (premultiply) texture.dropPremultiplied();
    return name;
}

void TextureStore::uploadSoon(Texture& texture) {
    if (aheadBudget_ > 0) soon_.emplace_back(&texture);
}

void TextureStore::uploadAhead() {
    if (!GlContext::current()) return;
    std::size_t sent = 0;
    while (!soon_.empty() && sent < aheadBudget_) {
        Texture* texture = soon_.front().get();
        soon_.pop_front();
        if (!texture || !texture->isDecoded()) continue;
        auto it = texture->glName ? entries_.find(texture->glName) : entries_.end();
        if (it != entries_.end() && it->second.texture == texture && it->second.premultiplied) continue;
        nameFor(*texture, true);
        sent += static_cast<std::size_t>(texture->width()) * static_cast<std::size_t>(texture->height()) * 4;
    }
}

unsigned TextureStore::nameFor(Texture& texture, bool premultiplied) {
    if (!hookInstalled_) {
        Texture::setReleaseHook(&TextureStore::onTextureReleased);
        hookInstalled_ = true;
    }
    auto it = texture.glName ? entries_.find(texture.glName) : entries_.end();
    if (it != entries_.end() && it->second.texture == &texture) {
        unsigned& slot = premultiplied ? it->second.premultiplied : it->second.straight;
        if (!slot) slot = upload(texture, premultiplied);
        return slot;
    }
    unsigned name = upload(texture, premultiplied);
    if (!name) return 0;
    texture.glName = name;
    Entry& fresh = entries_[name];
    fresh.texture = &texture;
    (premultiplied ? fresh.premultiplied : fresh.straight) = name;
    return name;
}

void TextureStore::releaseAll() {
    for (auto& [key, entry] : entries_) {
        GLuint names[2] = {entry.premultiplied, entry.straight};
        glDeleteTextures(2, names);
        entry.texture->glName = 0;
    }
    entries_.clear();
    soon_.clear();
    scratch_.clear();
    scratch_.shrink_to_fit();
}

}  // namespace engine
