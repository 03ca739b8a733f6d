// Timeline playback: the position in ticks, the wrap of loops, the end of once-plays, and the
// sampling of each track's keys at the frame shown. Nothing here allocates once the tracks of an
// animation are bound to their nodes (on its first showing).
#include "engine/timeline/Timeline.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/actions/Actions.hpp"
#include "engine/base/Misuse.hpp"
#include "engine/base/Trace.hpp"
#include "engine/scene/Node.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/scene/Sprite.hpp"

namespace engine {
namespace {

using namespace scenefile;

constexpr std::int64_t kTicksPerFrame = 1'000'000;

const std::string& noName() {
    static const std::string empty;
    return empty;
}

float eased(Ease ease, float t) {
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::Hold:
            return 0;
        case Ease::CubicInOut:
            return ease::cubicInOut(t);
        case Ease::ExponentialInOut:
            return ease::exponentialInOut(t);
        case Ease::BounceInOut:
            return ease::bounceInOut(t);
        case Ease::SineInOut:
            return ease::sineInOut(t);
        case Ease::BackOut:
            return ease::backOut(t);
    }
    return t;
}

bool steps(Property p) { return p == Property::Visible || p == Property::Picture; }

struct Sample {
    const Key* key;  // the key at or before the frame (the first key before any)
    std::array<float, 3> value;
};

// The value of keys [begin, end) at a frame: held before the first and after the last key.
Sample sample(const Track& track, const Slice& slice, double frame) {
    const Key* first = track.keys.data() + slice.keyBegin;
    const Key* last = track.keys.data() + slice.keyEnd;
    const Key* next = std::upper_bound(first, last, frame, [](double f, const Key& k) { return f < k.frame; });
    if (next == first) return {first, first->value};
    const Key* at = next - 1;
    if (next == last || steps(track.property) || at->ease == Ease::Hold) return {at, at->value};
    float t = static_cast<float>((frame - at->frame) / (next->frame - at->frame));
    float e = eased(at->ease, t);
    Sample s{at, {}};
    for (std::size_t i = 0; i < 3; ++i) s.value[i] = at->value[i] + (next->value[i] - at->value[i]) * e;
    return s;
}

std::uint8_t toByte(float v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0l, 255l)); }

}  // namespace

Timeline* Timeline::load(const std::string& name) {
    SceneFileDataPtr data = sceneFileData(name);
    if (!data->loaded) warn("scene file", name);
    return make<Timeline>(std::move(data));
}

Timeline::Timeline(SceneFileDataPtr data) : data_(std::move(data)) { assert(data_); }

// --- control ---

void Timeline::play(const std::string& animation, bool loop) {
    const Animation* a = data_->findAnimation(animation);
    if (!a) {
        warn("animation", data_->name + ":" + animation);
        // A file that did not load is missing data (warned when loaded); a loaded file without the
        // animation means the code and the scene file disagree on its name.
        if (data_->loaded) misuse("play: " + data_->name + " has no animation \"" + animation + "\"");
        playing_ = false;
        return;
    }
    animation_ = a;
    loop_ = loop;
    ticks_ = 0;
    ended_ = false;
    playing_ = true;
    forgetShownPictures();
    animPending_ = !attached();
    if (animPending_) return;
    traceAnim();
    show();
}

// The path of the node that runs the timeline, from below the engine scene: "Layer/root/mainGirl".
void Timeline::traceAnim() const {
    Trace& trace = Trace::instance();
    if (!trace.listening() || !animation_) return;
    std::string path;
    for (const Node* n = target_; n && !dynamic_cast<const Scene*>(n); n = n->parent())
        path = path.empty() ? n->name() : n->name() + "/" + path;
    trace.emit("anim", {{"node", path}, {"name", animation_->name}, {"loop", loop_}});
}

void Timeline::gotoFrameAndPause(int frame) {
    const Animation* a = animation_;
    for (const Animation& candidate : data_->animations) {
        if (a) break;
        if (frame >= candidate.start && frame <= candidate.end) a = &candidate;
    }
    if (!a && !data_->animations.empty()) a = &data_->animations.front();
    if (!a) return;
    animation_ = a;
    ticks_ = static_cast<std::int64_t>(std::clamp(frame, a->start, a->end) - a->start) * kTicksPerFrame;
    ended_ = false;
    playing_ = false;
    animPending_ = false;
    forgetShownPictures();
    if (attached()) show();
}

// A fresh play or seek sets its pictures again, even where the game has changed them meanwhile.
void Timeline::forgetShownPictures() {
    for (Binding& b : bindings_) b.pictureKey = -1;
}

void Timeline::pause() { playing_ = false; }

void Timeline::resume() {
    if (animation_ && !ended_) playing_ = true;
}

int Timeline::currentFrame() const {
    if (!animation_) return 0;
    return animation_->start + static_cast<int>(shownTicks() / kTicksPerFrame);
}

const std::string& Timeline::currentAnimation() const { return animation_ ? animation_->name : noName(); }

// --- the action ---

void Timeline::start(Node* target) {
    Action::start(target);
    if (boundTo_.get() != target) {
        // Bound afresh for a new node; the same node keeps its bindings, so a missing node warns once.
        bindings_.assign(data_->tracks.size(), Binding{});
        boundTo_ = WeakRef<Node>(target);
    }
    if (animPending_) {
        animPending_ = false;
        traceAnim();
    }
    if (animation_) show();
}

Micros Timeline::advance(Micros dt) {
    if (!playing_ || !animation_ || !attached() || dt <= 0) return 0;
    const std::int64_t fps = data_->fps;
    const std::int64_t length = lengthTicks();
    ticks_ += dt * fps;
    // Ends and wraps are taken a microsecond early, so that frame times rounded down to whole
    // microseconds (33333 µs for 1/30 s) still reach a frame on the step they should.
    if (ticks_ + fps >= length) {
        if (!loop_) {
            finishOnce();
            return 0;
        }
        ticks_ = length > 0 ? (ticks_ + fps) % length - fps : 0;
    }
    show();
    return 0;
}

Micros Timeline::duration() const { return std::numeric_limits<Micros>::max(); }

void Timeline::stop() {
    Action::stop();
    target_ = nullptr;  // the node is released by the action manager and may die
}

void Timeline::finishOnce() {
    ticks_ = lengthTicks();
    playing_ = false;
    ended_ = true;
    show();
    if (!onEnd_) return;
    const Animation* finished = animation_;
    auto callback = onEnd_;  // the call-back may replace itself or stop this timeline
    callback(finished->name);
}

// --- showing a frame ---

std::int64_t Timeline::lengthTicks() const {
    return static_cast<std::int64_t>(animation_->end - animation_->start) * kTicksPerFrame;
}

std::int64_t Timeline::shownTicks() const {
    // A position within a microsecond below a whole frame counts as that frame.
    std::int64_t snapped = (ticks_ + data_->fps) / kTicksPerFrame * kTicksPerFrame;
    return std::clamp(std::max(ticks_, snapped), std::int64_t{0}, lengthTicks());
}

Node* Timeline::resolve(std::uint32_t track) {
    Binding& b = bindings_[track];
    if (b.state == BindState::Bound) return b.node.get();
    if (b.state == BindState::Missing) return nullptr;
    const Track& t = data_->tracks[track];
    Node* node = t.path.empty() ? target_ : target_->childByPath(t.path);
    if (node && t.property == Property::Picture && !dynamic_cast<Sprite*>(node)) {
        logf("scene file %s: track \"%s\" sets a picture, but the node is not a sprite", data_->name.c_str(),
             t.path.c_str());
        node = nullptr;
    }
    if (!node) {
        b.state = BindState::Missing;
        warn("node", data_->name + ":" + t.path);
        return nullptr;
    }
    b.node = WeakRef<Node>(node);
    b.state = BindState::Bound;
    return node;
}

void Timeline::show() {
    assert(animation_ && target_);
    const double frame = animation_->start + static_cast<double>(shownTicks()) / kTicksPerFrame;
    for (const Slice& slice : animation_->slices) {
        Node* node = resolve(slice.track);
        if (!node) continue;  // missing (warned once), or removed and destroyed since
        const Track& track = data_->tracks[slice.track];
        Sample s = sample(track, slice, frame);
        switch (track.property) {
            case Property::Position:
                node->setPosition(s.value[0], s.value[1]);
                break;
            case Property::Scale:
                node->setScale(s.value[0], s.value[1]);
                break;
            case Property::Rotation:
                node->setRotation(s.value[0]);
                break;
            case Property::Opacity:
                node->setOpacity(toByte(s.value[0]));
                break;
            case Property::Visible:
                node->setVisible(s.value[0] != 0);
                break;
            case Property::Color:
                node->setColor({toByte(s.value[0]), toByte(s.value[1]), toByte(s.value[2])});
                break;
            case Property::Picture: {
                auto index = static_cast<std::int32_t>(s.key - track.keys.data());
                Binding& b = bindings_[slice.track];
                if (b.pictureKey == index) break;
                b.pictureKey = index;
                static_cast<Sprite*>(node)->setPicture(s.key->picture);
                break;
            }
        }
    }
}

}  // namespace engine
