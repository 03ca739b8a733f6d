// DragToZone: one finger carries an item into a drop zone. The shopping level carries a proxy (its
// "dumy" sprite, given the item's picture, follows the finger while the shelf item is hidden); the
// pool level carries the nodes themselves (the piece follows the finger, lifted to a larger scale).
// Either way the drop happens on the move that brings the finger into the zone (the finger need not
// lift), and a release anywhere else sends the item back where it started with the return sound.
//
// The component does the mechanics both levels share: which item is held, the carried node and the
// drag trail following the finger, the zone test, hiding what was delivered, putting back what was
// not, and the pick and return sounds. What a level adds (its flags, its hint hand, its sparkles,
// its delivery chain) it does in the hooks, which are called at the moments their names say.
//
// Points are in design (world) space; each node is placed and tested in its own parent's space, so
// with the scene root at the origin at scale 1 a hit is where the child is seen, also while a
// banner squashes the layer. One item at most is held: a pick while one is held is refused (a
// second finger). The nodes belong to the scene; the component only refers to them weakly and does
// nothing with one that is gone. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Geometry.hpp"
#include "engine/base/Ref.hpp"
#include "engine/particles/ParticleSystem.hpp"
#include "engine/scene/Sprite.hpp"

class Music;

class DragToZone {
public:
    enum class Carry : unsigned char {
        Proxy,  // the proxy sprite follows the finger; the item stays hidden in its place
        Item,   // the item node itself follows the finger
    };

    struct Setup {
        Carry carry = Carry::Proxy;
        engine::Node* zone = nullptr;             // drop zone: hit when its box holds the finger
        engine::Sprite* proxy = nullptr;          // Carry::Proxy: the sprite that follows the finger
        engine::ParticleSystem* trail = nullptr;  // follows the finger while an item is held; may be null
        std::string pickSound;                    // played as an item is picked ("" none)
        std::string returnSound;                  // played as a released item goes back ("" none)
        // Carry::Item: the item's scale while held and after it is put back.
        float liftScale = 1.0f;
        float restScale = 1.0f;
        // Carry::Item: the flight home of a released item (0: it is home at once).
        double returnSeconds = 0.0;
    };

    // Each is called with the item's index; any may be empty.
    struct Hooks {
        std::function<void(int)> picked;     // the item is in the hand; before the pick sound
        std::function<void(int)> dropped;    // the finger entered the zone: delivered (hidden, trail off)
        std::function<void(int)> released;   // the finger lifted outside the zone; before the return sound
        std::function<void(int)> returning;  // after the return sound; the item is on its way home
        std::function<void(int)> home;       // the item is back where it started
    };

    DragToZone() = default;
    DragToZone(Music& sound, Setup setup, Hooks hooks);

    // An item that can be carried; its home is where it is now. Carry::Proxy: `picture` is what the
    // proxy shows while it is held. Returns the item's index (0, 1, … in the order added).
    int add(engine::Node* item, std::string picture = {});

    // Picks item `index` up at `world`. False (nothing happens) when one is held already or there is
    // no such item.
    bool pick(int index, engine::Vec2 world);
    // Picks up the first item, in the order added, that shows, whose box holds `world` and that
    // `canPick` allows (all when it is empty); its index, or -1 when none was picked.
    int pickAt(engine::Vec2 world, const std::function<bool(int)>& canPick = {});
    // The finger moved: the carried node and the trail follow; entering the zone drops the item.
    void move(engine::Vec2 world);
    // The finger lifted (or the touch was cancelled): an item still held goes back home.
    void release(engine::Vec2 world);

    bool isHolding() const { return held_ >= 0; }
    // The item in the hand, -1 when none.
    int held() const { return held_; }
    bool isHeld(int index) const { return held_ >= 0 && held_ == index; }
    int size() const { return static_cast<int>(items_.size()); }
    engine::Node* item(int index) const;
    engine::Vec2 home(int index) const;
    // The zone's box holds `world` (tested in the zone's parent's space).
    bool inZone(engine::Vec2 world) const;

private:
    struct Item {
        engine::WeakRef<engine::Node> node;
        std::string picture;
        engine::Vec2 home;
    };
    bool valid(int index) const { return index >= 0 && index < size(); }
    engine::Node* carried() const;
    void follow(engine::Vec2 world) const;
    void deliver(int index);
    void putBack(int index);
    void call(const std::function<void(int)>& hook, int index) const;
    void playSound(const std::string& file) const;

    Music* sound_ = nullptr;
    Setup setup_;
    Hooks hooks_;
    engine::WeakRef<engine::Node> zone_;
    engine::WeakRef<engine::Sprite> proxy_;
    engine::WeakRef<engine::ParticleSystem> trail_;
    std::vector<Item> items_;
    int held_ = -1;
};
