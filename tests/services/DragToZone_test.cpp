// The drag-to-zone component in both of its ways of carrying: a proxy sprite that follows the finger
// while the item stays hidden in its place, and the item node itself. The drop comes on the move that
// enters the zone; a release elsewhere puts the item back with the return sound; a second pick while
// one is held changes nothing; a drag that starts on no item does nothing at all; items are hit and
// placed in their own parent's space; an item whose node is gone is skipped.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/actions/Actions.hpp"
#include "engine/scene/Sprite.hpp"
#include "services/DragToZone.hpp"
#include "tests/support/GameFixture.hpp"

namespace gametest {
namespace {

using engine::Vec2;
using Carry = DragToZone::Carry;

// Compared with the recorded effect files, so a pick must show up as exactly this name and a
// return as the one below.
constexpr const char* kPick = "pick.mp3";
constexpr const char* kBack = "wrong_tap1.mp3";
// With the 120 x 120 size and the centred anchor set in build(), the zone spans x 740 to 860 and y
// 140 to 260. The tests' points depend on that box: (730, 200) misses it by 10 and (750, 200) is
// inside by 10.
constexpr Vec2 kZoneCentre{800, 200};
// Both points are in world space, and build() converts them to the shelf's space. Shown 120 points
// wide, item 0 spans x 140 to 260 and item 1 x 260 to 380, so the two touch without overlapping.
constexpr Vec2 kItemAt[] = {{200, 400}, {320, 400}};

class DragToZoneTest : public GameTest {
protected:
    // A stage: a root at the origin, a 120 x 120 zone, two 60 x 60 items, the proxy and a trail.
    void build(Carry carry, double returnSeconds = 0.0) {
        engine::Scene* scene = engine::Scene::create("ProbeScene");
        layer_ = ProbeScene::create();
        scene->addChild(layer_);
        engine::Director::instance().runWithScene(scene);
        root_ = engine::Node::create();
        layer_->addChild(root_);
        zone_ = engine::Node::create();
        zone_->setContentSize({120, 120});
        zone_->setAnchor({0.5f, 0.5f});
        zone_->setPosition(kZoneCentre);
        root_->addChild(zone_);
        shelf_ = engine::Node::create();  // the items' parent, offset and scaled
        shelf_->setPosition({-100, 50});
        shelf_->setScale(2.0f);
        root_->addChild(shelf_);
        for (Vec2 at : kItemAt) {
            engine::Sprite* item = square(60);
            // Undoes the shelf's offset and scale. For (200, 400) that gives ((200 + 100) / 2,
            // (400 - 50) / 2) = (150, 175) in the shelf's space. A component that mixed up the two
            // spaces would put the item visibly elsewhere.
            item->setPosition(shelf_->toNodeSpace(at));
            shelf_->addChild(item);
            items_.push_back(item);
        }
        proxy_ = engine::Sprite::create();
        // Hidden from the start, because carried() takes a visible proxy to mean that the proxy is
        // what follows the finger.
        proxy_->setVisible(false);
        root_->addChild(proxy_);
        trail_ = engine::ParticleSystem::create("particles/moveParticle.plist");
        // Stopped here, so a trail found active later can only have been started by a pick.
        trail_->stopSystem();
        layer_->addChild(trail_, 6);
        steps(1);

        // The proxy is handed over only for the proxy way of carrying. The node is on the stage in
        // both, so the checks that it is hidden run for both.
        DragToZone::Setup setup{.carry = carry,
                                .zone = zone_,
                                .proxy = carry == Carry::Proxy ? proxy_ : nullptr,
                                .trail = trail_,
                                .pickSound = kPick,
                                .returnSound = kBack,
                                .liftScale = 1.1f,
                                .restScale = 1.0f,
                                .returnSeconds = returnSeconds};
        // Makes one hook per event name. All of them write to the same log, so the log also proves
        // the order between different hooks: note("picked ") called with 0 appends "picked 0". The
        // name is kept as a bare pointer, which is fine for string literals.
        auto note = [this](const char* what) {
            return [this, what](int i) { log_.push_back(what + std::to_string(i)); };
        };
        drag_ = DragToZone(*layer_, setup,
                           {.picked = note("picked "),
                            .dropped = note("dropped "),
                            .released = note("released "),
                            .returning = note("returning "),
                            .home = note("home ")});
        // The order of these calls gives the items their indices, 0 and 1, which pick(), pickAt(),
        // isHeld() and the hooks all use. The file name is the picture the proxy shows for that
        // item.
        drag_.add(items_[0], "shopItem/0_0.png");
        drag_.add(items_[1], "shopItem/0_1.png");
    }

    static engine::Sprite* square(int side) {
        // Four bytes per pixel, all 255, make an opaque white square: 60 x 60 x 4 = 14400 bytes.
        // No image file is needed for the items.
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(side * side * 4), 255);
        auto* texture = engine::make<engine::Texture>("square", side, side, std::move(rgba), false);
        return engine::Sprite::createWithTexture(texture);
    }
    // Sound files in the order they were played. The tests compare the whole list, so an extra or
    // repeated sound fails them as surely as a missing one.
    std::vector<std::string> effects() const {
        std::vector<std::string> out;
        for (const auto& e : eventsOf("effect")) out.push_back(e["file"].asString());
        return out;
    }
    // Fits only the tests that hold item 0. Once nothing is carried it falls back to the item,
    // whatever the way of carrying.
    engine::Node* carried() const { return proxy_->isVisible() ? proxy_ : items_[0]; }
    // The proxy hangs under the root and the items under the scaled shelf, so their raw positions
    // can't be compared with a finger's. The node must still have a parent.
    Vec2 onScreen(engine::Node* node) const { return node->parent()->toWorldSpace(node->position()); }

    ProbeScene* layer_ = nullptr;
    engine::Node* root_ = nullptr;
    engine::Node* zone_ = nullptr;
    engine::Node* shelf_ = nullptr;
    std::vector<engine::Sprite*> items_;
    engine::Sprite* proxy_ = nullptr;
    engine::ParticleSystem* trail_ = nullptr;
    DragToZone drag_;
    std::vector<std::string> log_;
};

// Positions pass through a scaled parent in float arithmetic, so each axis is allowed a hundredth
// of a point.
bool near(Vec2 a, Vec2 b) { return std::abs(a.x - b.x) < 0.01f && std::abs(a.y - b.y) < 0.01f; }

TEST_F(DragToZoneTest, TheDropComesOnTheMoveThatEntersTheZoneWithoutLifting) {
    for (Carry carry : {Carry::Proxy, Carry::Item}) {
        // Each round runs on the same test object, so the stage is set up again and the members
        // are emptied by hand. With the old items left in the list, index 0 would still name the
        // previous round's node.
        SetUp();
        log_.clear();
        items_.clear();
        build(carry);
        const char* way = carry == Carry::Proxy ? "proxy" : "item";
        ASSERT_TRUE(drag_.pick(0, kItemAt[0])) << way;
        EXPECT_TRUE(trail_->isActive()) << way << ": the trail runs while the item is held";
        if (carry == Carry::Proxy) {
            EXPECT_FALSE(items_[0]->isVisible()) << "the shelf item is hidden while its proxy is carried";
            EXPECT_TRUE(proxy_->isVisible());
            EXPECT_EQ(proxy_->opacity(), 255);
        } else {
            EXPECT_FLOAT_EQ(items_[0]->scaleX(), 1.1f) << "the item is lifted";
        }
        // Outside the zone the carried node follows, and nothing is delivered.
        for (Vec2 at : {Vec2{400, 300}, Vec2{600, 250}, Vec2{730, 200}}) {
            drag_.move(at);
            EXPECT_TRUE(near(onScreen(carried()), at)) << way << ": the carried node is under the finger";
            EXPECT_TRUE(near(trail_->position(), at)) << way << ": the trail is under the finger";
        }
        EXPECT_TRUE(drag_.isHeld(0));
        // This is x = 750, 10 points past the zone's left edge and 50 short of its centre:
        // entering the box is enough, the centre need not be reached.
        drag_.move(kZoneCentre + Vec2{-50, 0});  // inside the zone's box, finger still down
        EXPECT_FALSE(drag_.isHolding()) << way << ": delivered on the move into the zone";
        EXPECT_FALSE(items_[0]->isVisible()) << way;
        EXPECT_FALSE(proxy_->isVisible()) << way;
        EXPECT_FALSE(trail_->isActive()) << way << ": the trail stops at the drop";
        // The finger keeps moving and then lifts inside the zone after the drop. Nothing is held
        // by then, so neither call may add to the log or play the return sound.
        drag_.move(kZoneCentre);
        drag_.release(kZoneCentre);
        EXPECT_EQ(log_, (std::vector<std::string>{"picked 0", "dropped 0"}))
            << way << ": one drop, and the lift after it is no release";
        EXPECT_EQ(effects(), std::vector<std::string>{kPick}) << way;
    }
}

TEST_F(DragToZoneTest, AReleaseOutsideTheZoneSendsTheItemBackWithItsSound) {
    struct Case {
        Carry carry;
        double returnSeconds;
        // At 30 frames a second a return of 0.2 s takes 6 frames. With 0 the home hook has to run
        // within release() itself.
        int framesHome;  // frames after the release until the home hook
    };
    for (Case c : {Case{Carry::Proxy, 0.0, 0}, Case{Carry::Item, 0.0, 0}, Case{Carry::Item, 0.2, 6}}) {
        SetUp();
        log_.clear();
        items_.clear();
        build(c.carry, c.returnSeconds);
        // In the shelf's space, like the position it is compared with at the end, so no conversion
        // is needed.
        const Vec2 home = items_[0]->position();
        drag_.pick(0, kItemAt[0]);
        drag_.move({500, 500});
        drag_.release({500, 500});
        EXPECT_FALSE(drag_.isHolding());
        EXPECT_FALSE(trail_->isActive());
        EXPECT_EQ(effects(), (std::vector<std::string>{kPick, kBack}));
        EXPECT_TRUE(items_[0]->isVisible());
        EXPECT_FALSE(proxy_->isVisible());
        if (c.carry == Carry::Item) {
            EXPECT_FLOAT_EQ(items_[0]->scaleX(), 1.0f) << "put back at its rest scale";
        }
        const std::vector<std::string> before = {"picked 0", "released 0", "returning 0"};
        if (c.framesHome > 0) {
            EXPECT_EQ(log_, before) << "still on its way home";
            // Five of the six frames pass with the log still at three entries, and the sixth
            // brings the home hook. This pins the arrival to one exact frame.
            steps(c.framesHome - 1);
            EXPECT_EQ(log_.size(), 3u) << "home after " << c.returnSeconds << " s, not before";
            steps(1);
        }
        std::vector<std::string> all = before;
        all.push_back("home 0");
        EXPECT_EQ(log_, all);
        EXPECT_TRUE(near(items_[0]->position(), home)) << "back where it lay";
        // It can be picked again.
        EXPECT_TRUE(drag_.pick(0, kItemAt[0]));
    }
}

TEST_F(DragToZoneTest, ASecondPickWhileOneIsHeldChangesNothing) {
    build(Carry::Proxy);
    ASSERT_TRUE(drag_.pick(0, kItemAt[0]));
    EXPECT_FALSE(drag_.pick(1, kItemAt[1])) << "a second finger on another item";
    EXPECT_FALSE(drag_.pick(0, kItemAt[0])) << "a second finger on the held one";
    EXPECT_EQ(drag_.pickAt(kItemAt[1]), -1);
    EXPECT_TRUE(drag_.isHeld(0));
    EXPECT_TRUE(items_[1]->isVisible());
    // Names are compared, since what matters is which picture the proxy shows. A refused pick that
    // had already changed the proxy's texture would be caught here.
    EXPECT_EQ(proxy_->texture()->name(), engine::TextureCache::instance().get("shopItem/0_0.png")->name())
        << "the proxy still shows the first item";
    EXPECT_EQ(effects(), std::vector<std::string>{kPick});
    // The first drag must still be alive after the refused picks, so it is carried on to its drop.
    drag_.move(kZoneCentre);
    EXPECT_EQ(log_, (std::vector<std::string>{"picked 0", "dropped 0"}));
}

TEST_F(DragToZoneTest, ADragThatStartsOnNoItemDoesNothing) {
    build(Carry::Proxy);
    EXPECT_EQ(drag_.pickAt({600, 600}), -1);
    // Moves and lifts arrive without a held item, both in the zone and away from it. Each must be
    // ignored, or the zone would receive an item nobody picked.
    drag_.move({700, 300});
    drag_.move(kZoneCentre);
    drag_.release(kZoneCentre);
    drag_.release({10, 10});
    EXPECT_TRUE(log_.empty());
    EXPECT_TRUE(effects().empty());
    EXPECT_FALSE(proxy_->isVisible());
    EXPECT_FALSE(trail_->isActive());
    EXPECT_TRUE(items_[0]->isVisible() && items_[1]->isVisible());
}

TEST_F(DragToZoneTest, ItemsAreHitWhereTheyShowAndOnlyWhenTheLevelAllows) {
    build(Carry::Proxy);
    // The shelf is offset and scaled by 2: each 60-point item shows 120 points wide.
    EXPECT_EQ(drag_.pickAt(kItemAt[1] + Vec2{55, -55}, [](int i) { return i == 0; }), -1)
        << "item 1 is hit, but the level does not allow it";
    EXPECT_EQ(drag_.pickAt(kItemAt[1] + Vec2{55, -55}), 1) << "a corner of item 1 as it shows";
    // Puts the item back, since pickAt() gives -1 while one is held. The return takes no time in
    // this build, so the next hit test finds the item in its place.
    drag_.release({0, 0});
    // Item 0 shows from y 340 to 460, and this point is at 465. The corner tried next, (145, 455),
    // is 5 points inside.
    EXPECT_EQ(drag_.pickAt(kItemAt[0] + Vec2{0, 65}), -1) << "just above item 0 as it shows";
    EXPECT_EQ(drag_.pickAt(kItemAt[0] + Vec2{-55, 55}), 0) << "a corner of item 0 as it shows";
    drag_.release({0, 0});
    EXPECT_EQ(drag_.pickAt(kItemAt[0]), 0);
}

TEST_F(DragToZoneTest, PickingACarriedItemStopsItsBobbingAndItsFlightHome) {
    build(Carry::Item, 0.2);
    items_[0]->runAction(engine::repeatForever(engine::moveBy(0.4, {0, 10})));
    steps(3);
    drag_.pick(0, kItemAt[0]);
    EXPECT_EQ(items_[0]->runningActionCount(), 0u) << "the bobbing ends as it is picked";
    drag_.release({500, 500});
    steps(2);
    ASSERT_TRUE(drag_.pick(0, kItemAt[0])) << "caught on its way home";
    // Four frames of the six-frame flight were left when it was caught, so ten are more than
    // enough for a flight that was still running to log its arrival.
    steps(10);
    EXPECT_EQ(std::count(log_.begin(), log_.end(), "home 0"), 0) << "the interrupted flight never arrives";
    EXPECT_TRUE(near(onScreen(items_[0]), kItemAt[0])) << "it stays under the finger";
}

TEST_F(DragToZoneTest, AnItemWhoseNodeIsGoneIsSkipped) {
    build(Carry::Item);
    items_[0]->removeFromParent();
    // The component must not keep the node alive: item(0) turns null once the pool has let go. The
    // pointer in items_ is stale from here on and must not be used.
    steps(1);  // the release pool lets it go
    EXPECT_EQ(drag_.item(0), nullptr);
    EXPECT_FALSE(drag_.pick(0, kItemAt[0]));
    // Index 1 still means the second item; losing the first does not renumber the rest.
    EXPECT_EQ(drag_.pickAt(kItemAt[1]), 1);
    zone_->removeFromParent();
    steps(1);
    drag_.move(kZoneCentre);
    EXPECT_TRUE(drag_.isHeld(1)) << "without a zone nothing is delivered";
    drag_.release({0, 0});
    EXPECT_FALSE(drag_.isHolding());
}

}  // namespace
}  // namespace gametest
