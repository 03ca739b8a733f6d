// The scene-graph node: a transform (position, anchor, scale, rotation), opacity and colour that
// cascade to the children, visibility, local and global z, a name, and the hooks the display driver
// calls as the node enters and leaves the running scene.
//
// Parents own their children (RefPtr). A node's actions live in the display driver's action manager
// and keep the node alive while they run; actions of a node that is not on stage wait until it is.
// Rotation is in degrees, clockwise, as layout tools show it. Transforms are recomputed lazily
// behind a dirty flag. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Color.hpp"
#include "engine/base/Geometry.hpp"
#include "engine/base/Ref.hpp"
#include "engine/base/Time.hpp"

namespace engine {

class Action;
class RenderQueue;
struct ActionElement;

class Node : public Ref {
public:
    static Node* create() { return make<Node>(); }
    Node();
    ~Node() override;

    // --- tree ---
    // A child has one parent: adding a node that has one (this one included), the node itself or
    // one of its ancestors is misuse (engine/base/Misuse.hpp) and refused.
    void addChild(Node* child, int localZ = 0);
    void addChild(Node* child, int localZ, std::string_view name);
    // cleanup stops the child's actions and scheduled updates (and its descendants'). Removing
    // children of a node while it walks them — drawing them, or passing on onEnter, onExit, the
    // transition hooks or cleanup — is misuse and refused: the walk would free a child under it.
    void removeChild(Node* child, bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    Node* parent() const { return parent_; }
    const std::vector<RefPtr<Node>>& children() const { return children_; }
    // A direct child by name; null when there is none (quiet: optional nodes use it).
    Node* childByName(std::string_view name) const;
    // Depth-first search of the whole subtree (this node excluded).
    Node* findDescendant(std::string_view name) const;
    // "a/b/c": each name a direct child of the previous one.
    Node* childByPath(std::string_view path) const;

    // --- properties ---
    const std::string& name() const { return name_; }
    void setName(std::string_view name) { name_ = name; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    Vec2 position() const { return position_; }
    void setPosition(Vec2 p);
    void setPosition(float x, float y) { setPosition({x, y}); }
    Vec2 anchor() const { return anchor_; }
    void setAnchor(Vec2 a);
    // A layer positions its lower-left corner while scaling about its anchor.
    void setIgnoreAnchorForPosition(bool ignore);
    Size contentSize() const { return contentSize_; }
    virtual void setContentSize(Size s);
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    void setScale(float s) { setScale(s, s); }
    void setScale(float sx, float sy);
    void setScaleX(float sx) { setScale(sx, scaleY_); }
    void setScaleY(float sy) { setScale(scaleX_, sy); }
    float rotation() const { return rotation_; }
    void setRotation(float degrees);

    std::uint8_t opacity() const { return opacity_; }
    void setOpacity(std::uint8_t o) { opacity_ = o; }
    Color3B color() const { return color_; }
    void setColor(Color3B c) { color_ = c; }
    bool isVisible() const { return visible_; }
    void setVisible(bool v) { visible_ = v; }

    int localZ() const { return localZ_; }
    void setLocalZ(int z);
    float globalZ() const { return globalZ_; }
    void setGlobalZ(float z) { globalZ_ = z; }

    // --- spaces ---
    const Affine& nodeToParent() const;
    Affine nodeToWorld() const;
    Affine worldToNode() const { return nodeToWorld().inverse(); }
    Vec2 toNodeSpace(Vec2 world) const { return worldToNode().apply(world); }
    Vec2 toWorldSpace(Vec2 local) const { return nodeToWorld().apply(local); }
    // The content rectangle in the parent's space.
    Rect boundingBox() const;

    // --- life cycle, called by the display driver ---
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops every action and scheduled update, of this node and its descendants.
    virtual void cleanup();
    bool isRunning() const { return running_; }

    // --- actions and updates ---
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionsByTag(int tag);
    std::size_t runningActionCount() const;
    // Calls update() every frame while the node is on stage.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(Micros dt) { (void)dt; }

    // --- drawing ---
    // Walks the subtree in draw order: children with negative z, the node, the other children.
    void visit(RenderQueue& queue, const Affine& parentToWorld, float parentOpacity, Color3B parentColor);
    // Adds this node's own commands; the world transform and the displayed opacity/colour are given.
    virtual void draw(RenderQueue& queue, const Affine& world, float opacity, Color3B color);
    // Children sorted by local z, then by the order they were added.
    void sortChildren();
    // Draw order of the subtree (front-most last), for input priority.
    void collectDrawOrder(std::vector<const Node*>& out) const;

private:
    friend class ActionManager;
    friend class Scheduler;
    void setParent(Node* parent) { parent_ = parent; }
    const char* refusalOf(const Node* child) const;
    void markTransformDirty();

    std::string name_;
    int tag_ = -1;
    Node* parent_ = nullptr;
    std::vector<RefPtr<Node>> children_;
    bool childrenSorted_ = true;
    int walking_ = 0;  // visit() or a life-cycle hook is walking children_
    std::uint64_t arrival_ = 0;

    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    bool ignoreAnchorForPosition_ = false;
    mutable Affine toParent_;
    mutable bool transformDirty_ = true;

    std::uint8_t opacity_ = 255;
    Color3B color_;
    bool visible_ = true;
    int localZ_ = 0;
    float globalZ_ = 0;
    bool running_ = false;
    bool updateScheduled_ = false;
    ActionElement* actions_ = nullptr;
};

}  // namespace engine
