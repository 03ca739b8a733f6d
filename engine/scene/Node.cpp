// Node tree, transforms and life cycle.
#include "engine/scene/Node.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/Misuse.hpp"
#include "engine/render/RenderQueue.hpp"
#include "engine/scene/ActionManager.hpp"
#include "engine/scene/Director.hpp"
#include "engine/scene/Scheduler.hpp"

namespace engine {
namespace {
// Keeps a tree of reference-counted nodes and carries life-cycle calls, transforms and drawing
// through it. A parent holds its children in children_ and each child points back through a bare
// parent_, so adding and removing must change both sides. Setters only mark the transform dirty
// and nodeToParent() rebuilds it on request; children are likewise sorted only when an ordered
// walk needs it. Life-cycle and drawing walks raise walking_, and removals are refused until it is
// back at zero. Actions and updates are handed to the Director's manager and scheduler, and wait
// while running_ is false.
std::uint64_t nextArrival = 1;

std::string quoted(const Node* node) { return node->name().empty() ? "(unnamed)" : "\"" + node->name() + "\""; }
}  // namespace

Node::Node() = default;

Node::~Node() {
    // Children outlive nothing: detach them so none keeps a pointer back to us.
    for (auto& child : children_) child->setParent(nullptr);
    // The scheduler holds bare pointers, so a node still listed there would be updated after it
    // was freed.
    if (updateScheduled_) Director::instance().scheduler().unscheduleUpdate(this);
}

// Why `child` cannot become a child of this node; null when it can.
const char* Node::refusalOf(const Node* child) const {
    if (!child) return "no node";
    if (child->parent_ == this) return "is a child of it already";
    if (child->parent_) return "already has a parent";
    // Starts at this node, so adding a node to itself is caught too. Without the check a root
    // could be hung below its own descendant, and loops up parent_ such as nodeToWorld() would
    // never end.
    for (const Node* n = this; n; n = n->parent_)
        if (n == child) return "is the node itself or one of its ancestors";
    return nullptr;
}

void Node::addChild(Node* child, int localZ) {
    if (const char* why = refusalOf(child)) {
        misuse("addChild to " + quoted(this) + ": " + (child ? quoted(child) + " " : std::string()) + why);
        return;
    }
    child->localZ_ = localZ;
    // Each add takes a fresh number, so a node that is removed and added again goes behind
    // siblings of equal z.
    child->arrival_ = nextArrival++;
    child->setParent(this);
    children_.emplace_back(child);
    childrenSorted_ = false;
    // A parent already on stage has passed its own onEnter on, so a late child is brought in here,
    // after both links are set.
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::addChild(Node* child, int localZ, std::string_view name) {
    // Named first, so the enter hooks and any refusal message see the new name. The name stays
    // even when the add is refused.
    if (child) child->setName(name);
    addChild(child, localZ);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (walking_ > 0) {
        misuse("removeChild " + (child ? quoted(child) : std::string("(none)")) + " while " + quoted(this) +
               " walks its children (drawing them, or in an enter, exit or cleanup hook)");
        return;
    }
    auto it = std::find_if(children_.begin(), children_.end(), [child](const auto& c) { return c == child; });
    // A null child ends here as well, since addChild never stores one.
    if (it == children_.end()) return;
    RefPtr<Node> keep = *it;  // alive until its exit hooks have run
    if (running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    child->setParent(nullptr);
    // Searched again because an exit hook may have added children to this node, and a growing
    // vector invalidates the earlier iterator.
    children_.erase(std::find_if(children_.begin(), children_.end(), [child](const auto& c) { return c == child; }));
}

void Node::removeFromParent(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeAllChildren(bool cleanup) {
    if (walking_ > 0) {
        misuse("removeAllChildren of " + quoted(this) + " while it walks them");
        return;
    }
    std::vector<RefPtr<Node>> old;
    // The list is emptied before any hook runs, so children that a hook adds here land in the
    // fresh children_ and neither disturb this loop nor get removed by it.
    old.swap(children_);
    for (auto& child : old) {
        if (running_) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup) child->cleanup();
        child->setParent(nullptr);
    }
}

Node* Node::childByName(std::string_view name) const {
    for (const auto& child : children_)
        if (child->name_ == name) return child.get();
    return nullptr;
}

Node* Node::findDescendant(std::string_view name) const {
    // A child's whole subtree is searched before its next sibling: with children A and X, an X
    // inside A is found before the direct one.
    for (const auto& child : children_) {
        if (child->name_ == name) return child.get();
        if (Node* found = child->findDescendant(name)) return found;
    }
    return nullptr;
}

Node* Node::childByPath(std::string_view path) const {
    const Node* node = this;
    while (node && !path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view head = path.substr(0, slash);
        // Empty parts are skipped, so "a//b" equals "a/b". An empty path, or one of slashes alone,
        // never leaves this node and gives null.
        node = head.empty() ? node : node->childByName(head);
        // npos + 1 wraps to 0, which would keep the last name in path, so that case is ended
        // explicitly.
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Node*>(node == this ? nullptr : node);
}

void Node::setPosition(Vec2 p) {
    position_ = p;
    markTransformDirty();
}

void Node::setAnchor(Vec2 a) {
    anchor_ = a;
    markTransformDirty();
}

void Node::setIgnoreAnchorForPosition(bool ignore) {
    ignoreAnchorForPosition_ = ignore;
    markTransformDirty();
}

void Node::setContentSize(Size s) {
    contentSize_ = s;
    markTransformDirty();
}

void Node::setScale(float sx, float sy) {
    scaleX_ = sx;
    scaleY_ = sy;
    markTransformDirty();
}

void Node::setRotation(float degrees) {
    rotation_ = degrees;
    markTransformDirty();
}

void Node::setLocalZ(int z) {
    localZ_ = z;
    if (parent_) parent_->childrenSorted_ = false;
}

void Node::markTransformDirty() { transformDirty_ = true; }

const Affine& Node::nodeToParent() const {
    if (!transformDirty_) return toParent_;
    Vec2 anchorPx{anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
    // With size 100x50, anchor (0.5, 0.5), position (10, 20), scale 2 and no rotation, anchorPx is
    // (50, 25) and the translation is (-90, -30). Ignoring the anchor moves the pivot to (60, 45)
    // and the translation to (-40, -5).
    Vec2 pivotInParent = ignoreAnchorForPosition_ ? position_ + anchorPx : position_;
    float rad = -degreesToRadians(rotation_);  // clockwise
    float c = std::cos(rad), s = std::sin(rad);
    // T(pivot) * R * S * T(-anchor)
    Affine m{c * scaleX_, s * scaleX_, -s * scaleY_, c * scaleY_, 0, 0};
    m.tx = pivotInParent.x - (m.a * anchorPx.x + m.c * anchorPx.y);
    m.ty = pivotInParent.y - (m.b * anchorPx.x + m.d * anchorPx.y);
    toParent_ = m;
    transformDirty_ = false;
    return toParent_;
}

Affine Node::nodeToWorld() const {
    Affine m = nodeToParent();
    // Each ancestor multiplies from the left, so a point passes through the nearest parent first
    // and the root last.
    for (const Node* p = parent_; p; p = p->parent_) m = p->nodeToParent() * m;
    return m;
}

Rect Node::boundingBox() const { return nodeToParent().apply(Rect{0, 0, contentSize_.width, contentSize_.height}); }

void Node::onEnter() {
    running_ = true;
    Director::instance().actionManager().resumeTarget(this);
    // A count rather than a flag: a hook may start another walk of this node, and the end of the
    // inner one must not lift the guard.
    ++walking_;
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->onEnter();
    --walking_;
}

void Node::onEnterTransitionDidFinish() {
    ++walking_;
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->onEnterTransitionDidFinish();
    --walking_;
}

void Node::onExitTransitionDidStart() {
    ++walking_;
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->onExitTransitionDidStart();
    --walking_;
}

void Node::onExit() {
    Director::instance().actionManager().pauseTarget(this);
    running_ = false;
    ++walking_;
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->onExit();
    --walking_;
}

void Node::cleanup() {
    stopAllActions();
    unscheduleUpdate();
    ++walking_;
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->cleanup();
    --walking_;
}

Action* Node::runAction(Action* action) {
    if (!action) {
        misuse("runAction on " + quoted(this) + ": no action");
        return nullptr;
    }
    // Off stage the action is added paused; onEnter() resumes it.
    Director::instance().actionManager().addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() {
    if (actions_) Director::instance().actionManager().removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) { Director::instance().actionManager().removeAction(action); }

void Node::stopActionsByTag(int tag) { Director::instance().actionManager().removeActionsByTag(tag, this); }

std::size_t Node::runningActionCount() const { return Director::instance().actionManager().actionCount(this); }

void Node::scheduleUpdate() {
    if (updateScheduled_) return;
    updateScheduled_ = true;
    Director::instance().scheduler().scheduleUpdate(this);
}

void Node::unscheduleUpdate() {
    if (!updateScheduled_) return;
    updateScheduled_ = false;
    Director::instance().scheduler().unscheduleUpdate(this);
}

void Node::sortChildren() {
    if (childrenSorted_) return;
    std::sort(children_.begin(), children_.end(), [](const RefPtr<Node>& a, const RefPtr<Node>& b) {
        // std::sort does not keep equal elements in order, so arrival_ decides between children of
        // the same z.
        return a->localZ_ != b->localZ_ ? a->localZ_ < b->localZ_ : a->arrival_ < b->arrival_;
    });
    childrenSorted_ = true;
}

void Node::visit(RenderQueue& queue, const Affine& parentToWorld, float parentOpacity, Color3B parentColor) {
    // Returning here hides the whole subtree, whatever the children's own visible_ says.
    if (!visible_) return;
    sortChildren();
    Affine world = parentToWorld * nodeToParent();
    // Opacity 128 under a parent at 0.5 gives about 0.25. Colours multiply as integers and round
    // down: 128 under 128 gives 64.
    float displayedOpacity = parentOpacity * (static_cast<float>(opacity_) / 255.0f);
    Color3B displayedColor{static_cast<std::uint8_t>(parentColor.r * color_.r / 255),
                           static_cast<std::uint8_t>(parentColor.g * color_.g / 255),
                           static_cast<std::uint8_t>(parentColor.b * color_.b / 255)};
    // The loops walk children_ by index: a child removed meanwhile would be freed under its own
    // visit, so removal is refused until they are done (the life-cycle walks likewise).
    ++walking_;
    std::size_t i = 0;
    for (; i < children_.size() && children_[i]->localZ_ < 0; ++i)
        children_[i]->visit(queue, world, displayedOpacity, displayedColor);
    // Set after the negative-z children, because each of them has put its own global z into the
    // queue.
    queue.setCurrentGlobalZ(globalZ_);
    draw(queue, world, displayedOpacity, displayedColor);
    for (; i < children_.size(); ++i) children_[i]->visit(queue, world, displayedOpacity, displayedColor);
    --walking_;
}

void Node::draw(RenderQueue&, const Affine&, float, Color3B) {}

// Unlike visit(), this does not look at visible_, so hidden nodes are listed too.
void Node::collectDrawOrder(std::vector<const Node*>& out) const {
    // Same order as visit(), so the front-most node comes last.
    const_cast<Node*>(this)->sortChildren();
    std::size_t i = 0;
    for (; i < children_.size() && children_[i]->localZ_ < 0; ++i) children_[i]->collectDrawOrder(out);
    out.push_back(this);
    for (; i < children_.size(); ++i) children_[i]->collectDrawOrder(out);
}

}  // namespace engine
