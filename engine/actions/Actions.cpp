// The concrete actions.
#include "engine/actions/Actions.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/scene/Node.hpp"
#include "engine/scene/Sprite.hpp"

namespace engine {

namespace {

// Builds the actions that change a node over time, behind the factory functions near the end. A
// timed action records the node's state in start and computes each frame from that state and a
// progress value, so rounding does not pile up. Sequence, Spawn and Repeat drive their children
// through advance, passing whole microseconds and taking back what was left over. Ease instead
// calls update with a bent progress, which is why the composites support both ways. A callback may
// stop the action that runs it, so the composites hold a reference to themselves and test stopped_
// after each child. Negative durations count as zero.
Micros toMicros(double seconds) { return secondsToMicros(std::max(0.0, seconds)); }

class Delay final : public IntervalAction {
public:
    using IntervalAction::IntervalAction;
    // Waiting needs nothing but the duration kept by the base class.
    void update(float) override {}
};

class CallFunc final : public InstantAction {
public:
    explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}
    void execute() override {
        if (!fn_ || stopped_) return;
        // The call may stop this very action (its node removing itself, say), which drops fn_: run a
        // moved-out copy so the closure outlives its own call, and put it back for a repeat.
        std::function<void()> fn = std::move(fn_);
        fn();
        // After a stop the closure is not put back, or the state it captured would live on in an
        // action that can no longer fire.
        if (!stopped_) fn_ = std::move(fn);
    }
    void stop() override {
        InstantAction::stop();
        fn_ = nullptr;  // drop captured state as soon as the action can never fire
    }

private:
    std::function<void()> fn_;
};

class SetVisible final : public InstantAction {
public:
    explicit SetVisible(bool v) : visible_(v) {}
    void execute() override { target_->setVisible(visible_); }

private:
    bool visible_;
};

class RemoveSelf final : public InstantAction {
public:
    void execute() override { target_->removeFromParent(true); }
};

class Move final : public IntervalAction {
public:
    Move(Micros d, Vec2 v, bool relative) : IntervalAction(d), value_(v), relative_(relative) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        from_ = target->position();
        // An absolute target is turned into an offset here, so update has one formula for both
        // kinds. Moving from x 10 to x 40 gives an offset of 30, and half-way the node is at 25.
        // The start is read now and not at construction, since earlier steps may have moved the
        // node.
        delta_ = relative_ ? value_ : value_ - from_;
    }
    void update(float t) override { target_->setPosition(from_ + delta_ * t); }

private:
    Vec2 value_, from_, delta_;
    bool relative_;
};

class Jump final : public IntervalAction {
public:
    Jump(Micros d, Vec2 by, float height, int jumps) : IntervalAction(d), by_(by), height_(height), jumps_(jumps) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        from_ = target->position();
    }
    void update(float t) override {
        // The fraction runs from 0 to 1 once per jump, and 4 * frac * (1 - frac) is a parabola
        // that peaks at 1 in the middle. With 2 jumps of height 50, t 0.125 gives frac 0.25 and y
        // 37.5, and t 0.25 gives the full 50. At t 1 the fraction wraps to 0, so the node lands
        // exactly on its end point.
        float frac = std::fmod(t * static_cast<float>(jumps_), 1.0f);
        float y = height_ * 4 * frac * (1 - frac);
        target_->setPosition(from_ + by_ * t + Vec2{0, y});
    }

private:
    Vec2 by_, from_;
    float height_;
    int jumps_;
};

class Scale final : public IntervalAction {
public:
    Scale(Micros d, float sx, float sy, bool relative) : IntervalAction(d), sx_(sx), sy_(sy), relative_(relative) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        fromX_ = target->scaleX();
        fromY_ = target->scaleY();
        // A relative scale multiplies what the node has at the start: by 2 from 1.5 ends at 3.
        // Each axis has its own start, so a node squashed on one axis keeps its proportions.
        toX_ = relative_ ? fromX_ * sx_ : sx_;
        toY_ = relative_ ? fromY_ * sy_ : sy_;
    }
    void update(float t) override { target_->setScale(fromX_ + (toX_ - fromX_) * t, fromY_ + (toY_ - fromY_) * t); }

private:
    float sx_, sy_, fromX_ = 1, fromY_ = 1, toX_ = 1, toY_ = 1;
    bool relative_;
};

class Fade final : public IntervalAction {
public:
    Fade(Micros d, std::uint8_t to) : IntervalAction(d), to_(to) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        from_ = target->opacity();
    }
    void update(float t) override {
        // The sum is done in float and rounded before it is narrowed, so fading down works
        // although opacity is unsigned. From 255 to 0, half-way is 127.5, stored as 128.
        target_->setOpacity(static_cast<std::uint8_t>(std::lround(from_ + (to_ - from_) * t)));
    }

private:
    float from_ = 255;
    float to_;
};

class Tint final : public IntervalAction {
public:
    Tint(Micros d, Color3B to) : IntervalAction(d), to_(to) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        from_ = target->color();
    }
    void update(float t) override {
        auto mix = [t](std::uint8_t a, std::uint8_t b) {
            // b - a is computed as int, so a channel that gets darker gives a negative difference
            // and does not wrap.
            return static_cast<std::uint8_t>(std::lround(a + (b - a) * t));
        };
        target_->setColor({mix(from_.r, to_.r), mix(from_.g, to_.g), mix(from_.b, to_.b)});
    }

private:
    Color3B from_, to_;
};

class Rotate final : public IntervalAction {
public:
    Rotate(Micros d, float degrees, bool relative) : IntervalAction(d), value_(degrees), relative_(relative) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        from_ = target->rotation();
        // The plain difference is used, not the shorter way round: from 350 to 10 degrees the node
        // turns back through 340.
        delta_ = relative_ ? value_ : value_ - from_;
    }
    void update(float t) override { target_->setRotation(from_ + delta_ * t); }

private:
    float value_, from_ = 0, delta_ = 0;
    bool relative_;
};

class Animate final : public IntervalAction {
public:
    // The base class is initialised before the members, so the frame count is read before the
    // vector is moved away.
    Animate(std::vector<RefPtr<Texture>> frames, Micros frameTime, bool restore)
        : IntervalAction(frameTime * static_cast<Micros>(frames.size())),
          frames_(std::move(frames)),
          restore_(restore) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        auto* sprite = dynamic_cast<Sprite*>(target);
        // Taken at each start, so the picture put back is the one shown just before this run. On a
        // node that is not a sprite it stays null and update does nothing.
        original_ = sprite ? RefPtr<Texture>(sprite->texture()) : RefPtr<Texture>();
        shown_ = -1;
    }
    void update(float t) override {
        auto* sprite = dynamic_cast<Sprite*>(target_);
        if (!sprite || frames_.empty()) return;
        if (t >= 1.0f && restore_ && original_) {
            sprite->setTexture(original_.get());
            return;
        }
        int n = static_cast<int>(frames_.size());
        // With 4 frames, t 0.6 gives index 2. At t 1 the product is 4, one past the end, so it is
        // held at 3.
        int index = std::min(n - 1, static_cast<int>(t * static_cast<float>(n)));
        // The texture is set only when the index changes; start resets shown_ to -1 so that a
        // repeat sets its first frame again.
        if (index != shown_) {
            sprite->setTexture(frames_[static_cast<std::size_t>(index)].get());
            shown_ = index;
        }
    }

private:
    std::vector<RefPtr<Texture>> frames_;
    RefPtr<Texture> original_;
    bool restore_;
    int shown_ = -1;
};

// Runs its steps one after the other, handing each the time the previous one left over.
class Sequence final : public IntervalAction {
public:
    explicit Sequence(std::vector<RefPtr<Action>> steps) : IntervalAction(total(steps)), steps_(std::move(steps)) {}
    static Micros total(const std::vector<RefPtr<Action>>& steps) {
        Micros sum = 0;
        for (const auto& s : steps) {
            Micros d = s->duration();
            // A step that runs forever makes the whole sequence endless. Returning at once also
            // keeps the sum from overflowing past the largest value.
            if (d == std::numeric_limits<Micros>::max()) return d;
            sum += d;
        }
        return sum;
    }
    void start(Node* target) override {
        IntervalAction::start(target);
        index_ = 0;
        // Only the first step starts now. The others start when their turn comes, so they read the
        // node as the steps before them left it.
        if (!steps_.empty()) steps_[0]->start(target);
    }
    Micros advance(Micros dt) override {
        RefPtr<Action> self(this);  // a call-back may stop and drop this very sequence
        // One frame can finish several steps: with a 0.2 s delay before a 0.3 s move, a frame of
        // 0.25 s ends the delay and gives 0.05 s to the move. An empty sequence skips the loop, is
        // done at once and returns all its time.
        while (index_ < steps_.size()) {
            Action* step = steps_[index_].get();
            dt = step->advance(dt);
            // Tested before anything else, since a stopped sequence must not start its next step.
            if (stopped_) return 0;
            if (!step->isDone()) return 0;
            if (++index_ == steps_.size()) break;
            // Leftover time 0 still runs the call-backs that are due now, but a timed step waits.
            if (dt == 0 && steps_[index_]->duration() > 0) {
                steps_[index_]->start(target_);
                return 0;
            }
            steps_[index_]->start(target_);
        }
        done_ = true;
        return dt;
    }
    // Absolute positioning, for eases over a whole sequence of timed steps.
    void update(float progress) override {
        Micros at = static_cast<Micros>(progress * static_cast<double>(duration_));
        Micros begin = 0;
        for (std::size_t i = 0; i < steps_.size(); ++i) {
            Action* step = steps_[i].get();
            Micros d = step->duration();
            // index_ only moves forward, so a curve that runs backwards does not start earlier
            // steps again. For steps of 0.2 s and 0.3 s, progress 0.6 means 0.3 s: the first step
            // is clamped to its end value, then the second starts from there and gets about 0.33.
            if (i > index_ && at >= begin) {
                step->start(target_);
                index_ = i;
            }
            if (i == index_) {
                // A step with no length, such as a callback, cannot be given a progress. It is run
                // through advance with no time, and the isDone test keeps it from running twice.
                if (auto* timed = dynamic_cast<IntervalAction*>(step); timed && d > 0)
                    timed->update(std::clamp(static_cast<float>(at - begin) / static_cast<float>(d), 0.0f, 1.0f));
                else if (at >= begin && !step->isDone())
                    step->advance(0);
                if (stopped_) return;
            }
            begin += d;
        }
    }
    void stop() override {
        // Only the current step is running. Once the sequence has finished, index_ equals the
        // number of steps and there is none to stop.
        if (index_ < steps_.size()) steps_[index_]->stop();
        IntervalAction::stop();
    }

private:
    std::vector<RefPtr<Action>> steps_;
    std::size_t index_ = 0;
};

// Runs its parts together; done when the longest is.
class Spawn final : public IntervalAction {
public:
    explicit Spawn(std::vector<RefPtr<Action>> parts) : IntervalAction(longest(parts)), parts_(std::move(parts)) {}
    static Micros longest(const std::vector<RefPtr<Action>>& parts) {
        Micros m = 0;
        for (const auto& p : parts) m = std::max(m, p->duration());
        return m;
    }
    void start(Node* target) override {
        IntervalAction::start(target);
        for (auto& p : parts_) p->start(target);
    }
    Micros advance(Micros dt) override {
        RefPtr<Action> self(this);
        Micros leftover = dt;
        bool all = true;
        for (auto& p : parts_) {
            // A finished part is left alone while the longer ones go on.
            if (p->isDone()) continue;
            leftover = std::min(leftover, p->advance(dt));
            if (stopped_) return 0;
            all = all && p->isDone();
        }
        elapsed_ += dt;
        if (!all) return 0;
        done_ = true;
        // Only the time beyond the longest part is left over. Parts of 0.2 s and 0.5 s with frames
        // of 0.3 s finish in the second frame, and 0.1 s goes to whatever follows.
        return std::max<Micros>(0, elapsed_ - duration_);
    }
    void update(float progress) override {
        for (auto& p : parts_) {
            // Progress covers the longest part, so it is rescaled for shorter ones, which reach 1
            // early and stay there. In a spawn of 0.5 s, progress 0.2 is 0.1 s, half of a 0.2 s
            // part.
            auto* timed = dynamic_cast<IntervalAction*>(p.get());
            Micros d = p->duration();
            if (timed && d > 0)
                timed->update(std::min(1.0f, progress * static_cast<float>(duration_) / static_cast<float>(d)));
            else if (!p->isDone())
                p->advance(0);
        }
    }
    void stop() override {
        for (auto& p : parts_) p->stop();
        IntervalAction::stop();
    }

private:
    std::vector<RefPtr<Action>> parts_;
};

class Repeat final : public Action {
public:
    Repeat(Action* inner, int times) : inner_(inner), times_(times) {}
    void start(Node* target) override {
        Action::start(target);
        count_ = 0;
        inner_->start(target);
    }
    Micros advance(Micros dt) override {
        RefPtr<Action> self(this);
        // An inner action of no duration runs once per frame, so a loop never spins.
        bool instant = inner_->duration() == 0;
        // Leftover time flows into the next round, so the rhythm does not drift with the frame
        // rate. An inner action of 0.3 s given 0.7 s completes two rounds and is 0.1 s into the
        // third.
        while (true) {
            dt = inner_->advance(dt);
            if (stopped_) return 0;
            if (!inner_->isDone()) return 0;
            // With times_ at 0 the count is not touched, so an endless loop cannot overflow it.
            if (times_ > 0 && ++count_ >= times_) {
                done_ = true;
                return dt;
            }
            // Restarted before the return, so the next frame finds the inner action already
            // running.
            inner_->start(target_);
            if (dt == 0 || instant) return 0;
        }
    }
    Micros duration() const override {
        if (times_ <= 0) return std::numeric_limits<Micros>::max();
        return inner_->duration() * times_;
    }
    void stop() override {
        inner_->stop();
        Action::stop();
    }

private:
    RefPtr<Action> inner_;
    int times_;  // 0: forever
    int count_ = 0;
};

class Ease final : public IntervalAction {
public:
    Ease(IntervalAction* inner, float (*curve)(float))
        : IntervalAction(inner->duration()), inner_(inner), curve_(curve) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        inner_->start(target);
    }
    // The inner action is moved by progress alone and its advance is not called; the time is
    // counted here. Some curves go beyond 1 on the way, and the inner action then passes its
    // target for a moment.
    void update(float t) override { inner_->update(curve_(t)); }
    void stop() override {
        inner_->stop();
        IntervalAction::stop();
    }

private:
    RefPtr<IntervalAction> inner_;
    float (*curve_)(float);
};

std::vector<RefPtr<Action>> hold(const Action* const* begin, const Action* const* end) {
    std::vector<RefPtr<Action>> out;
    for (auto it = begin; it != end; ++it)
        if (*it) out.emplace_back(const_cast<Action*>(*it));
    return out;
}

}  // namespace

IntervalAction* delay(double s) { return make<Delay>(toMicros(s)); }
InstantAction* callFunc(std::function<void()> fn) { return make<CallFunc>(std::move(fn)); }
InstantAction* show() { return make<SetVisible>(true); }
InstantAction* hide() { return make<SetVisible>(false); }
InstantAction* removeSelf() { return make<RemoveSelf>(); }
IntervalAction* moveTo(double s, Vec2 to) { return make<Move>(toMicros(s), to, false); }
IntervalAction* moveBy(double s, Vec2 by) { return make<Move>(toMicros(s), by, true); }
IntervalAction* scaleTo(double s, float scale) { return make<Scale>(toMicros(s), scale, scale, false); }
IntervalAction* scaleTo(double s, float sx, float sy) { return make<Scale>(toMicros(s), sx, sy, false); }
IntervalAction* scaleBy(double s, float scale) { return make<Scale>(toMicros(s), scale, scale, true); }
IntervalAction* fadeTo(double s, std::uint8_t o) { return make<Fade>(toMicros(s), o); }
// Fades from the opacity the node has at the start, not from 0; a node already at 255 shows no
// change.
IntervalAction* fadeIn(double s) { return make<Fade>(toMicros(s), 255); }
IntervalAction* fadeOut(double s) { return make<Fade>(toMicros(s), 0); }
IntervalAction* tintTo(double s, Color3B c) { return make<Tint>(toMicros(s), c); }
IntervalAction* rotateBy(double s, float deg) { return make<Rotate>(toMicros(s), deg, true); }
IntervalAction* rotateTo(double s, float deg) { return make<Rotate>(toMicros(s), deg, false); }
IntervalAction* jumpBy(double s, Vec2 by, float height, int jumps) {
    return make<Jump>(toMicros(s), by, height, std::max(1, jumps));
}
IntervalAction* animate(std::vector<RefPtr<Texture>> frames, double frameSeconds, bool restoreOriginal) {
    return make<Animate>(std::move(frames), toMicros(frameSeconds), restoreOriginal);
}

IntervalAction* sequence(std::initializer_list<Action*> steps) {
    return make<Sequence>(hold(steps.begin(), steps.end()));
}
IntervalAction* sequence(const std::vector<Action*>& steps) {
    return make<Sequence>(hold(steps.data(), steps.data() + steps.size()));
}
IntervalAction* spawn(std::initializer_list<Action*> parts) { return make<Spawn>(hold(parts.begin(), parts.end())); }
Action* repeatForever(Action* action) { return make<Repeat>(action, 0); }
// At least 1, because Repeat reads 0 as forever.
Action* repeat(Action* action, int times) { return make<Repeat>(action, std::max(1, times)); }

IntervalAction* easeCubicInOut(IntervalAction* inner) { return make<Ease>(inner, ease::cubicInOut); }
IntervalAction* easeExponentialInOut(IntervalAction* inner) { return make<Ease>(inner, ease::exponentialInOut); }
IntervalAction* easeBounceInOut(IntervalAction* inner) { return make<Ease>(inner, ease::bounceInOut); }
IntervalAction* easeSineInOut(IntervalAction* inner) { return make<Ease>(inner, ease::sineInOut); }
IntervalAction* easeBackOut(IntervalAction* inner) { return make<Ease>(inner, ease::backOut); }

namespace ease {

// Two cubic halves that meet at 0.5: t 0.25 gives 0.0625 and t 0.75 gives 0.9375.
float cubicInOut(float t) {
    t *= 2;
    if (t < 1) return 0.5f * t * t * t;
    t -= 2;
    return 0.5f * (t * t * t + 2);
}

float exponentialInOut(float t) {
    // The formula comes close to 0 and 1 but does not reach them (it gives about 0.0005 at t 0),
    // so the ends are returned exactly.
    if (t <= 0 || t >= 1) return t <= 0 ? 0.0f : 1.0f;
    t *= 2;
    if (t < 1) return 0.5f * std::pow(2.0f, 10 * (t - 1));
    return 0.5f * (-std::pow(2.0f, -10 * (t - 1)) + 2);
}

namespace {
// Four parabolas joined where each reaches 1, so the curve has no jumps. After the first fall it
// dips to 0.75, 0.9375 and 0.984375, each bounce smaller than the last.
float bounceOut(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}
}  // namespace

float bounceInOut(float t) {
    // The first half is the bounce run backwards and turned over, the second is the plain bounce;
    // each is scaled to half the range and they meet at 0.5.
    if (t < 0.5f) return (1 - bounceOut(1 - t * 2)) * 0.5f;
    return bounceOut(t * 2 - 1) * 0.5f + 0.5f;
}

float sineInOut(float t) { return -0.5f * (std::cos(kPi * t) - 1); }

float backOut(float t) {
    // This constant sets how far the curve overshoots, here about a tenth. At t 0.5 it is already
    // near 1.09, and it comes back to exactly 1 at the end.
    constexpr float s = 1.70158f;
    t -= 1;
    return t * t * ((s + 1) * t + s) + 1;
}

}  // namespace ease
}  // namespace engine
