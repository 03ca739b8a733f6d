// The rows of a level's timed chains, in the two notations the level texts use: "wait x then …"
// (Timing::Waits, each row counted from the one before) and "at t after the tap …"
// (Timing::FromStart, each row counted from the start). A row holds steps: the shared verbs below
// (effects, praise, bursts, timelines, the hint hand) or any call-back. LevelScene::runChain turns
// rows into one sequence of waits and call-backs on the scene, so home and next (which stop the
// scene's actions) cut a chain short. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/base/Ref.hpp"
#include "engine/timeline/Timeline.hpp"
#include "services/LevelLayout.hpp"

// How the seconds of a chain's rows read.
enum class Timing : std::uint8_t {
    Waits,      // a row's seconds count from the row before it
    FromStart,  // a row's seconds count from the start of the chain, in non-decreasing order
};

// The praise sounds; each random number is drawn anew every time.
enum class Praise : std::uint8_t {
    Success,          // "sounds/success_" + (r mod 3) + ".mp3"
    SuccessAndMu,     // that, then "sounds/mu_" + (r' mod 8) + ".mp3"
    VoiceAndSuccess,  // "nEx_" + (r mod 6) + ".mp3", then the success sound
};

// One thing a row does: a shared verb (namespace chain) or a call-back. A lambda converts to a step
// by itself, so a row reads {1.0, {effect("jump_0.mp3"), [this] { … }}}.
class ChainStep {
public:
    enum class Verb : std::uint8_t {
        Call,
        Effect,
        EffectLoop,
        Praise,
        Voice,
        StopEffects,
        Fire,
        StepBurst,
        Play,
        PlayLoop,
        Hint,
    };

    template <class F, class = std::enable_if_t<std::is_invocable_r_v<void, F&> && !std::is_same_v<F, ChainStep>>>
    ChainStep(F fn)  // NOLINT(google-explicit-constructor): rows read like their tables
        : verb_(Verb::Call), call_(std::move(fn)) {}

    static ChainStep make(Verb verb, std::string name = {}, engine::Timeline* timeline = nullptr) {
        ChainStep step;
        step.verb_ = verb;
        step.name_ = std::move(name);
        step.timeline_ = timeline;
        return step;
    }
    static ChainStep withFx(Fx fx) {
        ChainStep step = make(Verb::Fire);
        step.fx_ = fx;
        return step;
    }
    static ChainStep withPraise(Praise praise) {
        ChainStep step = make(Verb::Praise);
        step.praise_ = praise;
        return step;
    }

    Verb verb() const { return verb_; }
    const std::string& name() const { return name_; }
    engine::Timeline* timeline() const { return timeline_.get(); }
    Fx fx() const { return fx_; }
    Praise praise() const { return praise_; }
    const std::function<void()>& callback() const { return call_; }

private:
    ChainStep() = default;

    Verb verb_ = Verb::Call;
    Fx fx_ = Fx::StepBurst;
    Praise praise_ = Praise::Success;
    std::string name_;
    engine::RefPtr<engine::Timeline> timeline_;
    std::function<void()> call_;
};

// The steps done `seconds` after the row before (Waits) or after the start (FromStart), in order.
struct ChainRow {
    double seconds = 0;
    std::vector<ChainStep> steps;
};
using Chain = std::vector<ChainRow>;

namespace chain {
inline ChainStep call(std::function<void()> fn) { return ChainStep(std::move(fn)); }
inline ChainStep effect(std::string file) { return ChainStep::make(ChainStep::Verb::Effect, std::move(file)); }
inline ChainStep effectLoop(std::string file) { return ChainStep::make(ChainStep::Verb::EffectLoop, std::move(file)); }
inline ChainStep praise(Praise kind = Praise::Success) { return ChainStep::withPraise(kind); }
inline ChainStep voice() { return ChainStep::make(ChainStep::Verb::Voice); }
inline ChainStep stopEffects() { return ChainStep::make(ChainStep::Verb::StopEffects); }
// One shared particle system restarts.
inline ChainStep burst(Fx fx) { return ChainStep::withFx(fx); }
// stepBurst and changeBurst.
inline ChainStep stepBurst() { return ChainStep::make(ChainStep::Verb::StepBurst); }
inline ChainStep play(engine::Timeline* timeline, std::string animation) {
    return ChainStep::make(ChainStep::Verb::Play, std::move(animation), timeline);
}
inline ChainStep playLoop(engine::Timeline* timeline, std::string animation) {
    return ChainStep::make(ChainStep::Verb::PlayLoop, std::move(animation), timeline);
}
// The hint hand plays the animation, looping.
inline ChainStep hint(std::string animation) { return ChainStep::make(ChainStep::Verb::Hint, std::move(animation)); }
}  // namespace chain
