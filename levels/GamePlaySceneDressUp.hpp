// GamePlaySceneDressUp: level 9, dress-up. Free play in front of the wardrobe: five category
// buttons (bag, necklace, hat, shoes, dress) open the item grid of two pages of six, paged up and
// down; a tapped small picture flies onto the girl. She turns to the player for the necklace and the
// hat and back towards the wardrobe for the others; while she turns (0.5 s) no touch is taken. No
// task chain and no overlay: next leads to the party, home to the map; the capture button (out from
// the first item on) takes a photo that keeps the player here.
//
// On the free-play pattern (services/FreePlayLevel, services/ItemGrid), with this level's
// departures: category buttons tested with the design point taken into their parent "grid" (the
// column moves as it slides in), flights that grow 0.5 → 0.8 (necklace, hat) or 0.3 → 0.5, and
// what an arrival does besides: the bag closes the hand round it, shoes go on both feet, a dress
// brings its three trouser pieces "pent-(n)". The photo also hides both grids. Main thread only.
#pragma once

#include "services/FreePlayLevel.hpp"

class GamePlaySceneDressUp : public FreePlayLevel {
public:
    static constexpr int kLayoutRow = 9;
    static constexpr double kTurnSeconds = 0.5;
    enum Category : std::uint8_t { Bag = 0, Necklace = 1, Hat = 2, Shoes = 3, Dress = 4 };

    static GamePlaySceneDressUp* create() { return LevelScene::create<GamePlaySceneDressUp>(); }
    static engine::Scene* createScene() { return LevelScene::createScene<GamePlaySceneDressUp>(); }
    GamePlaySceneDressUp() : FreePlayLevel(kLayoutRow) {}

    bool facingFront() const { return facingFront_; }
    bool touchBlocked() const { return touchBlocked_; }

protected:
    Setup setup() const override;
    bool buildOwn() override;
    bool isBusy() const override { return touchBlocked_; }
    ItemFlightStyle flightStyle(int category) const override;
    void categoryOpened(int category) override;
    void arrivalExtras(int category, int item, engine::Sprite* target) override;
    std::vector<engine::Node*> photoHiddenNodes() const override;

private:
    void turn(bool toFront);

    bool facingFront_ = false;
    bool touchBlocked_ = false;
    // The nodes belong to the scene root.
    engine::Node* hand_ = nullptr;
    engine::Node* emptyHand_ = nullptr;
    engine::Sprite* rightShoe_ = nullptr;
    engine::Sprite* leftPant_ = nullptr;
    engine::Sprite* rightPant_ = nullptr;
    engine::Sprite* pant_ = nullptr;
    engine::Node* itemGridNode_ = nullptr;  // "btn"/"grid_0"
    engine::Node* buttonColumn_ = nullptr;  // "btn"/"grid"
};
