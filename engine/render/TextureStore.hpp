// The GL side of pictures: uploads a Texture's decoded pixels on first use and keeps them until the
// Texture dies (through Texture's release hook) or the context ends. A picture can be needed in two
// forms: premultiplied (for premultiplied blending) and straight (additive and straight blending
// multiply by source alpha themselves); each form is uploaded only when drawn so.
//
// Pictures up to kMaxAtlasPicture on a side share atlas pages (kPageSide square, one GL texture per
// form), so quads of different pictures can go out in one draw without changing their order. Each
// picture sits in its own slot with a one-pixel border that repeats its edge pixels, so linear
// filtering at its edges reads what clamping its own texture would. Larger pictures, and anything
// drawn by a shader that reads its own texture coordinates (nameFor), get a texture of their own.
// Places are given as pictures are made (reserve), the GL pages and uploads wait for the first draw.
// A page goes when its last picture dies; a freed slot takes the next picture that fits.
//
// Pictures whose decoding has finished may go up before their first draw, a few a frame
// (uploadAhead, called at the end of a drawn frame), so a scene's first frame does not upload them
// all at once.
//
// Texture::storeKey is the key of the picture's entry (0: not in the store).
// Main thread, with the engine context current.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.hpp"
#include "engine/render/AtlasPacker.hpp"

namespace engine {

class Texture;

// Where a picture's pixels are: a GL texture and the picture's box in it, in texture coordinates.
struct TexturePlacement {
    unsigned name = 0;
    float u0 = 0, v0 = 0, du = 1, dv = 1;
};

class TextureStore {
public:
    static constexpr int kPageSide = 1024;
    static constexpr int kMaxAtlasPicture = kPageSide / 2 - 2;

    static TextureStore& instance();

    // Called as a picture is made: gives it its place on an atlas page (or none, when too large). Done
    // then, in the order the game makes its pictures, not in the order they are first drawn, so a
    // picture's place (and with it the rounding of its filtering) is the same whichever frames were
    // drawn before.
    void reserve(Texture& texture);

    // The picture on an atlas page when it is small enough, else in its own texture. name 0 only if
    // GL refused to make a texture.
    TexturePlacement placementFor(Texture& texture, bool premultiplied);
    // The picture in a GL texture of its own, uv 0…1 over the whole texture.
    unsigned nameFor(Texture& texture, bool premultiplied);
    // The context is ending: deletes every GL texture and forgets them; pictures keep their places.
    void releaseAll();

    // A picture to upload (premultiplied, the form sprites draw) before it is first drawn.
    void uploadSoon(Texture& texture);
    // Uploads waiting pictures until about the budget's bytes of pixels went up; the rest wait for
    // the next frame. Nothing without a current context.
    void uploadAhead();
    std::size_t waitingCount() const { return soon_.size(); }
    // What a drawn frame may upload ahead; 0 uploads nothing ahead (each picture on its first draw).
    void setUploadAheadBudget(std::size_t bytes) { aheadBudget_ = bytes; }
    // About 3 ms of llvmpipe's upload time.
    static constexpr std::size_t kUploadAheadBytes = std::size_t{4} << 20;

    // Pictures with a form in GL; atlas pages alive; texture uploads so far (pages and own textures).
    std::size_t uploadedCount() const;
    std::size_t pageCount() const;
    std::uint64_t uploads() const { return uploads_; }

private:
    struct Page {
        explicit Page(int side) : packer(side) {}
        AtlasPacker packer;
        unsigned names[2] = {0, 0};  // [premultiplied, straight]
    };
    struct Entry {
        Texture* texture = nullptr;
        unsigned own[2] = {0, 0};  // textures of its own, by form
        int page = -1;             // atlas page index, -1 when too large for one
        AtlasSlot slot;
        bool onPage[2] = {false, false};
    };
    static void onTextureReleased(unsigned key);
    Entry& entryFor(Texture& texture);
    void placeOnPage(Entry& entry);
    unsigned makeTexture(int width, int height, const std::uint8_t* pixels);
    bool uploaded(const Texture& texture, bool premultiplied) const;
    unsigned uploadOwn(Texture& texture, bool premultiply);
    void uploadToPage(Page& page, const Entry& entry, bool premultiply);
    const std::uint8_t* formPixels(const Texture& texture, bool premultiply);
    bool atlasUsable();

    std::unordered_map<unsigned, Entry> entries_;
    std::vector<std::unique_ptr<Page>> pages_;  // null where a page has gone
    std::deque<WeakRef<Texture>> soon_;
    std::size_t aheadBudget_ = kUploadAheadBytes;
    std::vector<std::uint8_t> scratch_, bordered_;
    unsigned nextKey_ = 1;
    int atlasUsable_ = -1;  // -1: not asked yet (the context's largest texture reaches a page)
    std::uint64_t uploads_ = 0;
    bool hookInstalled_ = false;
};

}  // namespace engine
