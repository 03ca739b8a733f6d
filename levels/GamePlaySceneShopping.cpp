// GamePlaySceneShopping: the build, the opening, the touch walk and the shop's chain (the two
// shoppers' wishes and deliveries). The checkout is in GamePlaySceneShoppingCheckout.cpp.
//
// Two mends of the shop's chain as it was first written down: each shopper's "fallItem" returns to
// the place recorded from her own "fallItem" (both used the first shopper's), and each starts
// transparent, since it fades in as a delivered item drops into the basket.
#include "levels/GamePlaySceneShopping.hpp"

#include <string>

#include "engine/actions/Actions.hpp"
#include "engine/base/Trace.hpp"
#include "shell/LevelRegistry.hpp"

using namespace chain;

namespace {

[[maybe_unused]] const bool registered = registerLevel<GamePlaySceneShopping>();

constexpr const char* kPickSound = "move_sound.mp3";
constexpr const char* kReturnSound = "wrong_tap1.mp3";
constexpr const char* kThought = "thought_bubble.mp3";
constexpr const char* kPointBasket = "ani_1";
constexpr const char* kRest = "base";

constexpr IntroPopUp::Script kChat{.showAt = 2.0, .talk = "talking_1", .firstVoice = 0};

std::string shopPicture(int g, int i) { return "shopItem/" + std::to_string(g) + "_" + std::to_string(i) + ".png"; }
std::string itemTarget(int g, int i) { return "item " + std::to_string(g) + "_" + std::to_string(i); }

// The delivery of an item into the basket, on the shopper's "fallItem" (seconds).
constexpr double kFallFadeIn = 0.2;
constexpr double kFallMove = 0.5;
constexpr double kBasketFadeIn = 0.2;
constexpr double kFallFadeOut = 0.2;
constexpr double kFallRest = 0.83;

}  // namespace

// --- build ---------------------------------------------------------------------------------------

bool GamePlaySceneShopping::buildLevel() {
    smallBurst_ = addParticles("particles/littleExp.plist");
    screenChange_ = addParticles("particles/changeScreen.plist");
    popUp_.build(*this, kChat);
    findShop();
    findShoppers();
    findCheckout();
    buildDrag();
    return true;
}

void GamePlaySceneShopping::findShop() {
    bg_ = need<engine::Node>("bg");
    for (int g = 0; g < kShoppers; ++g)
        for (int i = 0; i < kItems; ++i)
            shelf_[g][i] = need<engine::Sprite>("bg/itemG" + std::to_string(g) + "_" + std::to_string(i));
    sparkle_ = needStopped("bg/indiPart");
    sparkle2_ = needStopped("bg/indiPart/indiPart_0");
}

void GamePlaySceneShopping::findShoppers() {
    for (int g = 0; g < kShoppers; ++g) {
        Shopper& s = shoppers_[g];
        const std::string name = "girl_" + std::to_string(g);
        const std::string file = "shoppingG_" + std::to_string(g) + ".csb";
        s.node = need<engine::Node>(name);
        s.timeline = runTimeline(s.node, file);
        s.breath = runTimeline(s.node, file);
        s.breath->play("breathing", false);
        s.fallItem = need<engine::Sprite>(name + "/Bone_1/fallItem");
        s.fallHome = s.fallItem->position();
        s.fallItem->setOpacity(0);
        for (int i = 0; i < kItems; ++i) s.basket[i] = need<engine::Sprite>(name + "/Bone_1/item_" + std::to_string(i));
        s.ideaItem = need<engine::Sprite>(name + "/center/ideaB/ideaItem");
    }
}

// The proxy "dumy" carries the picked item; the basket "touchLoc" is the zone.
void GamePlaySceneShopping::buildDrag() {
    auto* proxy = dynamic_cast<engine::Sprite*>(dumy());
    if (!proxy) engine::warn("node", "shopping.csb:dumy");
    DragToZone::Setup setup{.carry = DragToZone::Carry::Proxy,
                            .zone = touchLoc(),
                            .proxy = proxy,
                            .trail = particle(Fx::MoveTrail),
                            .pickSound = kPickSound,
                            .returnSound = kReturnSound};
    auto group = [](int index) { return index / kItems; };
    auto item = [](int index) { return index % kItems; };
    DragToZone::Hooks hooks{
        .picked = [this, group, item](int index) { picked(group(index), item(index)); },
        .dropped = [this, group, item](int index) { deliver(group(index), item(index)); },
        .released = [this](int) { hintTimeline()->play(kRest, true); },
        .returning = [this, group, item](int index) { putBack(group(index), item(index)); },
    };
    drag_ = DragToZone(*this, setup, hooks);
    for (int g = 0; g < kShoppers; ++g)
        for (int i = 0; i < kItems; ++i) drag_.add(shelf_[g][i], shopPicture(g, i));
}

// --- the opening ---------------------------------------------------------------------------------

// After "play_3.mp3": the chat, then the first shopper walks in.
void GamePlaySceneShopping::startLevel() {
    popUp_.start([this] { afterChat(); });
}

void GamePlaySceneShopping::afterChat() {
    Shopper& first = shoppers_[0];
    runChain(Timing::Waits, {
                                {0, {play(sceneTimelineA(), "inComing"), playLoop(first.timeline.get(), "walking")}},
                                {1.5, {play(first.timeline.get(), "base")}},
                                {0.5, {[this] { ideaStep(0, 0); }}},
                            });
}

// --- touches -------------------------------------------------------------------------------------

bool GamePlaySceneShopping::levelTouchBegan(const TouchPoint& at) {
    for (int i = 0; i < 12; ++i) {
        for (int g = 0; g < kShoppers && i < kItems; ++g) {
            if (!hitThroughParent(shelf_[g][i], at.world) || dragging(g, i) || !progress_.wanted[g][i]) continue;
            drag_.pick(dragIndex(g, i), at.world);
            return true;
        }
        if (i < kCounterItems && progress_.scannerReady[i] && hitAsGiven(machine_, at.layer)) scan(i);
        if (i < kBags && progress_.bagReady[i] && hitAsGiven(bags_[i], at.layer)) handOver(i);
    }
    if (progress_.moneyReady && hitAsGiven(money_, at.layer)) takeMoney();
    return true;
}

void GamePlaySceneShopping::levelTouchMoved(const TouchPoint& at) { drag_.move(at.world); }

void GamePlaySceneShopping::levelTouchEnded(const TouchPoint& at) { drag_.release(at.world); }

// --- the shop's chain ----------------------------------------------------------------------------

// Shopper g wants item i: her bubble shows it and it sparkles on the shelf.
void GamePlaySceneShopping::ideaStep(int g, int i) {
    Shopper& s = shoppers_[g];
    s.ideaItem->setPicture(shopPicture(g, i));
    playEffect(kThought);
    s.timeline->play("getIdea", false);
    progress_.wanted[g][i] = true;
    placeSparkle(g, i);
    targetReady(itemTarget(g, i));
}

void GamePlaySceneShopping::placeSparkle(int g, int i) {
    sparkle_->setPosition(shelf_[g][i]->position());
    sparkle_->resetSystem();
    sparkle2_->resetSystem();
}

// The item is in the hand ("dumy" shows it); the sound follows.
void GamePlaySceneShopping::picked(int g, int i) {
    sparkle_->stopSystem();
    sparkle2_->stopSystem();
    if (g == 0) hintTimeline()->play(kPointBasket, true);
    progress_.selected = i;
    targetTapped(itemTarget(g, i));
}

// Released outside the basket: back on the shelf, still wanted, sparkling again.
void GamePlaySceneShopping::putBack(int g, int k) { placeSparkle(g, k); }

// The finger has brought item k into the basket: it drops into shopper g's basket.
void GamePlaySceneShopping::deliver(int g, int k) {
    Shopper& s = shoppers_[g];
    engine::logf("item delivered: %d_%d", g, k);
    hintTimeline()->play(kRest, true);
    progress_.wanted[g][k] = false;
    s.fallItem->setPicture(shopPicture(g, k));
    playPraise(Praise::SuccessAndMu);
    playEffect("treatment_board.mp3");
    playEffect("item-dragged-in-basket.mp3");
    disableSceneTouch();
    playEffect("jump_0.mp3");
    engine::Sprite* inBasket = s.basket[k];
    engine::Timeline* shopper = s.timeline.get();
    s.fallItem->runAction(engine::sequence({
        engine::fadeIn(kFallFadeIn),
        engine::moveTo(kFallMove, inBasket->position()),
        engine::callFunc([this, shopper] {
            shopper->play("outIdea", false);
            playEffect(kThought);
        }),
        engine::callFunc([inBasket] { inBasket->runAction(engine::fadeIn(kBasketFadeIn)); }),
        engine::fadeOut(kFallFadeOut),
        engine::callFunc([fall = s.fallItem, home = s.fallHome] { fall->setPosition(home); }),
        engine::delay(kFallRest),
        engine::callFunc([this, g, k] { nextItem(g, k); }),
    }));
}

void GamePlaySceneShopping::burstAtBasket() {
    if (engine::Node* basket = touchLoc()) smallBurst_->setPosition(basket->position());
    smallBurst_->resetSystem();
}

void GamePlaySceneShopping::nextItem(int g, int k) {
    burstAtBasket();
    if (k < kItems - 1) {
        ideaStep(g, k + 1);
        enableSceneTouch();
    } else if (g == 0) {
        firstShopperDone();
    } else {
        secondShopperDone();
    }
}

// Her basket is full: she leaves and the second shopper walks in (7 s with the gate closed).
void GamePlaySceneShopping::firstShopperDone() {
    fire(Fx::ArrivalBurst);
    engine::Timeline* first = shoppers_[0].timeline.get();
    engine::Timeline* second = shoppers_[1].timeline.get();
    runChain(Timing::Waits,
             {
                 {0, {play(sceneTimelineA(), "inComing_1"), playLoop(first, "walking"), playLoop(second, "walking")}},
                 {6.5, {play(second, "base")}},
                 {0.5, {[this] {
                      ideaStep(1, 0);
                      enableSceneTouch();
                  }}},
             });
}

// Both baskets are full: the second shopper leaves and the checkout opens (6.1 s, gate closed).
void GamePlaySceneShopping::secondShopperDone() {
    engine::Timeline* second = shoppers_[1].timeline.get();
    runChain(Timing::Waits,
             {
                 {0, {play(sceneTimelineA(), "outGoing"), playLoop(second, "walking"), effect("payment-time.mp3")}},
                 {5.6, {play(second, "base"), [this] { screenChange_->resetSystem(); }}},
                 {0.5, {[this] { openCheckout(); }}},
             });
}
