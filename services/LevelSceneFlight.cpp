// LevelScene, fly-to-target (updateTexture): where the copy flies from and to, in the layer's space;
// the flight itself is services/ItemFlight, and the level's itemArrived() takes over on arrival.
#include "engine/base/Trace.hpp"
#include "services/LevelScene.hpp"

namespace {

// Where a node's position lies in world space, converted by its parent.
engine::Vec2 worldPositionOf(const engine::Node* node) {
    return node->parent() ? node->parent()->toWorldSpace(node->position()) : node->position();
}

}  // namespace

// --- fly-to-target ---------------------------------------------------------------------------

void LevelScene::updateTexture(int value, const std::string& picture, engine::Sprite* from, engine::Sprite* to,
                               int extra, const ItemFlightStyle& style) {
    if (!from || !to) {
        engine::logf("%s: updateTexture without a %s sprite; nothing flies", layout_->className,
                     from ? "target" : "source");
        return;
    }
    // World positions as the parents see them, placed in this layer (the same points unless a
    // banner squashes the layer, and then still where they show).
    engine::Vec2 a = toNodeSpace(worldPositionOf(from));
    engine::Vec2 b = toNodeSpace(worldPositionOf(to));
    flyItem(*this, a, b, picture, to, style,
            [this, value, picture, extra](engine::Sprite* landed) { itemArrived(value, picture, landed, extra); });
}
