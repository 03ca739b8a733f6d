// Actions: timed changes of a node, advanced in virtual time by the action manager.
//
// Every action is advanced by advance(dt), which returns the part of dt it did not use once it has
// finished. Sequences hand that leftover to their next step, so a chain of waits does not drift
// with the frame rate: a call-back fires on the first frame whose time reaches its cumulative time
// (see docs/actions.md). An action is started once on its target, then advanced on every frame
// after the one it was started on.
#pragma once

#include <functional>
#include <initializer_list>
#include <vector>

#include "engine/base/Color.hpp"
#include "engine/base/Geometry.hpp"
#include "engine/base/Ref.hpp"
#include "engine/base/Time.hpp"

namespace engine {

class Node;

class Action : public Ref {
public:
    virtual void start(Node* target) {
        target_ = target;
        done_ = false;
        stopped_ = false;
    }
    // Advances by dt; returns the unused part of dt once finished (0 while still running).
    virtual Micros advance(Micros dt) = 0;
    virtual Micros duration() const = 0;
    // Cancels the action (its node stopped it): a stopped action fires nothing more. A finished
    // action is not stopped, so composites can start it again.
    virtual void stop() { stopped_ = true; }
    bool isDone() const { return done_; }
    bool isStopped() const { return stopped_; }
    Node* target() const { return target_; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Node* target_ = nullptr;
    bool done_ = false;
    bool stopped_ = false;
    int tag_ = -1;
};

// An action over a span of time, driven through update(progress 0 … 1).
class IntervalAction : public Action {
public:
    explicit IntervalAction(Micros duration) : duration_(duration < 0 ? 0 : duration) {}
    void start(Node* target) override {
        Action::start(target);
        elapsed_ = 0;
    }
    Micros advance(Micros dt) override;
    Micros duration() const override { return duration_; }
    // Progress in [0, 1]; eases call it with curved progress.
    virtual void update(float progress) = 0;

protected:
    Micros duration_;
    Micros elapsed_ = 0;
};

class InstantAction : public Action {
public:
    Micros advance(Micros dt) override {
        if (!done_) {
            done_ = true;
            execute();
        }
        return dt;
    }
    Micros duration() const override { return 0; }
    virtual void execute() = 0;
};

}  // namespace engine
