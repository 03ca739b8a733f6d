// GamePlaySceneDressUp: the level's numbers and files on the free-play pattern, the girl's turn and
// what an arrival does besides showing the item.
#include "levels/GamePlaySceneDressUp.hpp"

#include "engine/actions/Actions.hpp"
#include "shell/LevelRegistry.hpp"

namespace {

[[maybe_unused]] const bool registered = registerLevel<GamePlaySceneDressUp>();

constexpr const char* kBody = "mainGirl/center/body/";

std::string bodyPart(const char* path) { return std::string(kBody) + path; }

}  // namespace

FreePlayLevel::Setup GamePlaySceneDressUp::setup() const {
    Setup s;
    s.grid = {.categories = 5,
              .folder = "dressUp/item_",
              .slots = {{{71, 295}, {71, 196.5f}, {71, 98}, {159, 295}, {159, 196.5f}, {159, 98}}},
              .buttons = "btn/grid/btn_",
              .buttonHit = HitRule::DesignThroughParent,
              .grid = "btn/grid_0",
              .pageForward = "up",
              .pageBack = "down",
              .buttonScale = 0.9f,
              .bounceScale = 1.0f,
              .logsCategory = true};
    s.panel = "btn";
    s.panelFile = "dressUpBtn.csb";
    s.girlFile = "girl_0_dressUp.csb";
    for (const char* part :
         {"leftArm/armL/handBL/bag", "necklace", "headB/hairB/hat", "legBL/legLowerBL/ankleL/shoe", "dress"})
        s.targets.push_back(bodyPart(part));
    s.actionOffset = 6;
    s.heartsOn = {0, 3};
    return s;
}

bool GamePlaySceneDressUp::buildOwn() {
    hand_ = need<engine::Node>(bodyPart("leftArm/armL/handBL/hand"));
    emptyHand_ = need<engine::Node>(bodyPart("leftArm/armL/handBL/hand_0"));
    rightShoe_ = need<engine::Sprite>(bodyPart("LegBR/legLowerBR/ankleR/shoe"));
    leftPant_ = need<engine::Sprite>(bodyPart("legBL/pantPart"));
    rightPant_ = need<engine::Sprite>(bodyPart("LegBR/pantPart"));
    pant_ = need<engine::Sprite>(bodyPart("pant"));
    itemGridNode_ = need<engine::Node>("btn/grid_0");
    buttonColumn_ = need<engine::Node>("btn/grid");
    return true;
}

// Necklace and hat come big (0.5 → 0.8); bag, shoes and dress small (0.3 → 0.5).
ItemFlightStyle GamePlaySceneDressUp::flightStyle(int category) const {
    ItemFlightStyle style = FreePlayLevel::flightStyle(category);
    bool big = category == Necklace || category == Hat;
    style.startScale = big ? 0.5f : 0.3f;
    style.endScale = big ? 0.8f : 0.5f;
    return style;
}

// She faces the player for what she wears up high, and turns back for the rest.
void GamePlaySceneDressUp::categoryOpened(int category) {
    bool front = category == Necklace || category == Hat;
    if (front != facingFront_) turn(front);
}

void GamePlaySceneDressUp::turn(bool toFront) {
    facingFront_ = toFront;
    sceneTimelineA()->play(toFront ? "front" : "back", false);
    touchBlocked_ = true;
    // The block outlasts the grid's slide by a frame: scripts wait for this line after a turn.
    runAction(engine::sequence({engine::delay(kTurnSeconds), engine::callFunc([this] {
                                    touchBlocked_ = false;
                                    targetReady("girl");
                                })}));
}

// The bag closes her hand round it; shoes go on both feet; a dress brings its three trouser pieces.
void GamePlaySceneDressUp::arrivalExtras(int category, int item, engine::Sprite*) {
    switch (category) {
        case Bag:
            heartsTimeline()->play("ani", false);
            hand_->setVisible(true);
            emptyHand_->setVisible(false);
            break;
        case Shoes:
            heartsTimeline()->play("ani", false);
            // The pair: the right shoe shows what the left one got.
            rightShoe_->setVisible(true);
            rightShoe_->setPicture(itemGrid().fullPicture(Shoes, item));
            break;
        case Dress: {
            std::string pieces = "dressUp/item_4/" + std::to_string(item) + "/pent-(";
            leftPant_->setPicture(pieces + "2).png");
            rightPant_->setPicture(pieces + "3).png");
            pant_->setPicture(pieces + "1).png");
            for (engine::Node* n : {leftPant_, rightPant_, pant_}) n->setVisible(true);
            break;
        }
        default:
            break;
    }
}

std::vector<engine::Node*> GamePlaySceneDressUp::photoHiddenNodes() const {
    std::vector<engine::Node*> nodes = FreePlayLevel::photoHiddenNodes();
    nodes.push_back(itemGridNode_);
    nodes.push_back(buttonColumn_);
    return nodes;
}
