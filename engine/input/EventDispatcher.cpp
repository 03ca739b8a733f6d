// Touch, key and acceleration dispatch.
#include "engine/input/EventDispatcher.hpp"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "engine/base/Misuse.hpp"
#include "engine/scene/Director.hpp"
#include "engine/scene/Node.hpp"

namespace engine {
namespace {
// Keeps one list of listeners per kind of input and walks a separate list when delivering, so
// handlers may add or remove listeners midway. The registered_ flag ties this together: removal
// clears it and the delivery loops test it just before each call, so a listener dropped by an
// earlier handler is skipped although the walked list still holds it. A touch is settled in
// touchBegan, which gathers the claimants into claimed_; its moves and its end go to those alone.
// Keys and acceleration go to the registered listeners on running nodes, with no claiming and no
// order by depth.
bool onStage(Node* node) { return node && node->isRunning(); }

// A copy of a listener list for handlers to change while it is walked. It borrows the spare buffer
// and hands it back emptied; an event dispatched from inside a handler finds no spare buffer and
// makes its own.
template <class Listener>
class Snapshot {
public:
    // The exchange leaves the spare empty while this copy lives, so a nested event cannot
    // overwrite the list being walked. The assign then fills the borrowed capacity.
    Snapshot(std::vector<RefPtr<Listener>>& spare, const std::vector<RefPtr<Listener>>& from)
        : spare_(spare), list_(std::exchange(spare, {})) {
        list_.assign(from.begin(), from.end());
    }
    ~Snapshot() {
        // Clearing drops the references but keeps the capacity, and the larger buffer survives. If
        // a nested copy handed back room for 8 and this one has room for 4, the 8 stays and this
        // one is freed.
        list_.clear();
        if (list_.capacity() > spare_.capacity()) spare_.swap(list_);
    }
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;
    auto begin() { return list_.begin(); }
    auto end() { return list_.end(); }

private:
    std::vector<RefPtr<Listener>>& spare_;
    std::vector<RefPtr<Listener>> list_;
};
}  // namespace

AccelerationListener* AccelerationListener::create(std::function<void(const Acceleration&)> fn) {
    auto* l = make<AccelerationListener>();
    l->onAcceleration = std::move(fn);
    return l;
}

EventDispatcher& EventDispatcher::instance() {
    static EventDispatcher* const dispatcher = [] {
        auto* made = new EventDispatcher;
        // The hook can hold a bare pointer because the dispatcher is never deleted. It leaves
        // accelerometerOn_ as it was.
        Director::instance().addResetHook([made] {
            made->removeAllListeners();
            made->resetTouchState();
        });
        return made;
    }();
    return *dispatcher;
}

template <class L>
void EventDispatcher::add(std::vector<RefPtr<L>>& list, L* listener, Node* node) {
    // The flag belongs to the listener, not to a node, so moving a listener to another node means
    // removing it first.
    if (!listener || !node || listener->registered_) {
        misuse(!listener ? "add listener: no listener"
               : !node   ? "add listener: no node to belong to (it would never hear anything)"
                         : "add listener: it is registered already");
        return;
    }
    listener->node_ = node;
    listener->registered_ = true;
    list.emplace_back(listener);
}

void EventDispatcher::addTouchListener(TouchListener* listener, Node* node) { add(touch_, listener, node); }
void EventDispatcher::addKeyboardListener(KeyboardListener* listener, Node* node) { add(keyboard_, listener, node); }
void EventDispatcher::addAccelerationListener(AccelerationListener* listener, Node* node) {
    add(accel_, listener, node);
}

void EventDispatcher::removeListener(Ref* listener) {
    auto drop = [listener](auto& list) {
        std::erase_if(list, [listener](auto& l) {
            if (l.get() != listener) return false;
            // Cleared while the list still holds its reference, as the erase may destroy the
            // listener. A walk in progress sees the change because its list points to the same
            // object.
            l->registered_ = false;
            return true;
        });
    };
    drop(touch_);
    drop(keyboard_);
    drop(accel_);
}

void EventDispatcher::removeListenersOf(Node* node) {
    auto drop = [node](auto& list) {
        std::erase_if(list, [node](auto& l) {
            if (l->node_.get() != node) return false;
            l->registered_ = false;
            return true;
        });
    };
    drop(touch_);
    drop(keyboard_);
    drop(accel_);
}

void EventDispatcher::removeAllListeners() {
    for (auto& l : touch_) l->registered_ = false;
    for (auto& l : keyboard_) l->registered_ = false;
    for (auto& l : accel_) l->registered_ = false;
    touch_.clear();
    keyboard_.clear();
    accel_.clear();
}

void EventDispatcher::resetTouchState() {
    touchActive_ = false;
    claimed_.clear();
}

std::size_t EventDispatcher::listenerCount() const { return touch_.size() + keyboard_.size() + accel_.size(); }

bool EventDispatcher::inputBlocked() const { return Director::instance().inTransition(); }

std::vector<RefPtr<TouchListener>> EventDispatcher::touchListenersInPriorityOrder() const {
    std::vector<RefPtr<TouchListener>> out;
    Scene* scene = Director::instance().runningScene();
    if (!scene) return out;
    std::vector<const Node*> order;
    scene->collectDrawOrder(order);
    std::unordered_map<const Node*, std::size_t> rank;
    // The rank is the place in draw order. With a background, a panel and a button drawn in that
    // turn, the ranks are 0, 1 and 2, and the button's listeners are asked first.
    for (std::size_t i = 0; i < order.size(); ++i) rank[order[i]] = i;
    for (const auto& l : touch_) {
        Node* node = l->node_.get();
        // A node must be in the rank map to get through, because the sort looks it up with at(),
        // which throws on a missing key.
        if (l->enabled && onStage(node) && rank.count(node)) out.push_back(l);
    }
    // Front-most first; listeners of one node keep the order they were added in.
    std::stable_sort(out.begin(), out.end(), [&rank](const auto& a, const auto& b) {
        return rank.at(a->node_.get()) > rank.at(b->node_.get());
    });
    return out;
}

void EventDispatcher::touchBegan(int id, Vec2 design) {
    // A touch dropped here never becomes active, so its later moves and end are ignored even if
    // the transition is over by then.
    if (inputBlocked()) return;
    if (touchActive_) return;  // single touch: a second finger is ignored
    touchActive_ = true;
    touchId_ = id;
    current_ = {id, design, design, design};
    claimed_.clear();
    // A claim without swallowing lets the walk go on, so several listeners can share a touch. If A
    // claims, B behind it claims and swallows, and C comes last, claimed_ holds A and B, and C is
    // not asked.
    for (auto& l : touchListenersInPriorityOrder()) {
        if (!l->registered_ || !l->onBegan) continue;
        if (!l->onBegan(current_)) continue;
        claimed_.push_back(l);
        if (l->swallowTouches) break;
    }
}

void EventDispatcher::touchMoved(int id, Vec2 design) {
    if (!touchActive_ || id != touchId_) return;
    // The positions advance even when input is blocked, so the next delivered move has no jump:
    // after 10, a blocked 14 and then 20, previous is 14.
    current_.previous = current_.location;
    current_.location = design;
    if (inputBlocked()) return;
    // Claimants only need to be still registered here; enabled and the node's place on stage were
    // tested when the touch went down.
    Snapshot targets(touchSpare_, claimed_);
    for (auto& l : targets)
        if (l->registered_ && l->onMoved) l->onMoved(current_);
}

void EventDispatcher::touchEnded(int id, Vec2 design) { finishTouch(id, design, false); }
void EventDispatcher::touchCancelled(int id, Vec2 design) { finishTouch(id, design, true); }

void EventDispatcher::finishTouch(int id, Vec2 design, bool cancelled) {
    if (!touchActive_ || id != touchId_) return;
    // Closed before the blocked test, so a touch that ends during a transition does not keep the
    // next one from starting. The swap likewise empties claimed_ in both cases and gives the loop
    // a list of its own.
    touchActive_ = false;
    current_.previous = current_.location;
    current_.location = design;
    std::vector<RefPtr<TouchListener>> targets;
    targets.swap(claimed_);
    if (inputBlocked()) return;
    for (auto& l : targets) {
        if (!l->registered_) continue;
        auto& handler = cancelled ? l->onCancelled : l->onEnded;
        if (handler) handler(current_);
    }
}

void EventDispatcher::keyPressed(KeyCode key) {
    if (inputBlocked()) return;
    // The stage test is made at the moment of each call, since an earlier handler may have taken a
    // later listener's node off the stage.
    Snapshot targets(keyboardSpare_, keyboard_);
    for (auto& l : targets)
        if (l->registered_ && onStage(l->node_.get()) && l->onKeyPressed) l->onKeyPressed(key);
}

void EventDispatcher::keyReleased(KeyCode key) {
    if (inputBlocked()) return;
    Snapshot targets(keyboardSpare_, keyboard_);
    for (auto& l : targets)
        if (l->registered_ && onStage(l->node_.get()) && l->onKeyReleased) l->onKeyReleased(key);
}

void EventDispatcher::acceleration(const Acceleration& a) {
    // This switch alone gates the samples; unlike touches and keys, they are still delivered
    // during a scene transition.
    if (!accelerometerOn_) return;
    Snapshot targets(accelSpare_, accel_);
    for (auto& l : targets)
        if (l->registered_ && onStage(l->node_.get()) && l->onAcceleration) l->onAcceleration(a);
}

}  // namespace engine
