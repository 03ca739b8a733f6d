// RubTask: pick-up, the counting of qualifying moves, the passes and the flight home.
#include "services/RubTask.hpp"

#include <algorithm>

#include "engine/actions/Actions.hpp"
#include "engine/scene/Sprite.hpp"
#include "services/LevelScene.hpp"

namespace {

// Turns a drag into opacity steps on one layer. setup() comes first, since without scene_ the
// touch calls return at once; pickUp() then sets held_, and a move() that passes the zone test
// goes through rub(), which hands over to endPhase() once the pass is over. phase_ picks the
// current pass and survives release() and drop(), so a later pickUp() carries on from there.
constexpr int kOpaque = 255;

int endValue(const RubTask::Phase& phase) { return phase.step > 0 ? kOpaque : 0; }

bool passed(const RubTask::Phase& phase, int value) {
    return phase.step > 0 ? value > phase.threshold : value < phase.threshold;
}

}  // namespace

void RubTask::setup(LevelScene& scene, Def def) {
    scene_ = &scene;
    def_ = std::move(def);
    held_ = false;
    done_ = false;
    phase_ = 0;
}

void RubTask::pickUp(engine::Vec2 p) {
    if (!scene_ || !def_.toolNode) return;
    engine::Node* tool = def_.toolNode;
    // Stopping a flight home also drops its final callback, which would otherwise still call
    // `then` and hide a Held tool that is back in the hand.
    tool->stopAllActions();
    held_ = true;
    if (def_.tool == Tool::Held) {
        tool->setOpacity(kOpaque);
        tool->setScale(1.0f);
        if (auto* sprite = dynamic_cast<engine::Sprite*>(tool)) sprite->setPicture(def_.picture);
        tool->setVisible(true);
        tool->setPosition(p);
    }
    scene_->fire(Fx::MoveTrail, p);
}

bool RubTask::inZone(engine::Vec2 p) const {
    return def_.zone == Zone::Point ? zoneHolds(def_.area, p) : boxesMeet(def_.toolNode, def_.area);
}

void RubTask::move(engine::Vec2 p) {
    if (!held_ || !scene_) return;
    // Moved before the zone test, because a Boxes zone compares the tool's own box and has to see
    // the new position.
    if (def_.toolNode) def_.toolNode->setPosition(p);
    if (engine::ParticleSystem* trail = scene_->particle(Fx::MoveTrail)) trail->setPosition(p);
    if (done_ || !def_.layer || phase_ >= static_cast<int>(def_.phases.size()) || !inZone(p)) return;
    rub();
}

// A layer already at its end value makes no step but ends its pass: left as it was, the task could
// never be finished.
void RubTask::rub() {
    const Phase phase = def_.phases[static_cast<std::size_t>(phase_)];
    int old = def_.layer->opacity();
    bool atEnd = old == endValue(phase);
    // Kept unclamped for onRub and the threshold test: at 240 with step 20 and threshold 250 it is
    // 260, which ends the pass, while the layer stores 255.
    int value = atEnd ? old : old + phase.step;
    if (!atEnd) def_.layer->setOpacity(static_cast<std::uint8_t>(std::clamp(value, 0, kOpaque)));
    if (def_.onRub) def_.onRub(value);
    if (atEnd || passed(phase, value)) endPhase(phase);
}

void RubTask::endPhase(const Phase& phase) {
    scene_->stop(Fx::MoveTrail);
    def_.layer->setOpacity(static_cast<std::uint8_t>(endValue(phase)));
    // Advanced before the callback, so onPhaseDone gets the ended index while phase() and done()
    // already show the new state.
    int ended = phase_++;
    if (phase_ >= static_cast<int>(def_.phases.size())) {
        done_ = true;
        held_ = false;
    }
    if (def_.onPhaseDone) def_.onPhaseDone(ended);
}

void RubTask::release(std::function<void()> then) {
    if (!scene_) return;
    held_ = false;
    scene_->stop(Fx::MoveTrail);
    flyHome(std::move(then));
}

void RubTask::drop() {
    if (!scene_) return;
    held_ = false;
    scene_->stop(Fx::MoveTrail);
    if (def_.toolNode && def_.tool == Tool::Held) def_.toolNode->setVisible(false);
}

// The flight is the tool's own action, so picking the tool up again drops it.
void RubTask::flyHome(std::function<void()> then) {
    engine::Node* tool = def_.toolNode;
    // Without a tool there is no flight, and `then` is not called.
    if (!tool) return;
    engine::Vec2 to = def_.home ? def_.home->position() : def_.homePoint;
    bool hide = def_.tool == Tool::Held;
    tool->runAction(engine::sequence({
        engine::moveTo(def_.flySeconds, to),
        engine::callFunc([tool, hide, then = std::move(then)] {
            if (then) then();
            if (hide) tool->setVisible(false);
        }),
    }));
}
