// Hit tests of the level scenes, each named after the rule it applies, so a level's code says
// which rule a target has ("the point as handed over", "through the parent's world-to-node
// conversion", "into the space of grid").
//
// Every test of a target first asks isHittable: a hidden node, or one whose box has no width or
// no height (a button at scale 0), is never hit, not even at its exact point. Zones (rub areas,
// drop zones) are not targets: zoneHolds ignores visibility, since a zone may be an invisible node.
// Boxes are the nodes' bounding boxes in their parents' spaces. Main thread only.
#pragma once

#include <cstdint>

#include "engine/base/Geometry.hpp"

namespace engine {
class Node;
}

// Where a touch is: `layer` in the scene layer's own space (buttons and the nodes of the scene root
// are tested there, so hits stay right while a banner squashes the layer), `world` in design space.
struct TouchPoint {
    engine::Vec2 layer;
    engine::Vec2 world;
};

// Visible, with a box of non-zero width and height.
bool isHittable(const engine::Node* node);
// The node's box holds `point` as handed over, without any conversion.
bool hitAsGiven(const engine::Node* node, engine::Vec2 point);
// The node's box holds `point` taken through its parent's world-to-node conversion.
bool hitThroughParent(const engine::Node* node, engine::Vec2 point);
// The node's box holds `point` taken through `space`'s world-to-node conversion (a grandparent such
// as "bg", or the parent named explicitly such as "grid").
bool hitInSpaceOf(const engine::Node* node, const engine::Node* space, engine::Vec2 point);
// The zone's box holds the point as given; visibility does not matter, a zero-size box holds nothing.
bool zoneHolds(const engine::Node* zone, engine::Vec2 point);
// The two boxes overlap (zero-size boxes never do).
bool boxesMeet(const engine::Node* a, const engine::Node* b);

// The rules a shared component (the tool strip) is given.
enum class HitRule : std::uint8_t {
    LayerAsGiven,         // hitAsGiven(node, at.layer)
    LayerThroughParent,   // hitThroughParent(node, at.layer)
    DesignThroughParent,  // hitThroughParent(node, at.world)
};
bool hits(HitRule rule, const engine::Node* node, const TouchPoint& at);
