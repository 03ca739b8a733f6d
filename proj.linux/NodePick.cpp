// Picking nodes under a point and naming them by script path.
#include "proj.linux/NodePick.hpp"

#include <cmath>

#include "engine/scene/Node.hpp"
#include "proj.linux/ScriptRunner.hpp"

namespace host {
namespace {

// Visits the subtree in draw order (children with negative z, the node, the others), skipping
// hidden subtrees; collects the nodes whose box holds the point, back-most first.
void collect(const engine::Node* node, const engine::Affine& parentToWorld, engine::Vec2 point, bool isScene,
             std::vector<PickedNode>& out) {
    if (!node->isVisible()) return;
    engine::Affine world = parentToWorld * node->nodeToParent();
    // The loop below stops at the first child whose z is not negative, so it needs the negative
    // ones in front. Sorting changes the node's child list, hence the cast.
    const_cast<engine::Node*>(node)->sortChildren();
    const auto& children = node->children();
    std::size_t i = 0;
    for (; i < children.size() && children[i]->localZ() < 0; ++i) collect(children[i].get(), world, point, false, out);
    engine::Size s = node->contentSize();
    // A zero determinant, as from a scale of 0, means the transform has no inverse to bring the
    // point back with.
    float det = world.a * world.d - world.b * world.c;
    if (!isScene && s.width > 0 && s.height > 0 && std::fabs(det) > 1e-8f) {
        // In the node's own space the box is upright, so a plain range test also works for rotated
        // nodes.
        engine::Vec2 local = world.inverse().apply(point);
        if (local.x >= 0 && local.x <= s.width && local.y >= 0 && local.y <= s.height) {
            PickedNode picked;
            picked.node = node;
            picked.corners = {world.apply(engine::Vec2{0, 0}), world.apply(engine::Vec2{s.width, 0}),
                              world.apply(engine::Vec2{0, s.height}), world.apply(engine::Vec2{s.width, s.height})};
            out.push_back(std::move(picked));
        }
    }
    // `i` carries on from the first loop, so each child is visited once.
    for (; i < children.size(); ++i) collect(children[i].get(), world, point, false, out);
}

}  // namespace

std::vector<PickedNode> nodesAt(const engine::Node* scene, engine::Vec2 point, std::size_t limit) {
    std::vector<PickedNode> found;
    if (!scene) return found;
    engine::Affine above = engine::Affine::identity();
    // Each ancestor's transform goes on the left, so the outermost is applied last.
    for (const engine::Node* p = scene->parent(); p; p = p->parent()) above = p->nodeToParent() * above;
    collect(scene, above, point, true, found);
    std::vector<PickedNode> front;
    // Reverses draw order to put the front-most first. Labels are made only for the nodes kept, as
    // each one needs path searches.
    for (auto it = found.rbegin(); it != found.rend() && front.size() < limit; ++it) {
        it->label = nodeLabel(scene, it->node);
        front.push_back(std::move(*it));
    }
    return front;
}

// Climbs from the node, putting one more name in front each time: "ok", then "panel/ok", until a
// path resolves to this node and not to a namesake.
std::string scriptPathOf(const engine::Node* scene, const engine::Node* node) {
    if (!scene || !node || node == scene) return {};
    std::vector<const engine::Node*> chain;  // the node, its parent, … up to a child of the scene
    const engine::Node* n = node;
    for (; n && n != scene; n = n->parent()) chain.push_back(n);
    // The climb ran past the root without meeting the scene.
    if (n != scene) return {};
    std::string path;
    for (const engine::Node* step : chain) {
        if (step->name().empty()) return {};  // every longer path passes through it too
        path = path.empty() ? step->name() : step->name() + "/" + path;
        if (resolveNodePath(const_cast<engine::Node*>(scene), path) == node) return path;
    }
    return {};
}

// With no path, the label is built from the parent's label by recursion, one level up each time
// until the scene: the second "ok" under "panel" becomes "ok (shadowed) in panel". A null scene
// gives "(not in the scene)".
std::string nodeLabel(const engine::Node* scene, const engine::Node* node) {
    if (!node) return "(none)";
    std::string path = scriptPathOf(scene, node);
    if (!path.empty()) return path;
    const engine::Node* up = node;
    while (up && up != scene) up = up->parent();
    std::string own = node->name().empty() ? "(unnamed)" : node->name();
    if (!up) return own + " (not in the scene)";
    if (node == scene) return own;
    if (!node->name().empty()) own += " (shadowed)";
    const engine::Node* parent = node->parent();
    return parent == scene ? own : own + " in " + nodeLabel(scene, parent);
}

}  // namespace host
