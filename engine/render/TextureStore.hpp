// The GL side of pictures: uploads a Texture's decoded pixels on first use and keeps the GL names
// until the Texture dies (through Texture's release hook) or the context ends. A picture can be
// needed in two forms: premultiplied (for premultiplied blending) and straight (additive and
// straight blending multiply by source alpha themselves); each form is uploaded only when drawn so.
// Texture::glName holds the first name made, the key under which both forms are found.
// Main thread, with the engine context current.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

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

private:
    struct Entry {
        Texture* texture = nullptr;
        unsigned premultiplied = 0;
        unsigned straight = 0;
    };
    static void onTextureReleased(unsigned key);
    unsigned upload(const Texture& texture, bool premultiply);

    std::unordered_map<unsigned, Entry> entries_;
    std::vector<std::uint8_t> scratch_;
    bool hookInstalled_ = false;
};

}  // namespace engine
