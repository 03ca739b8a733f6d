// The hit rules of the level scenes.
#include "services/Hit.hpp"

#include "engine/scene/Node.hpp"

namespace {

// Strictly above zero on both sides, so a box 0 wide and 50 high has no area and takes no touch.
bool hasArea(const engine::Rect& box) { return box.size.width > 0 && box.size.height > 0; }

// A box that holds `point`; an empty box holds nothing, not even its own corner.
bool boxHolds(const engine::Rect& box, engine::Vec2 point) { return hasArea(box) && box.containsPoint(point); }

}  // namespace

bool isHittable(const engine::Node* node) { return node && node->isVisible() && hasArea(node->boundingBox()); }

bool hitAsGiven(const engine::Node* node, engine::Vec2 point) {
    return isHittable(node) && node->boundingBox().containsPoint(point);
}

bool hitThroughParent(const engine::Node* node, engine::Vec2 point) {
    // This must come before the parent is read, since it is also the null check for the node.
    if (!isHittable(node)) return false;
    const engine::Node* parent = node->parent();
    // The box is expressed in the parent's space, so the point is converted into that space and
    // not into the node's own. A node without a parent is tested with the point unchanged.
    return node->boundingBox().containsPoint(parent ? parent->toNodeSpace(point) : point);
}

bool hitInSpaceOf(const engine::Node* node, const engine::Node* space, engine::Vec2 point) {
    if (!isHittable(node)) return false;
    // Transforms of nodes lying between `space` and the node are not applied.
    return node->boundingBox().containsPoint(space ? space->toNodeSpace(point) : point);
}

bool zoneHolds(const engine::Node* zone, engine::Vec2 point) { return zone && boxHolds(zone->boundingBox(), point); }

// Neither box is converted, so the answer has meaning only for nodes whose parents share one
// space. Visibility is not asked.
bool boxesMeet(const engine::Node* a, const engine::Node* b) {
    if (!a || !b) return false;
    engine::Rect ra = a->boundingBox();
    engine::Rect rb = b->boundingBox();
    return hasArea(ra) && hasArea(rb) && ra.intersects(rb);
}

bool hits(HitRule rule, const engine::Node* node, const TouchPoint& at) {
    switch (rule) {
        case HitRule::LayerAsGiven:
            return hitAsGiven(node, at.layer);
        case HitRule::LayerThroughParent:
            return hitThroughParent(node, at.layer);
        case HitRule::DesignThroughParent:
            return hitThroughParent(node, at.world);
    }
    return false;
}
