// GamePlaySceneShopping: the checkout. Six items come onto the counter one by one and each is
// scanned by a tap on the scanner ("machine"), which shows a random price on the till; then the two
// bags are handed over and the money is taken, and the level ends with the overlay. Each tap closes
// the touch gate; the step's chain opens it again when the next target is offered.
#include <string>

#include "engine/base/Trace.hpp"
#include "levels/GamePlaySceneShopping.hpp"
#include "services/GameRandom.hpp"

using namespace chain;

namespace {

constexpr const char* kItemCome = "item-come.mp3";
constexpr double kItemComes = 1.16;  // "inComing" until the counter item is ready
constexpr double kScanTakes = 4.33;  // "scan" until the next item comes
constexpr double kBagComes = 0.66;   // "bagIn_" + b until the bag is ready
constexpr double kBagGoes = 0.66;    // "bagOut_" + b until the shopper takes it, and again until the next
constexpr double kMoneyComes = 1.5;  // "placeMoney" until the money can be taken
constexpr double kMoneyToEnd = 1.0;  // twice, from the money tap to the level end
constexpr float kBob = 10.0f;
constexpr float kBobSeconds = 0.4f;

std::string counterPicture(int n) { return "payItem/" + std::to_string(n) + ".png"; }

}  // namespace

void GamePlaySceneShopping::findCheckout() {
    payment_ = need<engine::Node>("payment");
    paymentTimeline_ = runTimeline(payment_, "payment.csb");
    engine::Node* cashier = need<engine::Node>("payment/girl");
    cashierTimeline_ = runTimeline(cashier, "shoppingGP.csb");
    cashierBreath_ = runTimeline(cashier, "shoppingGP.csb");
    cashierBreath_->play("breathing", true);
    machine_ = need<engine::Node>("payment/machine");
    counterItem_ = need<engine::Sprite>("payment/item");
    price_ = need<engine::Sprite>("payment/price");
    money_ = need<engine::Node>("payment/money");
    for (int b = 0; b < kBags; ++b) bags_[b] = need<engine::Node>("payment/bag_" + std::to_string(b));
}

// The checkout is on screen: the first item comes onto the counter.
void GamePlaySceneShopping::openCheckout() {
    enableSceneTouch();
    counterItem_->setPicture(counterPicture(0));
    paymentTimeline_->play("inComing", false);
    playEffect(kItemCome);
    runChain(Timing::Waits, {{kItemComes, {playLoop(paymentTimeline_.get(), "ready"), [this] {
                                               progress_.scannerReady[0] = true;
                                               targetReady("scanner 0");
                                           }}}});
}

void GamePlaySceneShopping::scan(int n) {
    progress_.scannerReady[n] = false;
    targetTapped("scanner " + std::to_string(n));
    price_->setPicture("payItem/price/m_" + std::to_string(gameRandom() % 4) + ".png");
    playEffect("whule-weight.mp3");
    paymentTimeline_->play("scan", false);
    disableSceneTouch();
    burstAtBasket();
    if (n < kCounterItems - 1) {
        runChain(Timing::Waits,
                 {
                     {kScanTakes,
                      {[this, n] { counterItem_->setPicture(counterPicture(n + 1)); },
                       play(paymentTimeline_.get(), "inComing"), effect(kItemCome), effect("treatment_board.mp3")}},
                     {kItemComes,
                      {playLoop(paymentTimeline_.get(), "ready"),
                       [this, n] {
                           progress_.scannerReady[n + 1] = true;
                           enableSceneTouch();
                           targetReady("scanner " + std::to_string(n + 1));
                       }}},
                 });
        return;
    }
    runChain(Timing::Waits,
             {{kScanTakes, {play(paymentTimeline_.get(), "bagIn_0")}}, {kBagComes, {[this] { offerBag(0); }}}});
}

// Bag b is on the counter and bobs until it is tapped.
void GamePlaySceneShopping::offerBag(int b) {
    progress_.bagReady[b] = true;
    enableSceneTouch();
    shakeNodeEase(bags_[b], 0, kBob, kBobSeconds);
    targetReady("bag " + std::to_string(b));
}

void GamePlaySceneShopping::handOver(int b) {
    progress_.bagReady[b] = false;
    targetTapped("bag " + std::to_string(b));
    disableSceneTouch();
    bags_[b]->stopAllActions();  // ends its bobbing
    burstAtBasket();
    playPraise(Praise::SuccessAndMu);
    playEffect("treatment_board.mp3");
    paymentTimeline_->play("bagOut_" + std::to_string(b), false);
    Chain rows = {
        {kBagGoes,
         {play(cashierTimeline_.get(), "getBag_" + std::to_string(b)), effect("item-dragged-in-basket.mp3")}}};
    if (b == 0) {
        rows.push_back({kBagGoes, {play(paymentTimeline_.get(), "bagIn_1")}});
        rows.push_back({kBagComes, {[this] { offerBag(1); }}});
    } else {
        rows.push_back({kBagGoes,
                        {burst(Fx::ArrivalBurst), play(cashierTimeline_.get(), "giveMoney"),
                         play(paymentTimeline_.get(), "placeMoney")}});
        rows.push_back({kMoneyComes, {[this] {
                            enableSceneTouch();
                            shakeNodeEase(money_, 0, kBob, kBobSeconds);
                            progress_.moneyReady = true;
                            targetReady("money");
                        }}});
    }
    runChain(Timing::Waits, std::move(rows));
}

void GamePlaySceneShopping::takeMoney() {
    progress_.moneyReady = false;
    targetTapped("money");
    money_->stopAllActions();
    paymentTimeline_->play("getMoney", false);
    burstAtBasket();
    runChain(Timing::Waits, {{kMoneyToEnd, {}}, {kMoneyToEnd, {[this] {
                                                     engine::logf("level end: %d", layout().overlayLevel);
                                                     endWithOverlay();
                                                 }}}});
}
