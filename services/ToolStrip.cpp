// ToolStrip: finding the buttons, lighting them, picking them.
#include "services/ToolStrip.hpp"

#include "engine/base/Trace.hpp"
#include "services/LevelScene.hpp"

// Keeps a row of buttons whose lit state is the ready flag: ready() or readyStill() sets it,
// hitReady() finds the touched one, and pick() or clear() takes it away. build() has to come
// first; until then the row is empty, so valid() rejects every index, which also keeps the unset
// scene_ from being used.
void ToolStrip::build(LevelScene& scene, Def def, engine::Timeline* timeline) {
    scene_ = &scene;
    def_ = std::move(def);
    timeline_ = timeline;
    // A zero or negative count gives an empty row; a negative one cast straight to size_t would
    // ask for a huge vector.
    buttons_.assign(static_cast<std::size_t>(def_.count > 0 ? def_.count : 0), Button{});
    for (int i = 0; i < count(); ++i) {
        Button& b = buttons_[static_cast<std::size_t>(i)];
        std::string path = def_.buttons + std::to_string(i);
        b.node = scene.need<engine::Node>(path);
        b.sparkle = scene.needStopped(path + "/part");
        b.pulse = def_.pulse;
        b.restScale = def_.restScale;
    }
}

void ToolStrip::comeIn() {
    if (timeline_) timeline_->play("inComing", false);
}

void ToolStrip::goOut() {
    if (timeline_) timeline_->play("outGoing", false);
}

void ToolStrip::ready(int i) {
    if (!valid(i)) return;
    Button& b = buttons_[static_cast<std::size_t>(i)];
    b.ready = true;
    scene_->lightUp(b.node, b.sparkle, b.pulse);
    scene_->targetReady(targetName(i));
}

void ToolStrip::readyStill(int i) {
    if (!valid(i)) return;
    Button& b = buttons_[static_cast<std::size_t>(i)];
    b.ready = true;
    scene_->lightUpStill(b.sparkle);
    scene_->targetReady(targetName(i));
}

void ToolStrip::pick(int i) {
    if (!valid(i)) return;
    // The ready flag is not tested here, so a caller that needs it asks hit() or hitReady() first.
    clear(i);
    scene_->playEffect("pick.mp3");
    scene_->targetTapped(targetName(i));
}

void ToolStrip::clear(int i) {
    if (!valid(i)) return;
    Button& b = buttons_[static_cast<std::size_t>(i)];
    b.ready = false;
    scene_->putOut(b.node, b.sparkle, b.restScale);
}

bool ToolStrip::isReady(int i) const { return valid(i) && buttons_[static_cast<std::size_t>(i)].ready; }

bool ToolStrip::hit(int i, const TouchPoint& at) const {
    return isReady(i) && hits(def_.hit, buttons_[static_cast<std::size_t>(i)].node, at);
}

int ToolStrip::hitReady(const TouchPoint& at) const {
    // Where ready buttons overlap, the lowest index wins.
    for (int i = 0; i < count(); ++i)
        if (hit(i, at)) return i;
    return -1;
}

void ToolStrip::setPulse(int i, Pulse pulse) {
    // Only stored: ready() is what hands it to the scene, so set it before lighting the button.
    if (valid(i)) buttons_[static_cast<std::size_t>(i)].pulse = pulse;
}

void ToolStrip::setRestScale(int i, float scale) {
    // Takes effect when clear() or pick() next puts the button out; the node is not scaled here.
    if (valid(i)) buttons_[static_cast<std::size_t>(i)].restScale = scale;
}

engine::Node* ToolStrip::button(int i) const { return valid(i) ? buttons_[static_cast<std::size_t>(i)].node : nullptr; }

engine::ParticleSystem* ToolStrip::sparkle(int i) const {
    return valid(i) ? buttons_[static_cast<std::size_t>(i)].sparkle : nullptr;
}
