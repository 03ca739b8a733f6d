// Where pictures go on an atlas page: a square of `side` pixels filled shelf by shelf (rows as tall
// as their first picture, left to right), with the slots of pictures that have gone reused by
// pictures that fit in them. Pure bookkeeping, no GL: the texture store owns the pages' pixels.
#pragma once

#include <optional>
#include <vector>

namespace engine {

struct AtlasSlot {
    int x = 0, y = 0, width = 0, height = 0;
};

class AtlasPacker {
public:
    explicit AtlasPacker(int side) : side_(side) {}

    int side() const { return side_; }
    // A free slot of at least that size, or nullopt when the page has no room for it.
    std::optional<AtlasSlot> place(int width, int height);
    // The slot's picture has gone: the slot may hold another picture.
    void release(const AtlasSlot& slot);
    // Slots handed out and not released.
    int liveSlots() const { return live_; }

private:
    struct Shelf {
        int y, height, used;
    };
    std::optional<AtlasSlot> reuse(int width, int height);

    int side_;
    std::vector<Shelf> shelves_;
    std::vector<AtlasSlot> freed_;
    int live_ = 0;
};

}  // namespace engine
