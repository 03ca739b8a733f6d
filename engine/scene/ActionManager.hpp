// Runs the actions of every node. An entry holds its node (so a node lives while its actions run)
// and its actions; entries of nodes off stage are paused. An action counts time from the frame it was added
// on: it is first advanced on the next frame, with that frame's whole duration. Stopping actions, from anywhere and at
// any time (a call-back stopping its own sequence, or a whole scene being cleaned up), cancels them: nothing of theirs
// fires again. Steady frames allocate nothing. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/scene/Action.hpp"

namespace engine {

class Node;

struct ActionElement {
    Node* target = nullptr;  // retained while the element lives
    std::vector<RefPtr<Action>> actions;
    std::vector<std::uint64_t> startedOnFrame;
    bool paused = false;
};

class ActionManager {
public:
    ActionManager() = default;
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;
    ~ActionManager();

    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeActionsByTag(int tag, Node* target);
    std::size_t actionCount(const Node* target) const;
    std::size_t totalActionCount() const;
    // Whether an action that ends by itself (not a repeat forever, not a timeline) still runs on it.
    bool runsTimedAction(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    // Marks the start of a frame: actions added from now on are first advanced on the next frame.
    void beginFrame() { ++frame_; }
    void update(Micros dt);
    // Drops the entries of stopped actions now, releasing their nodes (a fresh start of the driver).
    void purgeStopped() { compact(); }

private:
    ActionElement* elementOf(const Node* target) const;
    void compact();

    std::vector<std::unique_ptr<ActionElement>> elements_;
    std::vector<std::unique_ptr<ActionElement>> spare_;  // emptied elements, reused
    std::vector<Node*> releasedSpare_;                   // compact()'s list of nodes to release, reused
    std::uint64_t frame_ = 0;
    bool needsCompaction_ = false;
};

}  // namespace engine
