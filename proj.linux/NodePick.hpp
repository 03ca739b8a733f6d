// What lies under a point of the screen, named as a script names it: the developer overlay shows
// the boxes of the nodes under the mouse with the paths a script step would use to reach them
// (docs/script-format.md, "Node paths": the first name searched depth first in the running scene,
// each further name a direct child). Pure scene-graph logic, no GL; main thread only.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/base/Geometry.hpp"

namespace engine {
class Node;
}

namespace host {

struct PickedNode {
    const engine::Node* node = nullptr;
    // The content rectangle on screen, in design space: bottom-left, bottom-right, top-left,
    // top-right (a rotated node gives a rotated quad).
    std::array<engine::Vec2, 4> corners{};
    std::string label;  // scriptPathOf, or a description when no path reaches the node
};

// The nodes whose content rectangle holds the design-space point, front-most first (the reverse of
// the scene graph's draw order), at most `limit`. The scene itself, hidden nodes with everything
// below them, and nodes with an empty or degenerate box are left out.
std::vector<PickedNode> nodesAt(const engine::Node* scene, engine::Vec2 point, std::size_t limit);

// The shortest path a script can name `node` by in `scene`: the node's own name, else its parent's
// name and its own, and so on up, the first that resolves to this very node (a name met earlier in
// the depth-first search shadows later ones). Empty when none does: an unnamed node on the way, a
// node not in the scene, or a name shadowed all the way up.
std::string scriptPathOf(const engine::Node* scene, const engine::Node* node);

// scriptPathOf when there is a path; else what names it best: "(unnamed) in <the parent's label>",
// "name (shadowed) in <the parent's label>", or "name (not in the scene)".
std::string nodeLabel(const engine::Node* scene, const engine::Node* node);

}  // namespace host
