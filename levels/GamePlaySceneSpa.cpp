// GamePlaySceneSpa: the build, the opening and the touch dispatch. The tap tasks are in
// GamePlaySceneSpaTasks.cpp, the rubbing tasks and the level end in GamePlaySceneSpaRubs.cpp.
#include "levels/GamePlaySceneSpa.hpp"

#include "shell/LevelRegistry.hpp"

using namespace chain;

namespace {

[[maybe_unused]] const bool registered = registerLevel<GamePlaySceneSpa>();

constexpr int kBirds = 3;
constexpr const char* kCloseupNodes[] = {"btns/girl_0S", "btns/girl_1S", "btns/girl_2S"};
constexpr const char* kCloseupFiles[] = {"girl_0_spa.csb", "girl_1_spa.csb", "girl_2_spa.csb"};

}  // namespace

int GamePlaySceneSpa::buttonOf(Rub rub) {
    switch (rub) {
        case Rub::Mask:
            return 1;
        case Rub::Towel:
            return 3;
        case Rub::Wax:
            return 5;
        case Rub::Polish:
            return 9;
        case Rub::Hand:
            return -1;
    }
    return -1;
}

int GamePlaySceneSpa::rubOfButton(int button) {
    for (int r = 0; r < kRubs; ++r)
        if (buttonOf(static_cast<Rub>(r)) == button) return r;
    return -1;
}

bool GamePlaySceneSpa::toolHeld(int button) const {
    int r = rubOfButton(button);
    return r >= 0 && rubs_[static_cast<std::size_t>(r)].held();
}

// --- build -----------------------------------------------------------------------------------------

bool GamePlaySceneSpa::buildLevel() {
    // The skeleton has loaded the scene root and its two timelines; the second loops the room.
    sceneTimelineB()->play("inComing", true);
    findRoom();
    findPanel();
    findCloseups();
    setUpRubs();
    return true;
}

void GamePlaySceneSpa::findRoom() {
    mainGirl_ = need<engine::Node>("mainGirl");
    runTimeline(mainGirl_, "girl_eating.csb");
    runTimeline(mainGirl_, "girl_eating.csb")->play("breathing", true);
    girl1_ = need<engine::Node>("girl_1");
    runTimeline(girl1_, "sBG_1.csb")->play("breathing", true);
    girl2_ = need<engine::Node>("girl_2");
    runTimeline(girl2_, "sBG_2.csb")->play("breathing", true);
    runTimeline(need<engine::Node>("water"), "waterPool.csb")->play("water_2", true);
    runTimeline(need<engine::Node>("bird"), "bgBird.csb")->play("ani", true);
    for (int k = 0; k < kBirds; ++k) {
        auto* bird = need<engine::Node>("bird/bird_" + std::to_string(k));
        runTimeline(bird, "bird.csb")->play("flying", true);
        bird->setVisible(k == 1);
    }
    dumy_ = need<engine::Sprite>("dumy");
    touchLoc_ = need<engine::Node>("touchLoc");
}

void GamePlaySceneSpa::findPanel() {
    btns_ = need<engine::Node>("btns");
    panelTimeline_ = runTimeline(btns_, "spaBtn.csb");
    for (int i = 0; i < kButtons; ++i) buttons_[i] = need<engine::Node>("btns/btn_" + std::to_string(i));
    // The grid's sparkles are left over from the panel's design and never used.
    for (int i = 0; i < 5; ++i) needStopped("btns/grid/btn_" + std::to_string(i) + "/part");
    part0_ = need<engine::ParticleSystem>("btns/part_0");
    clock_ = need<engine::Node>("btns/clock");
    clockTimeline_ = runTimeline(clock_, "clock.csb");
    frame_ = need<engine::Node>("btns/frame");
    wax_ = need<engine::Node>("btns/frame/wax");
    inWax_ = need<engine::Node>("btns/frame/wax/inWax");
    frame0_ = need<engine::Node>("btns/frame_0");
    polish_ = need<engine::Node>("btns/frame_0/polish");
}

void GamePlaySceneSpa::findCloseups() {
    for (int c = 0; c < kCloseups; ++c) {
        closeups_[c] = need<engine::Node>(kCloseupNodes[c]);
        tasksTimeline_[c] = runTimeline(closeups_[c], kCloseupFiles[c]);
        breathTimeline_[c] = runTimeline(closeups_[c], kCloseupFiles[c]);
        breathTimeline_[c]->play("breathing", true);
    }
    mask_ = need<engine::Node>(closeups_[Face], "center/body/headB/mask");
    drops_ = need<engine::Node>(closeups_[Face], "center/body/headB/drops_0");
    gHair_ = need<engine::Node>(closeups_[Hair], "center/body/headB/hairB/gHair");
}

// --- the opening -----------------------------------------------------------------------------------

// The skeleton has played "play_6.mp3": three whooshes while the panel comes in, then button 0.
void GamePlaySceneSpa::startLevel() {
    runChain(Timing::FromStart, {
                                    {1.33, {effect("move_sound.mp3")}},
                                    {1.66, {effect("move_sound.mp3")}},
                                    {1.99, {effect("move_sound.mp3")}},
                                });
    runChain(Timing::Waits,
             {
                 {1.0, {play(panelTimeline_.get(), "inComing_0"), [this] { mainGirl_->setVisible(false); }}},
                 {1.66, {panelLoops("ready_0")}},
                 {0.5, {[this] { progress_.tasksOpen = true; }, buttonReady(0)}},
             });
}

// --- touches ---------------------------------------------------------------------------------------

// Every node this level tests is a child of the root or of "btns", both at the origin at scale 1,
// so a box in its parent's space holds the layer point as it is. As everywhere, a hidden button is
// not hit: a lit button answers again once its tool has flown back onto it (0.2 s).
bool GamePlaySceneSpa::holds(const engine::Node* node, engine::Vec2 p) const { return hitAsGiven(node, p); }

// The buttons in turn; each may start its task, and buttons 0 and 1 also test their strip pull
// unless they started a pick-up (which ends the dispatch). Then the hand on "touchLoc".
bool GamePlaySceneSpa::levelTouchBegan(const TouchPoint& at) {
    engine::Vec2 p = at.layer;
    for (int i = 0; progress_.tasksOpen && i < kButtons; ++i) {
        if (progress_.buttonReady[i] && holds(buttons_[i], p)) {
            progress_.stepIndex = i;
            if (rubOfButton(i) < 0) {
                startTapTask(i);
            } else if (!toolHeld(i)) {
                pickUpTool(i, p);
                return true;
            }
        }
        if (i < kStrips) tapStrip(i, p);
    }
    if (progress_.rubReady && !rubbing() && zoneHolds(touchLoc_, p)) pickUpHand(p);
    return true;
}

void GamePlaySceneSpa::tapStrip(int j, engine::Vec2 p) {
    if (progress_.stripReady[j] && holds(frame_, p)) stripPull(j);
}

// The held tool of the last accepted button follows the finger, and so does the hand.
void GamePlaySceneSpa::levelTouchMoved(const TouchPoint& at) {
    int r = rubOfButton(progress_.stepIndex);
    if (r >= 0 && rubs_[static_cast<std::size_t>(r)].held()) rubs_[static_cast<std::size_t>(r)].move(at.layer);
    if (rubbing()) rubTask(Rub::Hand).move(at.layer);
}

void GamePlaySceneSpa::levelTouchEnded(const TouchPoint&) {
    if (toolHeld(progress_.stepIndex)) releaseTool();
    if (rubbing()) releaseHand();
}

std::string GamePlaySceneSpa::currentTargets() const {
    std::string out;
    auto add = [&out](const std::string& name) { out += (out.empty() ? "" : ", ") + name; };
    for (int i = 0; i < kButtons; ++i)
        if (progress_.buttonReady[i]) add("button " + std::to_string(i));
    for (int j = 0; j < kStrips; ++j)
        if (progress_.stripReady[j]) add("strip " + std::to_string(j));
    if (progress_.rubReady) add("hand");
    return out;
}
