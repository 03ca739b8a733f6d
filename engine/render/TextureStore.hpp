// The GL side of pictures: uploads a Texture's decoded pixels on first use and keeps the GL names
// until the Texture dies (through Texture's release hook) or the context ends. A picture can be
// needed in two forms: premultiplied (for premultiplied blending) and straight (additive and
// straight blending multiply by source alpha themselves); each form is uploaded only when drawn so.
// Texture::glName holds the first name made, the key under which both forms are found.
// Pictures whose decoding has finished may go up before their first draw, a few a frame
// (uploadAhead, called at the end of a drawn frame), so a scene's first frame does not upload them
// all at once.
// Main thread, with the engine context current.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.hpp"

namespace engine {

class Texture;

class TextureStore {
public:
    static TextureStore& instance();

    // The GL texture name of that form of the picture; 0 only if GL refused to make one.
    unsigned nameFor(Texture& texture, bool premultiplied);
    // The context is ending: deletes every name and forgets them (Texture::glName back to 0).
    void releaseAll();
    std::size_t uploadedCount() const { return entries_.size(); }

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

private:
    struct Entry {
        Texture* texture = nullptr;
        unsigned premultiplied = 0;
        unsigned straight = 0;
    };
    static void onTextureReleased(unsigned key);
    unsigned upload(Texture& texture, bool premultiply);

    std::unordered_map<unsigned, Entry> entries_;
    std::deque<WeakRef<Texture>> soon_;
    std::size_t aheadBudget_ = kUploadAheadBytes;
    std::vector<std::uint8_t> scratch_;
    bool hookInstalled_ = false;
};

}  // namespace engine
