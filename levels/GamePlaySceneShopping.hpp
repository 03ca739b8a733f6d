// GamePlaySceneShopping: level 4, shopping. After the girls' chat in the intro pop-up, two shoppers
// walk into the supermarket one after the other. Each thinks of four items in turn, shown in her
// thought bubble, while the wanted item sparkles on the shelf; the player drags it into her basket
// (the drop comes as the finger enters the basket). When both have their four items the scene
// switches to the checkout: six items come onto the counter one by one and each is scanned by a
// tap on the scanner (each scan shows a random price on the till), then the two bags are handed
// over and the money is taken; the end-of-level overlay follows with level number 4.
//
// Built on the level skeleton (services/LevelScene.hpp) and its departures row: no capture button
// and no photo frame, no tap burst or finger trail in the touch head, and only the click, the move
// trail and the celebration of the shared particle systems; the level adds the small burst
// ("particles/littleExp.plist") and the screen change ("particles/changeScreen.plist") itself, built
// the same way. The drag is the shared DragToZone with "dumy" as the proxy; the chat is the shared
// IntroPopUp. The shop's chain is in GamePlaySceneShopping.cpp, the checkout's in
// GamePlaySceneShoppingCheckout.cpp.
//
// Hit rules: a shelf item is hit when its box holds the touch taken into the space of "bg" (its
// parent); "touchLoc", "machine", the bags and "money" when their boxes hold the touch in the
// scene's own space (their parents sit at the origin at scale 1). Targets log "target ready: X" and
// "target tapped: X" with X "item 0_2" (shopper 0's item 2), "scanner 3", "bag 1", "money". Main
// thread only.
#pragma once

#include <array>

#include "engine/base/Ref.hpp"
#include "engine/particles/ParticleSystem.hpp"
#include "engine/scene/Sprite.hpp"
#include "engine/timeline/Timeline.hpp"
#include "services/DragToZone.hpp"
#include "services/IntroPopUp.hpp"
#include "services/LevelScene.hpp"

class GamePlaySceneShopping : public LevelScene {
public:
    static constexpr int kLayoutRow = 4;
    static constexpr int kShoppers = 2;
    static constexpr int kItems = 4;  // per shopper, wanted in the order 0, 1, 2, 3
    static constexpr int kCounterItems = 6;
    static constexpr int kBags = 2;

    static GamePlaySceneShopping* create() { return LevelScene::create<GamePlaySceneShopping>(); }
    static engine::Scene* createScene() { return LevelScene::createScene<GamePlaySceneShopping>(); }
    GamePlaySceneShopping() : LevelScene(kLayoutRow) {}

    struct Progress {
        int selected = 0;                                          // the shelf item picked last
        std::array<std::array<bool, kItems>, kShoppers> wanted{};  // in shopper g's thought bubble
        std::array<bool, kCounterItems> scannerReady{};
        std::array<bool, kBags> bagReady{};
        bool moneyReady = false;
    };
    const Progress& progress() const { return progress_; }
    // Item i of shopper g is in the hand (dragging[g][i]).
    bool dragging(int g, int i) const { return drag_.isHeld(dragIndex(g, i)); }

    // What the scene shows, for tests.
    engine::Sprite* shelfItem(int g, int i) const { return shelf_[g][i]; }
    engine::Sprite* fallItem(int g) const { return shoppers_[g].fallItem; }
    engine::Vec2 fallHome(int g) const { return shoppers_[g].fallHome; }
    engine::Sprite* basketItem(int g, int i) const { return shoppers_[g].basket[i]; }
    engine::Timeline* shopperTimeline(int g) const { return shoppers_[g].timeline.get(); }
    engine::Timeline* paymentTimeline() const { return paymentTimeline_.get(); }
    engine::Timeline* cashierTimeline() const { return cashierTimeline_.get(); }
    engine::ParticleSystem* smallBurst() const { return smallBurst_; }
    engine::ParticleSystem* screenChange() const { return screenChange_; }
    const IntroPopUp& popUp() const { return popUp_; }

protected:
    bool buildLevel() override;
    void startLevel() override;
    bool levelTouchBegan(const TouchPoint& at) override;
    void levelTouchMoved(const TouchPoint& at) override;
    void levelTouchEnded(const TouchPoint& at) override;

private:
    struct Shopper {
        engine::Node* node = nullptr;  // "girl_" + g
        engine::RefPtr<engine::Timeline> timeline;
        engine::RefPtr<engine::Timeline> breath;
        engine::Sprite* fallItem = nullptr;
        engine::Vec2 fallHome;  // where her own "fallItem" returns to
        std::array<engine::Sprite*, kItems> basket{};
        engine::Sprite* ideaItem = nullptr;
    };

    static int dragIndex(int g, int i) { return g * kItems + i; }

    // --- the shop (GamePlaySceneShopping.cpp) ---
    void findShop();
    void findShoppers();
    void buildDrag();
    void afterChat();
    void ideaStep(int g, int i);
    void placeSparkle(int g, int i);
    void picked(int g, int i);
    void deliver(int g, int k);
    void putBack(int g, int k);
    void nextItem(int g, int k);
    void firstShopperDone();
    void secondShopperDone();
    void burstAtBasket();

    // --- the checkout (GamePlaySceneShoppingCheckout.cpp) ---
    void findCheckout();
    void openCheckout();
    void scan(int n);
    void handOver(int b);
    void takeMoney();
    void offerBag(int b);

    Progress progress_;
    IntroPopUp popUp_;
    DragToZone drag_;

    // The nodes belong to the scene root; the level only refers to them.
    engine::Node* bg_ = nullptr;
    std::array<std::array<engine::Sprite*, kItems>, kShoppers> shelf_{};
    engine::ParticleSystem* sparkle_ = nullptr;   // "bg/indiPart"
    engine::ParticleSystem* sparkle2_ = nullptr;  // "bg/indiPart/indiPart_0"
    std::array<Shopper, kShoppers> shoppers_;

    engine::Node* payment_ = nullptr;
    engine::RefPtr<engine::Timeline> paymentTimeline_;
    engine::RefPtr<engine::Timeline> cashierTimeline_;  // "payment/girl", first timeline
    engine::RefPtr<engine::Timeline> cashierBreath_;
    engine::Node* machine_ = nullptr;
    engine::Sprite* counterItem_ = nullptr;  // "payment/item"
    engine::Sprite* price_ = nullptr;
    engine::Node* money_ = nullptr;
    std::array<engine::Node*, kBags> bags_{};

    // The level's own particle systems, built as the shared ones are.
    engine::ParticleSystem* smallBurst_ = nullptr;    // "particles/littleExp.plist"
    engine::ParticleSystem* screenChange_ = nullptr;  // "particles/changeScreen.plist"
};
