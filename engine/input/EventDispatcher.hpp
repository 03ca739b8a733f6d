// Input: single-touch listeners with swallowing, the keyboard (Back) and the accelerometer.
//
// A touch listener belongs to a node. A touch goes to the listeners of nodes on stage, front-most
// first (the reverse of draw order); the first whose began handler claims it (returns true) receives
// its moves and its end, and when it swallows, the listeners behind it never see the touch. Adding
// a listener, or removing one or all, while a touch is being dispatched is safe: removed listeners
// hear nothing more, added ones hear the next touch. Touches are in design space. While a scene
// transition runs, touches and keys are dropped, as nobody may act on a screen that is leaving.
// Main thread only.
#pragma once

#include <functional>
#include <vector>

#include "engine/base/Geometry.hpp"
#include "engine/base/Ref.hpp"

namespace engine {

class Node;

struct Touch {
    int id = 0;
    Vec2 location;       // design space
    Vec2 previous;       // the location before this move
    Vec2 startLocation;  // where it went down
};

// What every kind of listener has: the node it belongs to, and whether it is registered. A listener
// is registered with one dispatcher at a time, once.
class Listener : public Ref {
public:
    bool isRegistered() const { return registered_; }

private:
    friend class EventDispatcher;
    WeakRef<Node> node_;
    bool registered_ = false;
};

class TouchListener : public Listener {
public:
    static TouchListener* create() { return make<TouchListener>(); }
    std::function<bool(const Touch&)> onBegan;
    std::function<void(const Touch&)> onMoved;
    std::function<void(const Touch&)> onEnded;
    std::function<void(const Touch&)> onCancelled;
    bool swallowTouches = false;
    bool enabled = true;
};

enum class KeyCode { Back, Other };

class KeyboardListener : public Listener {
public:
    static KeyboardListener* create() { return make<KeyboardListener>(); }
    std::function<void(KeyCode)> onKeyPressed;
    std::function<void(KeyCode)> onKeyReleased;
};

struct Acceleration {
    double x = 0, y = 0, z = 0;
};

class AccelerationListener : public Listener {
public:
    static AccelerationListener* create(std::function<void(const Acceleration&)> fn);
    std::function<void(const Acceleration&)> onAcceleration;
};

class EventDispatcher {
public:
    // The dispatcher the hosts deliver input to. Made on first use and never destroyed (a node that
    // dies as the process ends may still remove its listeners); Director::reset() empties it.
    static EventDispatcher& instance();

    // A listener belongs to a node and is registered once; a null listener or node, or a listener
    // registered already, is misuse (engine/base/Misuse.hpp) and refused.
    void addTouchListener(TouchListener* listener, Node* node);
    void addKeyboardListener(KeyboardListener* listener, Node* node);
    void addAccelerationListener(AccelerationListener* listener, Node* node);
    void removeListener(Ref* listener);
    void removeListenersOf(Node* node);
    // Every listener of every kind.
    void removeAllListeners();
    std::size_t listenerCount() const;
    // Forgets a touch in progress (a fresh start of the display driver).
    void resetTouchState();

    void setAccelerometerEnabled(bool on) { accelerometerOn_ = on; }
    bool accelerometerEnabled() const { return accelerometerOn_; }

    // --- delivery, from the host through the main-thread queue ---
    void touchBegan(int id, Vec2 design);
    void touchMoved(int id, Vec2 design);
    void touchEnded(int id, Vec2 design);
    void touchCancelled(int id, Vec2 design);
    void keyPressed(KeyCode key);
    void keyReleased(KeyCode key);
    void acceleration(const Acceleration& a);

private:
    // The one registration path of the three kinds.
    template <class L>
    static void add(std::vector<RefPtr<L>>& list, L* listener, Node* node);
    bool inputBlocked() const;
    std::vector<RefPtr<TouchListener>> touchListenersInPriorityOrder() const;
    void finishTouch(int id, Vec2 design, bool cancelled);

    std::vector<RefPtr<TouchListener>> touch_;
    std::vector<RefPtr<KeyboardListener>> keyboard_;
    std::vector<RefPtr<AccelerationListener>> accel_;
    bool accelerometerOn_ = false;

    // The touch in progress (single touch): who claimed it.
    bool touchActive_ = false;
    int touchId_ = 0;
    Touch current_;
    std::vector<RefPtr<TouchListener>> claimed_;

    // Handlers run on a copy of the listener list (they may add or remove listeners); the copy's
    // buffer is kept between events, so a stream of them (a drag's moves, one a frame; the
    // accelerometer's samples) allocates nothing.
    std::vector<RefPtr<TouchListener>> touchSpare_;
    std::vector<RefPtr<KeyboardListener>> keyboardSpare_;
    std::vector<RefPtr<AccelerationListener>> accelSpare_;
};

}  // namespace engine
