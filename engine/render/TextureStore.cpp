// Lazy texture upload, atlas pages and release.
#include "engine/render/TextureStore.hpp"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstring>

#include "engine/base/Trace.hpp"
#include "engine/render/GlContext.hpp"
#include "engine/render/Texture.hpp"

namespace engine {
namespace {

// Keeps pictures on the GPU, small ones packed on shared atlas pages and the rest in textures of
// their own. reserve() assigns the place from the size alone, without GL; placementFor() uploads
// on first need and returns the GL name with its uv box. uploadAhead() does the same early for
// queued pictures, within a byte budget per call. Entries are tied to pictures by storeKey, and
// the release hook removes an entry when its picture dies. releaseAll() drops the GL names but
// keeps the places, so a later context can fill them again.
constexpr int kForms = 2;
// Index into the two-element arrays own, onPage and names: 0 for premultiplied pixels, 1 for
// straight alpha.
int form(bool premultiplied) { return premultiplied ? 0 : 1; }

}  // namespace

TextureStore& TextureStore::instance() {
    static TextureStore store;
    return store;
}

std::size_t TextureStore::uploadedCount() const {
    // Counts pictures, not GL textures: one uploaded in both forms counts once.
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [](const auto& e) {
        const Entry& entry = e.second;
        return entry.own[0] || entry.own[1] || entry.onPage[0] || entry.onPage[1];
    }));
}

std::size_t TextureStore::pageCount() const {
    // Emptied pages leave null elements behind, which are not counted.
    return static_cast<std::size_t>(
        std::count_if(pages_.begin(), pages_.end(), [](const auto& p) { return p != nullptr; }));
}

// Runs from the Texture destructor, so it works from the key and never touches the picture.
// Without a context only the bookkeeping is done.
void TextureStore::onTextureReleased(unsigned key) {
    TextureStore& store = instance();
    auto it = store.entries_.find(key);
    if (it == store.entries_.end()) return;
    Entry& entry = it->second;
    bool live = GlContext::current() != nullptr;
    if (live) glDeleteTextures(kForms, entry.own);  // zero names are ignored
    if (entry.page >= 0) {
        std::unique_ptr<Page>& page = store.pages_[static_cast<std::size_t>(entry.page)];
        page->packer.release(entry.slot);
        if (page->packer.liveSlots() == 0) {
            if (live) glDeleteTextures(kForms, page->names);
            // The element stays in pages_ as null: erasing it would shift the indices that other
            // entries hold in page.
            page.reset();
        }
    }
    store.entries_.erase(it);
}

bool TextureStore::atlasUsable() {
    // Negative means not asked yet. The answer needs a current context, so it is fetched on first
    // use and kept until releaseAll().
    if (atlasUsable_ < 0) {
        GLint most = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &most);
        atlasUsable_ = most >= kPageSide ? 1 : 0;
        if (!atlasUsable_) logf("GL textures reach %d pixels: no atlas pages, every picture on its own", most);
    }
    return atlasUsable_ == 1;
}

// The result points into the picture or into scratch_, so it must be used before the next call or
// dropPremultiplied(). Reading pixels() waits for a decoding still in flight.
const std::uint8_t* TextureStore::formPixels(const Texture& texture, bool premultiply) {
    const std::vector<std::uint8_t>& px = texture.pixels();
    if (!premultiply) return px.data();
    const std::vector<std::uint8_t>& ready = texture.premultipliedPixels();
    if (ready.size() == px.size()) return ready.data();  // the decoder's worker made it
    scratch_.assign(px.begin(), px.end());
    // Adding 127 rounds to nearest: colour 201 at alpha 128 gives 25855 / 255 = 101, where plain
    // division would give 100. Alpha itself is unchanged.
    for (std::size_t i = 0; i + 3 < scratch_.size(); i += 4) {
        unsigned a = scratch_[i + 3];
        for (std::size_t k = 0; k < 3; ++k)
            scratch_[i + k] = static_cast<std::uint8_t>((scratch_[i + k] * a + 127) / 255);
    }
    return scratch_.data();
}

// Null pixels reserve storage with undefined contents, which is how atlas pages start.
unsigned TextureStore::makeTexture(int width, int height, const std::uint8_t* pixels) {
    GLuint name = 0;
    glGenTextures(1, &name);
    if (!name) return 0;
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Rows go up top-first: uv (0, 0) is the top-left of the picture, as the render queue expects.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // The default minifying filter needs mipmaps; with none uploaded, the texture would be
    // incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // GLES2 requires clamping for sizes that are not powers of two.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    ++uploads_;
    return name;
}

unsigned TextureStore::uploadOwn(Texture& texture, bool premultiply) {
    if (texture.width() <= 0 || texture.height() <= 0) return 0;
    unsigned name = makeTexture(texture.width(), texture.height(), formPixels(texture, premultiply));
    if (!name) logf("GL gave no texture name for picture %s", texture.name().c_str());
    // If the upload failed, a later try premultiplies again from the kept straight pixels.
    if (premultiply) texture.dropPremultiplied();
    return name;
}

// The picture with a one-pixel border repeating its edges, into its slot.
void TextureStore::uploadToPage(Page& page, const Entry& entry, bool premultiply) {
    const Texture& t = *entry.texture;
    const std::uint8_t* src = formPixels(t, premultiply);
    const int w = t.width(), h = t.height(), bw = w + 2, bh = h + 2;
    bordered_.resize(static_cast<std::size_t>(bw) * static_cast<std::size_t>(bh) * 4);
    for (int y = 0; y < bh; ++y) {
        // Clamping repeats the edge rows: with h = 3, y from 0 to 4 reads rows 0, 0, 1, 2, 2. The
        // border keeps linear filtering from blending in a neighbour on the page.
        const std::uint8_t* row = src + static_cast<std::size_t>(std::clamp(y - 1, 0, h - 1)) * w * 4;
        std::uint8_t* out = bordered_.data() + static_cast<std::size_t>(y) * bw * 4;
        std::memcpy(out, row, 4);
        std::memcpy(out + 4, row, static_cast<std::size_t>(w) * 4);
        std::memcpy(out + static_cast<std::size_t>(bw - 1) * 4, row + static_cast<std::size_t>(w - 1) * 4, 4);
    }
    glBindTexture(GL_TEXTURE_2D, page.names[form(premultiply)]);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The slot includes the border, so the picture itself starts one pixel further in each way.
    glTexSubImage2D(GL_TEXTURE_2D, 0, entry.slot.x, entry.slot.y, bw, bh, GL_RGBA, GL_UNSIGNED_BYTE, bordered_.data());
    ++uploads_;
}

TextureStore::Entry& TextureStore::entryFor(Texture& texture) {
    if (!hookInstalled_) {
        Texture::setReleaseHook(&TextureStore::onTextureReleased);
        hookInstalled_ = true;
    }
    auto it = texture.storeKey ? entries_.find(texture.storeKey) : entries_.end();
    // The pointer check stops a key that belongs to another picture from sharing its entry.
    if (it != entries_.end() && it->second.texture == &texture) return it->second;
    while (!nextKey_ || entries_.count(nextKey_)) ++nextKey_;
    // The loop above skips 0, which means no key, and keys still in use should the counter wrap.
    texture.storeKey = nextKey_++;
    Entry& fresh = entries_[texture.storeKey];
    fresh.texture = &texture;
    placeOnPage(fresh);
    return fresh;
}

void TextureStore::placeOnPage(Entry& entry) {
    const Texture& t = *entry.texture;
    // Empty or large pictures get no page and go through nameFor(). The limit plus two border
    // pixels must fit an empty page, as the last line dereferences the slot unchecked.
    if (t.width() <= 0 || t.height() <= 0 || t.width() > kMaxAtlasPicture || t.height() > kMaxAtlasPicture) return;
    const int side = kPageSide;
    for (std::size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i])
            if (std::optional<AtlasSlot> slot = pages_[i]->packer.place(t.width() + 2, t.height() + 2)) {
                entry.page = static_cast<int>(i);
                entry.slot = *slot;
                return;
            }
    // Reuses a null element first; otherwise i equals the old size, which is the index of the
    // element then appended.
    auto gone = std::find(pages_.begin(), pages_.end(), nullptr);
    std::size_t i = static_cast<std::size_t>(gone - pages_.begin());
    if (gone == pages_.end()) pages_.emplace_back();
    pages_[i] = std::make_unique<Page>(side);
    entry.page = static_cast<int>(i);
    entry.slot = *pages_[i]->packer.place(t.width() + 2, t.height() + 2);  // an empty page holds it
}

void TextureStore::reserve(Texture& texture) { entryFor(texture); }

TexturePlacement TextureStore::placementFor(Texture& texture, bool premultiplied) {
    Entry& entry = entryFor(texture);
    if (entry.page < 0 || !atlasUsable()) return {nameFor(texture, premultiplied)};
    Page& page = *pages_[static_cast<std::size_t>(entry.page)];
    const int f = form(premultiplied);
    // Each form of a page gets its texture only when first drawn, so an unused form takes no GPU
    // memory.
    if (!page.names[f]) {
        const int side = page.packer.side();
        page.names[f] = makeTexture(side, side, nullptr);
        if (!page.names[f]) {
            logf("GL gave no texture name for an atlas page");
            // onPage is still false, so the next call tries again.
            return {};
        }
    }
    if (!entry.onPage[f]) {
        uploadToPage(page, entry, premultiplied);
        entry.onPage[f] = true;
        if (premultiplied) texture.dropPremultiplied();
    }
    auto side = static_cast<float>(page.packer.side());
    // Adding 1 steps over the border. On a page of side 1000, slot.x 66 and width 100 give u 0.067
    // and extent 0.1.
    return {page.names[f], static_cast<float>(entry.slot.x + 1) / side, static_cast<float>(entry.slot.y + 1) / side,
            static_cast<float>(texture.width()) / side, static_cast<float>(texture.height()) / side};
}

void TextureStore::uploadSoon(Texture& texture) {
    if (aheadBudget_ > 0) soon_.emplace_back(&texture);
}

bool TextureStore::uploaded(const Texture& texture, bool premultiplied) const {
    auto it = texture.storeKey ? entries_.find(texture.storeKey) : entries_.end();
    if (it == entries_.end() || it->second.texture != &texture) return false;
    const int f = form(premultiplied);
    return it->second.page >= 0 ? it->second.onPage[f] : it->second.own[f] != 0;
}

void TextureStore::uploadAhead() {
    if (!GlContext::current()) return;
    std::size_t sent = 0;
    // The budget is checked before each upload, so the last may overshoot: with 1,000,000 bytes, a
    // 512 × 512 picture (1,048,576) still goes and the next waits for another call.
    while (!soon_.empty() && sent < aheadBudget_) {
        Texture* texture = soon_.front().get();
        soon_.pop_front();
        // Undecoded pictures are dropped from the queue rather than waited for; their first draw
        // uploads them.
        if (!texture || !texture->isDecoded() || uploaded(*texture, true)) continue;
        placementFor(*texture, true);
        sent += static_cast<std::size_t>(texture->width()) * static_cast<std::size_t>(texture->height()) * 4;
    }
}

unsigned TextureStore::nameFor(Texture& texture, bool premultiplied) {
    Entry& entry = entryFor(texture);
    unsigned& own = entry.own[form(premultiplied)];
    // A failed upload leaves 0, so the next call tries again.
    if (!own) own = uploadOwn(texture, premultiplied);
    return own;
}

// The places stay: in the next context each picture goes up where it was.
void TextureStore::releaseAll() {
    // The GL calls are unguarded, so the old context must still be current.
    for (auto& [key, entry] : entries_) {
        glDeleteTextures(kForms, entry.own);
        entry.own[0] = entry.own[1] = 0;
        entry.onPage[0] = entry.onPage[1] = false;
    }
    for (const auto& page : pages_)
        if (page) {
            glDeleteTextures(kForms, page->names);
            page->names[0] = page->names[1] = 0;
        }
    soon_.clear();
    // The next context may have another size limit, so it is asked again.
    atlasUsable_ = -1;
    scratch_.clear();
    scratch_.shrink_to_fit();
    bordered_.clear();
    bordered_.shrink_to_fit();
}

}  // namespace engine
