// Per-frame node updates, safe against (un)scheduling from inside an update.
#include "engine/scene/Scheduler.hpp"

#include <algorithm>

#include "engine/scene/Node.hpp"

namespace engine {

void Scheduler::scheduleUpdate(Node* node) {
    if (std::find(nodes_.begin(), nodes_.end(), node) == nodes_.end()) nodes_.push_back(node);
}

void Scheduler::unscheduleUpdate(Node* node) {
    auto it = std::find(nodes_.begin(), nodes_.end(), node);
    if (it == nodes_.end()) return;
    if (updating_) {
        *it = nullptr;  // compacted after the loop
        removedWhileUpdating_ = true;
    } else {
        nodes_.erase(it);
    }
}

void Scheduler::update(Micros dt) {
    updating_ = true;
    std::size_t count = nodes_.size();  // nodes scheduled during this frame start next frame
    for (std::size_t i = 0; i < count; ++i) {
        Node* node = nodes_[i];
        if (node && node->isRunning()) node->update(dt);
    }
    updating_ = false;
    if (removedWhileUpdating_) {
        std::erase(nodes_, nullptr);
        removedWhileUpdating_ = false;
    }
}

}  // namespace engine
