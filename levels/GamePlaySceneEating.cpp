// GamePlaySceneEating: the build, the opening and the touch walk. The chain the taps start is in
// GamePlaySceneEatingChain.cpp.
#include "levels/GamePlaySceneEating.hpp"

#include "shell/LevelRegistry.hpp"

using namespace chain;

namespace {

[[maybe_unused]] const bool registered = registerLevel<GamePlaySceneEating>();

constexpr const char* kGirlFile = "girl_eating.csb";
constexpr int kBirds = 3;

}  // namespace

// --- build -----------------------------------------------------------------------------------------

bool GamePlaySceneEating::buildLevel() {
    // The skeleton has loaded the scene root and its two timelines; B plays the room's idle loop.
    sceneTimelineB()->play("inComing", true);
    findGirl();
    // The buttons are tested where they are, whether the strip is in or out.
    tools_.build(*this, {.count = kStations, .hit = HitRule::DesignThroughParent},
                 runTimeline(need<engine::Node>("btns"), "eatingBtn.csb"));
    findStations();
    startBackground();
    return true;
}

void GamePlaySceneEating::findGirl() {
    mainGirl_ = need<engine::Node>("mainGirl");
    girlTimelineA_ = runTimeline(mainGirl_, kGirlFile);
    girlTimelineB_ = runTimeline(mainGirl_, kGirlFile);
    girlTimelineB_->play("mainAni", true);
}

void GamePlaySceneEating::findStations() {
    for (int i = 0; i < kStations; ++i) {
        Station s = static_cast<Station>(i);
        stations_[i] = need<engine::Node>(stationNode(s));
        stationTimelines_[i] = runTimeline(stations_[i], stationFile(s));
    }
}

void GamePlaySceneEating::startBackground() {
    runTimeline(need<engine::Node>("water"), "waterPool.csb")->play("water_1", true);
    runTimeline(need<engine::Node>("bg/bird"), "bgBird.csb")->play("ani", true);
    for (int k = 0; k < kBirds; ++k)
        runTimeline(need<engine::Node>("bg/bird/bird_" + std::to_string(k)), "bird.csb")->play("flying", true);
}

// --- the opening -----------------------------------------------------------------------------------

// The skeleton has played the intro voice; the strip comes in and tool 0 becomes the target.
void GamePlaySceneEating::startLevel() {
    runChain(Timing::FromStart, {
                                    {1.33, {effect("move_sound.mp3")}},
                                    {1.66, {effect("move_sound.mp3")}},
                                    {1.99, {effect("move_sound.mp3")}},
                                });
    runChain(Timing::FromStart, {
                                    {1.0, {stripIn()}},
                                    {2.0, {toolReady(0), walkOn()}},
                                });
}

// --- touches ---------------------------------------------------------------------------------------

// Accepted whatever it hits, so the finger trail follows the touch to its end.
bool GamePlaySceneEating::levelTouchBegan(const TouchPoint& at) {
    if (taskWalkOn_) taskWalk(at);
    return true;
}

// For each step number in turn: its tool button, then each station that has such a step. Only the
// one current target can match, so the first match ends the walk.
void GamePlaySceneEating::taskWalk(const TouchPoint& at) {
    for (int i = 0; i < kStations; ++i) {
        if (tools_.hit(i, at)) {
            pickTool(i);
            return;
        }
        for (int s = Toaster; s <= Phone; ++s) {
            Station station = static_cast<Station>(s);
            if (i >= kSteps[s] || !stepReady_[s][i]) continue;
            bool hit = station == Phone ? hitsPhone(at.layer) : hitsStation(station, at.layer);
            if (hit) {
                tapStation(station, i);
                return;
            }
        }
    }
}

bool GamePlaySceneEating::hitsStation(Station station, engine::Vec2 layer) const {
    return hitAsGiven(stations_[station], layer);
}

// The phone answers to a tap on the sandwich too (not the other way round).
bool GamePlaySceneEating::hitsPhone(engine::Vec2 layer) const {
    return hitsStation(Phone, layer) || hitsStation(Sandwich, layer);
}

std::string GamePlaySceneEating::currentTarget() const {
    for (int i = 0; i < kStations; ++i) {
        if (tools_.isReady(i)) return "tool " + std::to_string(i);
        for (int j = 0; j < kSteps[i]; ++j)
            if (stepReady_[i][j]) return std::string(stationName(static_cast<Station>(i))) + " " + std::to_string(j);
    }
    return "";
}

GamePlaySceneEating::Progress GamePlaySceneEating::progress() const {
    Progress p;
    p.taskWalkOn = taskWalkOn_;
    for (int i = 0; i < kStations; ++i) p.toolReady[i] = tools_.isReady(i);
    p.stepReady = stepReady_;
    return p;
}
