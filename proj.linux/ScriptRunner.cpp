// Script execution: a small state machine per step, driven by advance() between frames.
#include "proj.linux/ScriptRunner.hpp"

#include <jansson.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <fstream>
#include <sstream>

#include "bridge/HostChannel.hpp"
#include "engine/base/MainQueue.hpp"
#include "engine/base/Trace.hpp"
#include "engine/input/EventDispatcher.hpp"
#include "engine/scene/Director.hpp"
#include "proj.linux/ScriptSteps.hpp"
#include "proj.linux/Settled.hpp"

namespace host {
namespace {

using engine::Director;
using engine::Micros;
using engine::Vec2;

// Input is dropped while a scene change fades; a gesture waits this long for it to end.
constexpr Micros kTransitionPatience = 5 * engine::kMicrosPerSecond;

// One trace event, numbered by the runner in order of arrival from 1, so a single comparison with
// a stored number tells whether it came before or after a step began.
struct SeenEvent {
    std::uint64_t seq;
    std::string ev;
    engine::ValueMap fields;
};

// A touch, or the Back key going down or up.
struct TouchOp {
    enum Phase { Began, Moved, Ended, KeyDown, KeyUp } phase;
    Vec2 at;
};

// Reads one string out of a host message. Text that is not JSON, or that lacks the key or holds
// something other than a string there, gives an empty name. The string belongs to `root`, so it is
// copied before the reference is dropped.
std::string methodOfJson(const std::string& text) {
    json_error_t error;
    json_t* root = json_loads(text.c_str(), 0, &error);
    std::string method;
    if (root && json_is_string(json_object_get(root, "calling_method_name")))
        method = json_string_value(json_object_get(root, "calling_method_name"));
    if (root) json_decref(root);
    return method;
}

// Numbers compare as reals with a small tolerance, so a 3 in the script matches a 3.0 in the
// trace. Other types must be equal.
bool sameValue(const engine::Value& want, const engine::Value& got) {
    if (want.isNumber() && got.isNumber()) return std::fabs(want.asReal() - got.asReal()) < 1e-9;
    return want == got;
}

// Each pair in `match` must hold. Event fields the step does not mention are ignored, so an empty
// `match` accepts any event of the kind. For host messages "method" is not looked up as a field:
// it is read from inside the message text in the "json" field.
bool eventMatches(const SeenEvent& e, const ScriptStep& step) {
    if (e.ev != step.untilKind) return false;
    for (const auto& [key, want] : step.match) {
        if (key == "method" && (e.ev == "host_in" || e.ev == "host_out")) {
            auto it = e.fields.find("json");
            if (it == e.fields.end() || methodOfJson(it->second.asString()) != want.asString()) return false;
            continue;
        }
        auto it = e.fields.find(key);
        if (it == e.fields.end() || !sameValue(want, it->second)) return false;
    }
    return true;
}

// A node's content rectangle as it shows on screen, in design space.
engine::Rect screenBox(const engine::Node* node) {
    engine::Size s = node->contentSize();
    return node->nodeToWorld().apply(engine::Rect{0, 0, s.width, s.height});
}

// Back and forth over the inner part of the box, on two periods so the path covers its area.
Vec2 rubPoint(const engine::Rect& box, int i) {
    // The periods of 24 and 15 moves meet again after 120, when the path repeats. The factor 0.35
    // keeps the finger between 15% and 85% of the width and height. Move 0 has fx = 0 and fy = 1,
    // so it lands on the middle column at 85% of the height.
    constexpr float kTwoPi = 2 * engine::kPi;
    float fx = std::sin(kTwoPi * static_cast<float>(i) / 24.0f);
    float fy = std::sin(kTwoPi * static_cast<float>(i) / 15.0f + engine::kPi / 2);
    return {box.midX() + 0.35f * box.size.width * fx, box.midY() + 0.35f * box.size.height * fy};
}

// The touches of a gesture, one per frame: `a` is the step's node box, `b` the other one.
std::vector<TouchOp> touchesFor(const ScriptStep& step, const engine::Rect& a, const engine::Rect& b) {
    std::vector<TouchOp> ops;
    if (step.kind == ScriptStep::Kind::Tap) return {{TouchOp::Began, a.center()}, {TouchOp::Ended, a.center()}};
    if (step.kind == ScriptStep::Kind::Drag && step.hasPath) {
        // Path points are used as given, without regard to either box. The list has two more
        // entries than the path, the same number readAt() demands for "at".
        ops.push_back({TouchOp::Began, a.center()});
        for (Vec2 p : step.path) ops.push_back({TouchOp::Moved, p});
        ops.push_back({TouchOp::Ended, b.center()});
        return ops;
    }
    if (step.kind == ScriptStep::Kind::Drag) {
        ops.push_back({TouchOp::Began, a.center()});
        for (int i = 1; i <= step.count; ++i) {
            // With a count of 4 the fractions are 0.25, 0.5, 0.75 and 1, so the last move already
            // reaches the target and the finger lifts without a jump.
            float f = static_cast<float>(i) / static_cast<float>(step.count);
            ops.push_back({TouchOp::Moved, a.center() + (b.center() - a.center()) * f});
        }
        ops.push_back({TouchOp::Ended, b.center()});
        return ops;
    }
    // A rub: the step's node is the surface, "from" where the finger goes down.
    ops.push_back({TouchOp::Began, b.center()});
    for (int i = 0; i < step.count; ++i) ops.push_back({TouchOp::Moved, rubPoint(a, i)});
    // The finger lifts where the last move left it. The parser refuses a count below 1, so the
    // index is not negative.
    ops.push_back({TouchOp::Ended, rubPoint(a, step.count - 1)});
    return ops;
}

// Runs from the main queue, not from advance(). All touches share the id 0, so a script has one
// finger.
void deliver(const TouchOp& op) {
    auto& events = engine::EventDispatcher::instance();
    switch (op.phase) {
        case TouchOp::Began:
            events.touchBegan(0, op.at);
            break;
        case TouchOp::Moved:
            events.touchMoved(0, op.at);
            break;
        case TouchOp::Ended:
            events.touchEnded(0, op.at);
            break;
        case TouchOp::KeyDown:
            events.keyPressed(engine::KeyCode::Back);
            break;
        case TouchOp::KeyUp:
            events.keyReleased(engine::KeyCode::Back);
            break;
    }
}

std::string sceneName() {
    engine::Scene* scene = Director::instance().runningScene();
    return scene ? scene->className() : std::string("(none)");
}

// A `log` line in the trace; the host prints the message itself (in its summary).
void traceFailure(const std::string& message) {
    engine::Trace::instance().emit("log", {{"text", "script failed: " + message}});
}

}  // namespace

// Walks the path one name at a time. For "a/b/c", "a" may be at any depth below the scene, but "b"
// must be a direct child of "a" and "c" of "b". `problem` is written only on failure and may be
// null.
engine::Node* resolveNodePath(engine::Node* scene, const std::string& path, std::string* problem) {
    if (!scene) {
        if (problem) *problem = "there is no running scene";
        return nullptr;
    }
    std::size_t slash = path.find('/');
    std::string first = path.substr(0, slash);
    engine::Node* node = scene->findDescendant(first);
    if (!node && problem) *problem = "no node \"" + first + "\" in the running scene";
    while (node && slash != std::string::npos) {
        std::size_t next = path.find('/', slash + 1);
        // For "a/bc/d" the first pass has slash = 1 and next = 4, so it takes 4 - 1 - 1 = 2
        // characters, "bc". On the last name `next` is npos, which makes substr() take the rest.
        std::string name = path.substr(slash + 1, next == std::string::npos ? next : next - slash - 1);
        engine::Node* child = node->childByName(name);
        // Up to `slash` the path has been resolved, so the message shows how far the walk came.
        // The null child then ends the loop and is returned.
        if (!child && problem) *problem = "no child \"" + name + "\" under \"" + path.substr(0, slash) + "\"";
        node = child;
        slash = next;
    }
    return node;
}

// What must survive between two calls of advance(). The step fields are set afresh when a step
// starts, while `seq` keeps counting across steps and across scripts.
struct ScriptRunner::Impl {
    std::vector<ScriptStep> steps;
    int observer = 0;
    std::uint64_t seq = 0;
    // Grows with each trace event while a step runs; advance() drops the entries that are too old
    // when the next step starts.
    std::deque<SeenEvent> seen;
    // The current step.
    bool started = false;
    Micros startTime = 0;
    std::uint64_t startFrame = 0;
    std::uint64_t sinceSeq = 0;  // events from the previous step's start on count for an until
    std::uint64_t stepStartSeq = 0;
    bool waitedFrame = false;
    std::vector<TouchOp> ops;
    std::size_t nextOp = 0;
    bool gestureReady = false;
};

ScriptRunner::ScriptRunner() : impl_(std::make_unique<Impl>()) {
    // The observer holds the raw Impl pointer. That pointer stays the same for the runner's whole
    // life, because loading another script clears the Impl instead of replacing it.
    impl_->observer = engine::Trace::instance().addObserver([impl = impl_.get()](const engine::TraceEvent& e) {
        impl->seen.push_back({++impl->seq, e.ev, e.fields});
    });
}

// The observer must go first: this body runs before the member `impl_` is destroyed, so no event
// can reach a freed Impl.
ScriptRunner::~ScriptRunner() { engine::Trace::instance().removeObserver(impl_->observer); }

std::size_t ScriptRunner::stepCount() const { return impl_->steps.size(); }

std::size_t ScriptRunner::currentStep() const {
    if (state_ == State::Empty) return 0;
    // After the last step `index_` equals the number of steps, and the minimum keeps the result
    // from going one past it. A script that failed to parse has no steps and gives 0.
    return std::min(index_ + 1, impl_->steps.size());
}

// `seq` is not set back, as the observer goes on counting. Copying it to `stepStartSeq` keeps
// events from before the load from satisfying the new script's first until. The screenshot handler
// stays in place.
void ScriptRunner::reset(const std::string& name) {
    name_ = name;
    error_.clear();
    index_ = 0;
    impl_->steps.clear();
    impl_->started = false;
    impl_->stepStartSeq = impl_->seq;
    state_ = State::Empty;
}

bool ScriptRunner::loadFile(const std::string& path) {
    // Without a slash find_last_of() returns npos, and npos + 1 wraps to 0, so the whole path
    // becomes the name.
    std::string name = path.substr(path.find_last_of('/') + 1);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        reset(name);
        return fail("cannot read the script file " + path);
    }
    std::ostringstream text;
    text << in.rdbuf();
    return loadText(text.str(), name);
}

bool ScriptRunner::loadText(const std::string& json, const std::string& name) {
    reset(name);
    ParsedScript parsed = parseScript(json, name);
    if (!parsed.error.empty()) {
        // The parser's message already carries the script name and the step, so it is stored as it
        // is instead of going through fail(), which would add them again.
        error_ = parsed.error;
        state_ = State::Failed;
        traceFailure(error_);
        return false;
    }
    impl_->steps = std::move(parsed.steps);
    state_ = State::Running;
    return true;
}

// Returns false so that callers can return its result directly. An error already stored is kept,
// and `index_` stays on the failing step for currentStep().
bool ScriptRunner::fail(const std::string& problem) {
    if (error_.empty()) {
        error_ = name_;
        if (index_ < impl_->steps.size())
            error_ += ": step " + std::to_string(index_ + 1) + " " + impl_->steps[index_].text.substr(0, 160);
        error_ += ": " + problem;
    }
    state_ = State::Failed;
    traceFailure(error_);
    return false;
}

// Runs steps until one has to wait, so several steps may finish in one call. A finished step
// clears `started`, which makes the next pass set up the following one. A script with no steps
// passes on the first call.
void ScriptRunner::advance() {
    while (state_ == State::Running) {
        if (index_ >= impl_->steps.size()) {
            state_ = State::Passed;
            return;
        }
        Impl& m = *impl_;
        if (!m.started) {
            m.started = true;
            m.startTime = Director::instance().time();
            m.startFrame = Director::instance().frame();
            // These two lines must stay in this order: the step first takes over where the
            // previous one began, then records its own start. If step 1 began at event 10 and step
            // 2 at event 14, an until in step 2 accepts events from 11 on. It therefore still
            // finds what a tap set off before the until itself began.
            m.sinceSeq = m.stepStartSeq;
            m.stepStartSeq = m.seq;
            m.waitedFrame = false;
            m.ops.clear();
            m.nextOp = 0;
            m.gestureReady = false;
            while (!m.seen.empty() && m.seen.front().seq <= m.sinceSeq) m.seen.pop_front();
        }
        Progress p = runStep();
        if (p == Progress::Waiting || p == Progress::Failed) return;
        ++index_;
        m.started = false;
    }
}

// Called again on each advance() while the step waits, so a branch that acts once needs a flag in
// Impl to remember that it did.
ScriptRunner::Progress ScriptRunner::runStep() {
    Impl& m = *impl_;
    const ScriptStep& step = m.steps[index_];
    switch (step.kind) {
        case ScriptStep::Kind::Wait:
            // One microsecond of tolerance: a wait of 500000 is over once 499999 have passed. A
            // wait of 0 is done at once.
            return Director::instance().time() + 1 >= m.startTime + step.duration ? Progress::Done : Progress::Waiting;
        case ScriptStep::Kind::Frames:
            // A step that starts at frame 100 with a count of 3 is done when the counter reads
            // 103.
            return Director::instance().frame() >= m.startFrame + static_cast<std::uint64_t>(step.count)
                       ? Progress::Done
                       : Progress::Waiting;
        case ScriptStep::Kind::Until:
            return runUntil();
        case ScriptStep::Kind::Tap:
        case ScriptStep::Kind::Drag:
        case ScriptStep::Kind::Rub:
        case ScriptStep::Kind::Key:
            return runGesture();
        case ScriptStep::Kind::Host:
            // The first call hands over the message, and the second, one frame later, ends the
            // step. The next step thus sees the game after a frame has run with the message.
            if (m.waitedFrame) return Progress::Done;
            receiveFromHost(step.message);
            m.waitedFrame = true;
            return Progress::Waiting;
        case ScriptStep::Kind::Screenshot:
            // Without a handler the step takes no frame at all. With one, waiting a frame lets the
            // shot be taken before later steps change the picture.
            if (m.waitedFrame || !screenshot_) return Progress::Done;
            screenshot_(step.message);
            m.waitedFrame = true;
            return Progress::Waiting;
    }
    return Progress::Done;
}

ScriptRunner::Progress ScriptRunner::runUntil() {
    // Looks at the present state first, then at recorded events, and at the time limit last, so a
    // condition met on the very last frame still passes.
    Impl& m = *impl_;
    const ScriptStep& step = m.steps[index_];
    Director& d = Director::instance();
    engine::Scene* scene = d.runningScene();
    std::string wanted = step.match.empty() ? std::string() : step.match[0].second.asString();
    // Only a bare name can be answered from the running scene. With further fields to match, the
    // event itself has to be found.
    bool nameOnly = step.match.size() == 1 && step.match[0].first == "name";
    if (step.untilKind == "node") {
        if (resolveNodePath(scene, wanted)) return Progress::Done;
    } else if (step.untilKind == "settled") {
        // Like a node, this is asked of the game as it is now, so it is polled on each call.
        if (whatUnsettles() == Unsettled::None) return Progress::Done;
    } else if (step.untilKind == "scene" && nameOnly && scene && scene->className() == wanted) {
        return Progress::Done;
    } else if (step.untilKind == "scene_ready" && nameOnly && scene && scene->className() == wanted &&
               !d.inTransition()) {
        // The scene may have become ready long before this step, when its event is no longer kept.
        // Being the running scene with no change in progress counts as the same.
        return Progress::Done;
    }
    for (const SeenEvent& e : m.seen)
        if (e.seq > m.sinceSeq && eventMatches(e, step)) return Progress::Done;
    // The limit counts from this step's own start, although events are accepted from the previous
    // step's start.
    if (d.time() + 1 < m.startTime + step.within) return Progress::Waiting;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", engine::microsToSeconds(step.within));
    std::string where = " (the running scene is " + sceneName() + ")";
    if (step.untilKind == "settled") {
        fail("time-out: not settled within " + std::string(seconds) + " s: " + describe(whatUnsettles()) + where);
        return Progress::Failed;
    }
    std::string what =
        step.untilKind == "node" ? "node \"" + wanted + "\"" : "matching \"" + step.untilKind + "\" event";
    fail("time-out: no " + what + " within " + seconds + " s" + where);
    return Progress::Failed;
}

// Resolves the step's nodes and lays out its touches, once no scene change is fading.
ScriptRunner::Progress ScriptRunner::startGesture() {
    Impl& m = *impl_;
    const ScriptStep& step = m.steps[index_];
    Director& d = Director::instance();
    // A step with "at" does not wait here. Its frames count from the step's start, so a delay
    // would make several touches fall due together.
    if (d.inTransition() && step.at.empty()) {
        if (d.time() < m.startTime + kTransitionPatience) return Progress::Waiting;
        fail("the scene change to " + sceneName() + " did not end, so input cannot be delivered");
        return Progress::Failed;
    }
    if (step.kind == ScriptStep::Kind::Key) {
        // The key needs no position, so no node is looked up.
        m.ops = {{TouchOp::KeyDown, {}}, {TouchOp::KeyUp, {}}};
        m.gestureReady = true;
        return Progress::Done;
    }
    auto locate = [&](const ScriptTarget& t, engine::Rect& box) -> bool {
        if (t.isPoint) {
            // A point becomes a box of no size, so its centre is the point. Rubbing a point keeps
            // each move on that spot.
            box = {t.point.x, t.point.y, 0, 0};
            return true;
        }
        std::string problem;
        engine::Node* node = resolveNodePath(d.runningScene(), t.path, &problem);
        if (!node) {
            engine::warn("node", t.path);
            return fail(problem + " (looking for " + t.describe() + " in " + sceneName() + ")");
        }
        box = screenBox(node);
        return true;
    };
    engine::Rect a, b;
    if (!locate(step.target, a)) return Progress::Failed;
    if (step.kind != ScriptStep::Kind::Tap && !locate(step.other, b)) return Progress::Failed;
    // Positions are worked out once, before the first touch. A node that moves during the gesture
    // is not followed.
    m.ops = touchesFor(step, a, b);
    m.gestureReady = true;
    return Progress::Done;
}

// One touch per frame (the key: pressed and released in one frame); the step ends once the last
// one has been delivered. A step with "at" posts each touch on its own frame and ends with the
// last one, so the next step may still post in that frame, as a recording has it.
ScriptRunner::Progress ScriptRunner::runGesture() {
    Impl& m = *impl_;
    if (!m.gestureReady) {
        // Once the gesture is ready, control goes on below, so the first touch is posted in this
        // same call.
        Progress p = startGesture();
        if (p != Progress::Done) return p;
    }
    const ScriptStep& step = m.steps[index_];
    engine::MainQueue& queue = engine::MainQueue::instance();
    if (!step.at.empty()) {
        std::uint64_t elapsed = Director::instance().frame() - m.startFrame;
        // With "at" of [0, 6] the finger goes down on the starting frame and lifts 6 frames later.
        // Equal numbers are posted together, in order. Each operation is copied into its closure,
        // because the queue runs it after this call has returned.
        while (m.nextOp < m.ops.size() && static_cast<std::uint64_t>(step.at[m.nextOp]) <= elapsed)
            queue.post([op = m.ops[m.nextOp++]] { deliver(op); });
        return m.nextOp >= m.ops.size() ? Progress::Done : Progress::Waiting;
    }
    // Reached one call after the last touch was posted, so a frame step has delivered it by then.
    // An untimed tap takes three calls: down, up, and this one.
    if (m.nextOp >= m.ops.size()) return Progress::Done;
    if (step.kind == ScriptStep::Kind::Key) {
        m.nextOp = m.ops.size();
        queue.post([ops = m.ops] {
            for (const TouchOp& op : ops) deliver(op);
        });
        return Progress::Waiting;
    }
    queue.post([op = m.ops[m.nextOp++]] { deliver(op); });
    return Progress::Waiting;
}

// Starts with advance() in each round, as the host does. The state comes back unchanged when no
// script was loaded.
ScriptRunner::State ScriptRunner::runToEnd(std::uint64_t maxFrames) {
    for (std::uint64_t i = 0; i < maxFrames && state_ == State::Running; ++i) {
        advance();
        if (state_ != State::Running) break;
        Director::instance().step();
    }
    // Gives the script a last chance to end on what the final frame brought before it is failed
    // for running out of frames.
    advance();
    if (state_ == State::Running) fail("the script did not end within " + std::to_string(maxFrames) + " frames");
    // A timed step ends with its last input posted; the frame after the end delivers it.
    if (!engine::MainQueue::instance().empty()) Director::instance().step();
    return state_;
}

}  // namespace host
