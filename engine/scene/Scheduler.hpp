// Per-frame updates of nodes that asked for them (Node::scheduleUpdate). Nodes are not retained:
// a node unschedules itself when it is cleaned up or destroyed. Updates of nodes off stage wait.
#pragma once

#include <vector>

#include "engine/base/Time.hpp"

namespace engine {

class Node;

class Scheduler {
public:
    void scheduleUpdate(Node* node);
    void unscheduleUpdate(Node* node);
    void update(Micros dt);
    std::size_t scheduledCount() const { return nodes_.size(); }

private:
    std::vector<Node*> nodes_;
    bool updating_ = false;
    bool removedWhileUpdating_ = false;
};

}  // namespace engine
