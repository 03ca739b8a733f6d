// GamePlaySceneEating: the build, the opening and the touch walk. The chain the taps start is in
// GamePlaySceneEatingChain.cpp.
#include "levels/GamePlaySceneEating.hpp"

#include "engine/base/Trace.hpp"
#include "shell/LevelRegistry.hpp"

namespace {

[[maybe_unused]] const bool registered = registerLevel(2, "GamePlaySceneEating", &GamePlaySceneEating::createScene);

constexpr const char* kSceneFile = "eating.csb";
constexpr const char* kGirlFile = "girl_eating.csb";
constexpr int kBirds = 3;

}  // namespace

// --- build -----------------------------------------------------------------------------------------

bool GamePlaySceneEating::buildLevel() {
    // The skeleton has loaded the scene root and its two timelines; B plays the room's idle loop.
    sceneTimelineB()->play("inComing", true);
    findGirl();
    findStrip();
    findStations();
    startBackground();
    findToolButtons();
    return true;
}

void GamePlaySceneEating::findGirl() {
    mainGirl_ = need<engine::Node>("mainGirl");
    girlTimelineA_ = runTimeline(mainGirl_, kGirlFile);
    girlTimelineB_ = runTimeline(mainGirl_, kGirlFile);
    girlTimelineB_->play("mainAni", true);
}

void GamePlaySceneEating::findStrip() {
    strip_ = need<engine::Node>("btns");
    stripTimeline_ = runTimeline(strip_, "eatingBtn.csb");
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

// Each button's sparkle waits until its tool is the target.
void GamePlaySceneEating::findToolButtons() {
    grid_ = need<engine::Node>("btns/grid");
    for (int i = 0; i < kStations; ++i) {
        std::string button = "btns/grid/btn_" + std::to_string(i);
        toolButtons_[i] = need<engine::Node>(button);
        toolSparkles_[i] = need<engine::ParticleSystem>(button + "/part");
        toolSparkles_[i]->stopSystem();
    }
}

// --- the opening -----------------------------------------------------------------------------------

// The skeleton has played the intro voice; the strip comes in and tool 0 becomes the target.
void GamePlaySceneEating::startLevel() {
    runCues(entrySounds());
    runCues(entryStrip());
}

// --- touches ---------------------------------------------------------------------------------------

// Accepted whatever it hits, so the finger trail follows the touch to its end.
bool GamePlaySceneEating::levelTouchBegan(const TouchPoint& at) {
    if (progress_.taskWalkOn) taskWalk(at);
    return true;
}

// For each step number in turn: its tool button, then each station that has such a step. Only the
// one current target can match, so the first match ends the walk.
void GamePlaySceneEating::taskWalk(const TouchPoint& at) {
    for (int i = 0; i < kStations; ++i) {
        if (progress_.toolReady[i] && hitsTool(i, at.world)) {
            pickTool(i);
            return;
        }
        for (int s = Toaster; s <= Phone; ++s) {
            Station station = static_cast<Station>(s);
            if (i >= kSteps[s] || !progress_.stepReady[s][i]) continue;
            bool hit = station == Phone ? hitsPhone(at.layer) : hitsStation(station, at.layer);
            if (hit) {
                tapStation(station, i);
                return;
            }
        }
    }
}

// The buttons are tested where they are, whether the strip is in or out.
bool GamePlaySceneEating::hitsTool(int tool, engine::Vec2 design) const {
    return toolButtons_[tool]->boundingBox().containsPoint(grid_->toNodeSpace(design));
}

bool GamePlaySceneEating::hitsStation(Station station, engine::Vec2 layer) const {
    return stations_[station]->boundingBox().containsPoint(layer);
}

// The phone answers to a tap on the sandwich too (not the other way round).
bool GamePlaySceneEating::hitsPhone(engine::Vec2 layer) const {
    return hitsStation(Phone, layer) || hitsStation(Sandwich, layer);
}

std::string GamePlaySceneEating::currentTarget() const {
    for (int i = 0; i < kStations; ++i) {
        if (progress_.toolReady[i]) return "tool " + std::to_string(i);
        for (int j = 0; j < kSteps[i]; ++j)
            if (progress_.stepReady[i][j])
                return std::string(stationName(static_cast<Station>(i))) + " " + std::to_string(j);
    }
    return "";
}
