// Shelf packing with reuse of released slots.
#include "engine/render/AtlasPacker.hpp"

namespace engine {

std::optional<AtlasSlot> AtlasPacker::place(int width, int height) {
    if (width <= 0 || height <= 0 || width > side_ || height > side_) return std::nullopt;
    if (std::optional<AtlasSlot> slot = reuse(width, height)) return slot;
    // The lowest shelf it fits, wasting at most a quarter of the shelf's height.
    for (Shelf& shelf : shelves_)
        if (height <= shelf.height && height * 4 >= shelf.height * 3 && shelf.used + width <= side_) {
            AtlasSlot slot{shelf.used, shelf.y, width, height};
            shelf.used += width;
            ++live_;
            return slot;
        }
    int top = shelves_.empty() ? 0 : shelves_.back().y + shelves_.back().height;
    if (top + height > side_) return std::nullopt;
    shelves_.push_back({top, height, width});
    ++live_;
    return AtlasSlot{0, top, width, height};
}

// The smallest released slot the picture fits in; the picture takes its top-left corner.
std::optional<AtlasSlot> AtlasPacker::reuse(int width, int height) {
    std::size_t best = freed_.size();
    for (std::size_t i = 0; i < freed_.size(); ++i) {
        const AtlasSlot& f = freed_[i];
        if (f.width < width || f.height < height) continue;
        if (best == freed_.size() || f.width * f.height < freed_[best].width * freed_[best].height) best = i;
    }
    if (best == freed_.size()) return std::nullopt;
    AtlasSlot slot = freed_[best];
    freed_.erase(freed_.begin() + static_cast<std::ptrdiff_t>(best));
    ++live_;
    return slot;
}

void AtlasPacker::release(const AtlasSlot& slot) {
    freed_.push_back(slot);
    --live_;
}

}  // namespace engine
