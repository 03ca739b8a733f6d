// DragToZone: the mechanics of carrying an item into a drop zone (see the header).
#include "services/DragToZone.hpp"

#include <utility>

#include "engine/actions/Actions.hpp"
#include "services/Music.hpp"

namespace {

// `world` in the space of `node`'s parent (the node's own space for a node without one).
engine::Vec2 inParentSpace(const engine::Node* node, engine::Vec2 world) {
    const engine::Node* parent = node->parent();
    return parent ? parent->toNodeSpace(world) : world;
}

}  // namespace

// The sound is kept as a plain pointer, so the Music object must outlive this component.
DragToZone::DragToZone(Music& sound, Setup setup, Hooks hooks)
    : sound_(&sound), setup_(std::move(setup)), hooks_(std::move(hooks)) {
    zone_ = setup_.zone;
    proxy_ = setup_.proxy;
    trail_ = setup_.trail;
    // Only the weak references are used from here on.
    setup_.zone = nullptr;
    setup_.proxy = nullptr;
    setup_.trail = nullptr;
}

int DragToZone::add(engine::Node* item, std::string picture) {
    // The home is stored in the parent's space. A null item still takes an index, which keeps
    // later indices in step with the caller's own tables; pick refuses it.
    items_.push_back({item, std::move(picture), item ? item->position() : engine::Vec2{}});
    return size() - 1;
}

engine::Node* DragToZone::item(int index) const { return valid(index) ? items_[index].node.get() : nullptr; }

engine::Vec2 DragToZone::home(int index) const { return valid(index) ? items_[index].home : engine::Vec2{}; }

bool DragToZone::inZone(engine::Vec2 world) const {
    engine::Node* zone = zone_.get();
    return zone && zone->boundingBox().containsPoint(inParentSpace(zone, world));
}

engine::Node* DragToZone::carried() const {
    if (setup_.carry == Carry::Proxy) return proxy_.get();
    return item(held_);
}

bool DragToZone::pick(int index, engine::Vec2 world) {
    engine::Node* node = item(index);
    if (isHolding() || !node) return false;
    // Set before follow(), which finds the carried item through held_, and before the picked hook,
    // which therefore already sees the item as held.
    held_ = index;
    if (setup_.carry == Carry::Proxy) {
        node->setVisible(false);
        if (engine::Sprite* proxy = proxy_.get()) {
            proxy->setVisible(true);
            proxy->setOpacity(255);
            proxy->setPicture(items_[index].picture);
        }
    } else {
        node->stopAllActions();  // ends its bobbing, or its flight home
        node->setScale(setup_.liftScale);
    }
    // The trail is moved to the finger before it restarts, so its new particles do not start at
    // the place of the last drag.
    follow(world);
    if (engine::ParticleSystem* trail = trail_.get()) trail->resetSystem();
    call(hooks_.picked, index);
    playSound(setup_.pickSound);
    return true;
}

int DragToZone::pickAt(engine::Vec2 world, const std::function<bool(int)>& canPick) {
    if (isHolding()) return -1;
    for (int i = 0; i < size(); ++i) {
        engine::Node* node = item(i);
        if (!node || !node->isVisible() || !node->boundingBox().containsPoint(inParentSpace(node, world))) continue;
        // The caller's test is asked only for a visible item under the finger. A refusal passes on
        // to the next item, so one lying under a refused item can still be picked.
        if (canPick && !canPick(i)) continue;
        return pick(i, world) ? i : -1;
    }
    return -1;
}

void DragToZone::follow(engine::Vec2 world) const {
    if (engine::Node* node = carried()) node->setPosition(inParentSpace(node, world));
    if (engine::ParticleSystem* trail = trail_.get()) trail->setPosition(inParentSpace(trail, world));
}

void DragToZone::move(engine::Vec2 world) {
    if (!isHolding()) return;
    follow(world);
    if (inZone(world)) deliver(held_);
}

void DragToZone::deliver(int index) {
    // In Carry::Item mode carried() looks the node up through held_, so this has to come before
    // held_ is cleared.
    if (engine::Node* node = carried()) node->setVisible(false);
    if (engine::Node* node = item(index)) node->setVisible(false);
    if (engine::ParticleSystem* trail = trail_.get()) trail->stopSystem();
    // Cleared before the hook, so the hook may pick another item at once, and the later lifting of
    // the finger does not send the delivered item home.
    held_ = -1;
    call(hooks_.dropped, index);
}

void DragToZone::release(engine::Vec2 world) {
    (void)world;  // wherever it is: a release inside the zone without a move into it is not a drop
    if (!isHolding()) return;
    // The hand is emptied first, so the hooks below see nothing held; the index is kept for them
    // and for putBack.
    int index = std::exchange(held_, -1);
    call(hooks_.released, index);
    playSound(setup_.returnSound);
    if (engine::ParticleSystem* trail = trail_.get()) trail->stopSystem();
    putBack(index);
}

void DragToZone::putBack(int index) {
    engine::Node* node = item(index);
    if (setup_.carry == Carry::Proxy) {
        if (engine::Sprite* proxy = proxy_.get()) proxy->setVisible(false);
        if (node) node->setVisible(true);
        // There is no flight with a proxy: the item only shows again in its place, so both hooks
        // run back to back.
        call(hooks_.returning, index);
        call(hooks_.home, index);
        return;
    }
    // In Carry::Item mode an item that is gone gets neither the returning nor the home hook.
    if (!node) return;
    node->setScale(setup_.restScale);
    call(hooks_.returning, index);
    if (setup_.returnSeconds <= 0) {
        node->setPosition(items_[index].home);
        call(hooks_.home, index);
        return;
    }
    // Picking the item up in mid-flight stops this sequence, so the home hook does not run for
    // that flight; the stored home is unchanged, so a later release still aims at the first place.
    // The call-back holds `this`: the component must stay alive and at the same address until the
    // flight ends or is stopped.
    node->runAction(engine::sequence({engine::moveTo(setup_.returnSeconds, items_[index].home),
                                      engine::callFunc([this, index] { call(hooks_.home, index); })}));
}

void DragToZone::call(const std::function<void(int)>& hook, int index) const {
    if (hook) hook(index);
}

void DragToZone::playSound(const std::string& file) const {
    if (sound_ && !file.empty()) sound_->playEffect(file);
}
