// A timeline: the named animations of a scene file, run as an action by the node they animate
// (node->runAction(timeline)). Tracks address nodes by path from that node ("" is the node itself).
//
// Keyframes are in frames of the file's rate (60 a second unless the file says otherwise), counted
// in timeline time, which advances by the dt the action manager gives: at the 30 fps frame loop a
// 60-frame animation takes 30 frame steps. A timeline animates only the tracks that have keys inside
// its current animation, so two timelines of one file on one node ("breathing" looping on one,
// "talking" once on the other) combine. A timeline never finishes by itself (isDone() stays false);
// it lives until its node stops it. A once-play holds its end frame and calls the end call-back once.
// play(), gotoFrameAndPause() and the rest work before the node has started the timeline: the state
// is shown as soon as it starts. Exact rules: docs/scene-format.md. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.hpp"
#include "engine/scene/Action.hpp"
#include "engine/timeline/SceneData.hpp"

namespace engine {

class Timeline : public Action {
public:
    // The animations of that scene file (parsed once per process). Never null: a missing or broken
    // file is a `warn` ("scene file", name) and a timeline with no animations.
    static Timeline* load(const std::string& name);
    explicit Timeline(scenefile::SceneFileDataPtr data);

    // Plays from the animation's start frame; looping wraps from its end back to its start. A name
    // the file does not have is a `warn` ("animation", file + ":" + name) and nothing plays. Every
    // play is an `anim` trace event (node path, name, loop): at once when the timeline runs on its
    // node, else when it starts running there.
    void play(const std::string& animation, bool loop);
    // Shows that frame of the current animation (none yet: the first animation whose range holds
    // the frame, else the first animation) and stops there; resume() plays on from it.
    void gotoFrameAndPause(int frame);
    void pause();
    // Plays on from where pause() or gotoFrameAndPause() stopped; a once-play that has ended stays ended.
    void resume();

    bool isPlaying() const { return playing_ && !isStopped(); }
    bool isLooping() const { return loop_; }
    // The frame shown, in the file's frames (0 before any animation was chosen).
    int currentFrame() const;
    bool hasAnimation(const std::string& name) const { return data_->findAnimation(name) != nullptr; }
    // "" before any animation was chosen.
    const std::string& currentAnimation() const;
    const std::string& fileName() const { return data_->name; }
    // Called when a once-play reaches its end frame, once per play, with the animation's name.
    void setAnimationEndCallback(std::function<void(const std::string& animation)> fn) { onEnd_ = std::move(fn); }

    // --- the action ---
    void start(Node* target) override;
    Micros advance(Micros dt) override;
    Micros duration() const override;
    void stop() override;

private:
    enum class BindState : std::uint8_t { Unresolved, Bound, Missing };
    struct Binding {
        WeakRef<Node> node;
        BindState state = BindState::Unresolved;
        std::int32_t pictureKey = -1;  // the picture key last shown, so a held picture is not set again
    };

    bool attached() const { return target_ != nullptr && !isStopped(); }
    std::int64_t lengthTicks() const;
    std::int64_t shownTicks() const;
    void show();
    Node* resolve(std::uint32_t track);
    void finishOnce();
    void forgetShownPictures();
    void traceAnim() const;

    scenefile::SceneFileDataPtr data_;
    const scenefile::Animation* animation_ = nullptr;
    bool loop_ = false;
    bool playing_ = false;
    bool ended_ = false;
    bool animPending_ = false;  // played before it ran on its node: traced when it starts
    // Position from the animation's start in microseconds × fps: one frame is exactly 1'000'000
    // ticks whatever the rate, so loops wrap without drift.
    std::int64_t ticks_ = 0;
    std::vector<Binding> bindings_;  // one per track, for boundTo_
    WeakRef<Node> boundTo_;
    std::function<void(const std::string&)> onEnd_;
};

}  // namespace engine
