// GamePlaySceneMakeUp: level 8, make-up. Free play at a dressing table: six category buttons
// (eyebrows, shades, lens, lashes, eye shadow, lips) open the item grid of two pages of six; a
// tapped small picture flies onto its part of the girl's face and replaces it, and she reacts. No
// task chain and no overlay: the next button leads to the dress-up level, home to the map, and
// the capture button (out from the first item on) takes a photo that keeps the player here.
//
// Everything it shares with the dress-up level is in services/FreePlayLevel and services/ItemGrid;
// this class states its numbers and files. Category buttons are hit where they show (the layer
// point against their boxes: "btn" sits at the origin at scale 1). Main thread only.
#pragma once

#include "services/FreePlayLevel.hpp"

class GamePlaySceneMakeUp : public FreePlayLevel {
public:
    static constexpr int kLayoutRow = 8;
    static GamePlaySceneMakeUp* create() { return LevelScene::create<GamePlaySceneMakeUp>(); }
    static engine::Scene* createScene() { return LevelScene::createScene<GamePlaySceneMakeUp>(); }
    GamePlaySceneMakeUp() : FreePlayLevel(kLayoutRow) {}

protected:
    Setup setup() const override;
};
