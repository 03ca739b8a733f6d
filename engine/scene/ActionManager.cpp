// The action manager.
#include "engine/scene/ActionManager.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "engine/base/Misuse.hpp"
#include "engine/scene/Node.hpp"

namespace engine {

ActionManager::~ActionManager() {
    // At process exit nodes may already be gone; drop the entries without touching them.
    for (auto& e : elements_) e->target = nullptr;
}

// The node itself points to its entry, so the lookup needs no search. A null target or a node
// without an entry gives null, which the callers take as nothing to do.
ActionElement* ActionManager::elementOf(const Node* target) const { return target ? target->actions_ : nullptr; }

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) {
        misuse(action ? "runAction: no node to run it" : "runAction: no action");
        return;
    }
    ActionElement* e = elementOf(target);
    if (!e) {
        std::unique_ptr<ActionElement> fresh;
        if (!spare_.empty()) {
            fresh = std::move(spare_.back());
            spare_.pop_back();
        } else {
            fresh = std::make_unique<ActionElement>();
        }
        e = fresh.get();
        e->target = target;
        // The paused argument counts only when the node gets a new entry; a node that already has
        // one keeps its present state.
        e->paused = paused;
        // Balanced by the release in compact() once the node's last action has gone.
        target->retain();
        target->actions_ = e;
        elements_.push_back(std::move(fresh));
    }
    e->actions.emplace_back(action);
    // Both lists are indexed alike and must grow and shrink together. An action added on frame 7
    // is stamped 7, so update() skips it on frame 7 and first advances it on frame 8.
    e->startedOnFrame.push_back(frame_);
    action->start(target);
}

// Only empties the slot: update() may be walking this list by index, so erasing would shift the
// actions it has yet to reach. compact() closes the gap later.
void ActionManager::removeAction(Action* action) {
    if (!action || !action->target()) return;
    ActionElement* e = elementOf(action->target());
    if (!e) return;
    for (std::size_t i = 0; i < e->actions.size(); ++i) {
        if (e->actions[i] == action) {
            action->stop();
            e->actions[i].reset();
            needsCompaction_ = true;
        }
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    ActionElement* e = elementOf(target);
    if (!e) return;
    for (auto& a : e->actions) {
        if (a) {
            a->stop();
            a.reset();
        }
    }
    needsCompaction_ = true;
}

void ActionManager::removeActionsByTag(int tag, Node* target) {
    ActionElement* e = elementOf(target);
    if (!e) return;
    for (auto& a : e->actions) {
        if (a && a->tag() == tag) {
            a->stop();
            a.reset();
            needsCompaction_ = true;
        }
    }
}

std::size_t ActionManager::actionCount(const Node* target) const {
    ActionElement* e = elementOf(target);
    if (!e) return 0;
    return static_cast<std::size_t>(
        std::count_if(e->actions.begin(), e->actions.end(), [](const auto& a) { return a && !a->isStopped(); }));
}

bool ActionManager::runsTimedAction(const Node* target) const {
    ActionElement* e = elementOf(target);
    if (!e) return false;
    return std::any_of(e->actions.begin(), e->actions.end(), [](const auto& a) {
        // The largest Micros value as a duration marks an action that does not end by itself.
        return a && !a->isStopped() && !a->isDone() && a->duration() != std::numeric_limits<Micros>::max();
    });
}

std::size_t ActionManager::totalActionCount() const {
    std::size_t n = 0;
    for (const auto& e : elements_) n += actionCount(e->target);
    return n;
}

void ActionManager::pauseTarget(Node* target) {
    if (ActionElement* e = elementOf(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (ActionElement* e = elementOf(target)) e->paused = false;
}

// Advances by index, since call-backs may add or remove actions meanwhile. A paused entry is
// skipped whole, so its actions do not catch up on resuming.
void ActionManager::update(Micros dt) {
    // Entries added during this loop are appended and stepped from the next frame on.
    std::size_t count = elements_.size();
    for (std::size_t i = 0; i < count; ++i) {
        ActionElement* e = elements_[i].get();
        if (e->paused || !e->target) continue;
        // The size is read anew each time because a call-back may append to this same node; the
        // frame stamp keeps such an action from being advanced in this pass.
        for (std::size_t j = 0; j < e->actions.size(); ++j) {
            if (!e->actions[j] || e->startedOnFrame[j] >= frame_) continue;
            RefPtr<Action> action = e->actions[j];  // survives being removed by its own call-back
            action->advance(dt);
            if (action->isDone() && !action->isStopped()) {
                // The slot may have been cleared (and reused) by a call-back: clear it only if it is ours.
                if (j < e->actions.size() && e->actions[j] == action) e->actions[j].reset();
                needsCompaction_ = true;
            }
        }
    }
    if (needsCompaction_) compact();
}

void ActionManager::compact() {
    // Cleared first, so that a removal made while nodes are released below sets it again for the
    // next compaction.
    needsCompaction_ = false;
    // The nodes whose last action ended, gathered in a buffer kept from one compaction to the next.
    std::vector<Node*> released = std::exchange(releasedSpare_, {});
    for (std::size_t i = 0; i < elements_.size();) {
        ActionElement* e = elements_[i].get();
        std::size_t w = 0;
        for (std::size_t r = 0; r < e->actions.size(); ++r) {
            if (!e->actions[r]) continue;
            // Closes gaps and keeps the order: with slots A, empty, C, the last moves from 2 to 1
            // and w ends at 2.
            if (w != r) {
                e->actions[w] = std::move(e->actions[r]);
                e->startedOnFrame[w] = e->startedOnFrame[r];
            }
            ++w;
        }
        e->actions.resize(w);
        e->startedOnFrame.resize(w);
        if (w == 0) {
            if (e->target) {
                // Unlinked before the release, so a later lookup on this node cannot reach the
                // recycled entry.
                e->target->actions_ = nullptr;
                released.push_back(e->target);
            }
            e->target = nullptr;
            spare_.push_back(std::move(elements_[i]));
            // The last entry fills the hole and i stays put, so the moved entry is examined next.
            elements_[i] = std::move(elements_.back());
            elements_.pop_back();
        } else {
            ++i;
        }
    }
    // Releasing may destroy nodes whose clean-up comes back here; the lists are consistent by now.
    for (Node* n : released) n->release();
    released.clear();
    // A nested compact() during the releases may have left its own buffer here; the larger one is
    // kept.
    if (released.capacity() > releasedSpare_.capacity()) releasedSpare_.swap(released);
}

}  // namespace engine
