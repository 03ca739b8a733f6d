// The level map: its build, its timed entry and the hut taps.
#include "shell/GamePlaySceneSelection.hpp"

#include <string>

#include "engine/actions/Actions.hpp"
#include "engine/base/Trace.hpp"
#include "engine/scene/Director.hpp"
#include "services/SettingsKeys.hpp"
#include "shell/Navigation.hpp"

// Builds the map and turns a hut tap into a level start. buildLevel looks up the nodes, and
// startLevel queues the clicks and the hut entry, whose last step, onHutsReady, opens the gate
// that levelTouchBegan checks. From there a tap goes to startHut, which stores the hut and changes
// the scene. Huts count from 0 and levels from 1, so hut 3 starts level 4.
bool GamePlaySceneSelection::buildLevel() {
    engine::Node* bg = findNode("bg");
    water_ = bg ? bg->childByName("water") : nullptr;
    if (bg && !water_) engine::warn("node", "selection.csb:bg/water");
    waterTimeline_ = runTimeline(water_, "sWater.csb");
    clouds_ = findNode("clouds");
    cloudsTimeline_ = runTimeline(clouds_, "clouds.csb");
    cloudsTimeline_->play("moving", true);
    for (int i = 0; i < kHuts; ++i) {
        std::string name = "hut_" + std::to_string(i);
        huts_[static_cast<std::size_t>(i)] = bg ? bg->childByName(name) : nullptr;
        if (bg && !huts_[static_cast<std::size_t>(i)]) engine::warn("node", "selection.csb:bg/" + name);
    }
    return true;
}

void GamePlaySceneSelection::startLevel() {
    std::vector<engine::Action*> clicks{engine::delay(kHutsInAfter),
                                        engine::callFunc([this] { playEffect("pick.mp3"); })};
    // With the first click above, the sounds fall at 2.0, 2.33, 2.66, 2.99 and 3.32 s, all before
    // the huts accept taps at 3.66 s.
    for (int i = 0; i < 4; ++i) {
        clicks.push_back(engine::delay(kClickEvery));
        clicks.push_back(engine::callFunc([this] { playEffect("pick.mp3"); }));
    }
    runAction(engine::sequence(clicks));
    runAction(engine::sequence({engine::delay(kHutsInAfter),
                                engine::callFunc([this] { sceneTimelineA()->play("inComing", false); }),
                                engine::delay(kHutsReadyAfterIn), engine::callFunc([this] { onHutsReady(); })}));
}

void GamePlaySceneSelection::onHutsReady() {
    hutsReady_ = true;
    int c = setting::cLevel.get(0);
    // The pointer animations count from 1: a stored 9 plays "point10", while 10 or -1 falls back
    // to hut 0 and "point1".
    if (c < 0 || c >= kHuts) {
        engine::logf("GamePlaySceneSelection: stored level %d is not a hut; pointing at hut 0", c);
        c = 0;
    }
    sceneTimelineA()->play("point" + std::to_string(c + 1), true);
    addSoundButton(layout().sound.x, layout().sound.y, this);
    waterTimeline_->play("ani", true);
}

bool GamePlaySceneSelection::levelTouchBegan(const TouchPoint& at) {
    if (!hutsReady_) return true;
    engine::Vec2 world = toWorldSpace(at.layer);
    for (int i = 0; i < kHuts; ++i) {
        engine::Node* h = huts_[static_cast<std::size_t>(i)];
        // The bounding box is in the space of the hut's parent, so the tap goes from layer to
        // world to that space. A hut that was not found is skipped, and where boxes overlap the
        // lowest index wins.
        if (!h || !h->boundingBox().containsPoint(h->parent()->toNodeSpace(world))) continue;
        startHut(i);
        return false;
    }
    return true;
}

void GamePlaySceneSelection::startHut(int i) {
    selected_ = i;
    engine::logf("selected  = %d", i);
    leaveScene();
    setting::cLevel.set(i);
    runScene(createLevelScene(i + 1));
}
