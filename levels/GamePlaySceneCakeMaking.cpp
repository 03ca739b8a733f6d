// GamePlaySceneCakeMaking: the build, the opening and the touch walk. The chains the taps start are
// in GamePlaySceneCakeMakingChain.cpp (mixing, cream, baking) and GamePlaySceneCakeMakingDecor.cpp
// (decorating, fruit, the end).
#include "levels/GamePlaySceneCakeMaking.hpp"

#include "shell/LevelRegistry.hpp"

using namespace chain;

namespace {

[[maybe_unused]] const bool registered = registerLevel<GamePlaySceneCakeMaking>();

constexpr const char* kGirlFile = "girl_eating.csb";
constexpr int kBirds = 3;

}  // namespace

// --- build -----------------------------------------------------------------------------------------

bool GamePlaySceneCakeMaking::buildLevel() {
    // The skeleton has loaded the root and both timelines; the second plays the idle loop, the
    // first is never played by name.
    sceneTimelineB()->play("inComing", true);
    auto* girl = need<engine::Node>("mainGirl");
    runTimeline(girl, kGirlFile);
    runTimeline(girl, kGirlFile)->play("breathing", true);
    tools_.build(*this, {.count = kTools, .hit = HitRule::DesignThroughParent},
                 runTimeline(need<engine::Node>("btns"), "cakeMakingBtn.csb"));
    buildBackground();
    plate_ = need<engine::Node>("cakePlate");
    plateTimeline_ = runTimeline(plate_, "cakePlate.csb");
    buildDecoration();
    buildFruit();
    return true;
}

void GamePlaySceneCakeMaking::buildBackground() {
    runTimeline(need<engine::Node>("bg/water"), "waterPool.csb")->play("water_1", true);
    runTimeline(need<engine::Node>("bg/bird"), "bgBird.csb")->play("ani", true);
    for (int b = 0; b < kBirds; ++b)
        runTimeline(need<engine::Node>("bg/bird/bird_" + std::to_string(b)), "bird.csb")->play("flying", true);
}

void GamePlaySceneCakeMaking::buildDecoration() {
    auto* design = need<engine::Node>("cakeDesign");
    designTimeline_ = runTimeline(design, "cakeDesign.csb");
    tickBtn_ = need<engine::Node>("cakeDesign/tickBtn");
    tickBtn_->setScale(0);
    grid_ = need<engine::Node>("cakeDesign/grid");
    grid_->setVisible(false);
    for (int d = 0; d < kDesigns; ++d)
        gridDesigns_[d] = need<engine::Sprite>("cakeDesign/grid/item_" + std::to_string(d));
    layers_[0] = need<engine::Sprite>("cakeDesign/item_0");
    layers_[1] = need<engine::Sprite>("cakeDesign/item_0/item_1");
    layers_[2] = need<engine::Sprite>("cakeDesign/item_0/item_2");
    for (int s = 0; s < kSets; ++s) {
        std::string button = "cakeDesign/jBtn_" + std::to_string(s);
        setButtons_[s] = need<engine::Node>(button);
        setSparkles_[s] = needStopped(button + "/part");
        frames_[s] = need<engine::Sprite>("cakeDesign/jFrame/item_" + std::to_string(s));
    }
}

void GamePlaySceneCakeMaking::buildFruit() {
    fruitTimeline_ = runTimeline(need<engine::Node>("fruit"), "fruit.csb");
    for (int n = 0; n < kFruit; ++n) {
        std::string button = "fruit/btn_" + std::to_string(n);
        fruitButtons_[n] = need<engine::Node>(button);
        fruitSparkles_[n] = needStopped(button + "/part");
    }
}

// --- the opening -----------------------------------------------------------------------------------

// The skeleton has played "play_5.mp3"; the tool bar comes in and tool 0 becomes the target.
void GamePlaySceneCakeMaking::startLevel() {
    runChain(Timing::FromStart, {
                                    {1.33, {effect("move_sound.mp3")}},
                                    {1.66, {effect("move_sound.mp3")}},
                                    {1.99, {effect("move_sound.mp3")}},
                                });
    runChain(Timing::FromStart, {
                                    {1.0, {[this] { tools_.comeIn(); }}},
                                    {2.0, {toolReady(0), [this] { toolBarOn_ = true; }}},
                                });
}

// --- touches ---------------------------------------------------------------------------------------

// Every test of the walk is made, in the walk's order; a step that fires does not end it. Then the
// tick, and the touch is accepted whatever it hit.
bool GamePlaySceneCakeMaking::levelTouchBegan(const TouchPoint& at) {
    if (toolBarOn_)
        for (int i = 0; i < kWalk; ++i) walk(i, at);
    if (hitAsGiven(tickBtn_, at.layer)) confirm();
    return true;
}

void GamePlaySceneCakeMaking::walk(int i, const TouchPoint& at) {
    if (i < kTools && tools_.hit(i, at)) pickTool(i);
    if (i < kMixTaps && mixReady_[i] && hitAsGiven(plate_, at.layer)) tapMix(i);
    if (i < kCreamTaps && creamReady_[i] && hitAsGiven(plate_, at.layer)) tapCream(i);
    if (i < kOvenTaps && ovenReady_[i] && hitAsGiven(plate_, at.layer)) tapOven(i);
    if (i < kSets && decorationOpen_ && hitAsGiven(setButtons_[i], at.layer)) chooseSet(i);
    // The designs answer whether the grid shows or not: before any set is chosen they are set 0's.
    if (i < kDesigns && decorationOpen_ && hitThroughParent(gridDesigns_[i], at.world)) chooseDesign(i);
    if (i < kFruit && fruitReady_[i] && hitAsGiven(fruitButtons_[i], at.layer)) tapFruit(i);
}
