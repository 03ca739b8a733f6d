// GamePlaySceneMeeting: the build, the opening and the touch routing. The chain the taps start is
// in GamePlaySceneMeetingChain.cpp.
#include "levels/GamePlaySceneMeeting.hpp"

#include "engine/actions/Actions.hpp"
#include "shell/LevelRegistry.hpp"

using namespace chain;

namespace {

[[maybe_unused]] const bool registered = registerLevel<GamePlaySceneMeeting>();

constexpr int kUnusedGridButtons = 5;
// The waiter's breath: up to 1.008 and back, 3 s each way, for ever.
constexpr float kWaiterBig = 1.008f;
constexpr double kWaiterBreath = 3.0;
constexpr float kBlinkHold = 0.3f;

std::string indexed(const char* prefix, int i) { return prefix + std::to_string(i); }

}  // namespace

// --- build -----------------------------------------------------------------------------------------

bool GamePlaySceneMeeting::buildLevel() {
    // The skeleton has loaded the scene root and its two timelines; B plays the room's idle loop.
    sceneTimelineB()->play("inComing", true);
    // The hand rests hidden until the order call: without "base" it would show wherever the file
    // leaves it before its first pointing animation.
    pointHint("base");
    girls_.build(*this,
                 {.buttons = "btns/btn_",
                  .count = kGirls,
                  .pulse = {0.5f, 1.0f, 0.9f},
                  .restScale = 1.0f,
                  .hit = HitRule::LayerAsGiven,
                  .target = "girl"},
                 runTimeline(need<engine::Node>("btns"), "meetingBtn.csb"));
    findMenuLayer();
    note_ = need<engine::Node>("note");
    noteTimeline_ = runTimeline(note_, "note.csb");
    table_ = need<engine::Node>("table");
    tableTimeline_ = runTimeline(table_, "table.csb");
    stopUnusedGrid();
    findGirls();
    return true;
}

void GamePlaySceneMeeting::findMenuLayer() {
    engine::Node* layer = need<engine::Node>("menuLayer");
    menuTimeline_ = runTimeline(layer, "menu.csb");
    menu_ = need<engine::Node>(layer, "menu");
    menuBg_ = need<engine::Node>(layer, "menuBg");
    auto* waiter = need<engine::Node>(layer, "waiter");
    runTimeline(need<engine::Node>(layer, "clock"), "clock.csb")->play("clockWork", true);
    waiter->runAction(engine::repeatForever(
        engine::sequence({engine::scaleTo(kWaiterBreath, kWaiterBig), engine::scaleTo(kWaiterBreath, 1.0f)})));
    eyeBlink(need<engine::Node>(waiter, "eyes"), kBlinkHold);
}

// The strip's second row of buttons is not used here; their sparkles stay off.
void GamePlaySceneMeeting::stopUnusedGrid() {
    for (int i = 0; i < kUnusedGridButtons; ++i) needStopped(indexed("btns/grid/btn_", i) + "/part");
}

// The girls wait hidden until their button is tapped, breathing from the start.
void GamePlaySceneMeeting::findGirls() {
    for (int g = 0; g < kGirls; ++g) {
        const std::string file = indexed("girl_", g) + "_meeting.csb";
        auto i = static_cast<std::size_t>(g);
        girlNodes_[i] = need<engine::Node>(indexed("girl_", g));
        girlTimelineA_[i] = runTimeline(girlNodes_[i], file);
        girlTimelineB_[i] = runTimeline(girlNodes_[i], file);
        girlNodes_[i]->setVisible(false);
        girlSparkles_[i] = needStopped(indexed("showPart_", g));
        girlTimelineB_[i]->play("breathing", true);
    }
}

// --- the opening -----------------------------------------------------------------------------------

// The skeleton has played the intro voice; two chains at once: the strip's sounds, and the strip
// with the first girl button.
void GamePlaySceneMeeting::startLevel() {
    runChain(
        Timing::FromStart,
        {{1.33, {effect("move_sound.mp3")}}, {1.66, {effect("move_sound.mp3")}}, {1.99, {effect("move_sound.mp3")}}});
    runChain(Timing::FromStart, {{1.0, {[this] { girls_.comeIn(); }}}, {2.0, {girlButtonReady(0), walkOn()}}});
}

// --- touches ---------------------------------------------------------------------------------------

// Accepted whatever it hits, so the finger trail follows the touch to its end.
bool GamePlaySceneMeeting::levelTouchBegan(const TouchPoint& at) {
    if (progress_.taskWalkOn) taskWalk(at);
    menuTests(at);
    return true;
}

// For each index in turn: that table step, that girl button, that note step. Only the one current
// target can match, so the first match ends the walk.
void GamePlaySceneMeeting::taskWalk(const TouchPoint& at) {
    for (int i = 0; i < kTableSteps + 1; ++i) {
        if (i < kTableSteps && progress_.tableReady[i] && hitAsGiven(table_, at.layer)) {
            tapTable(i);
            return;
        }
        if (i < kGirls && girls_.hit(i, at)) {
            tapGirlButton(i);
            return;
        }
        if (i < kNoteSteps && progress_.noteReady[i] && hitAsGiven(note_, at.layer)) {
            tapNote(i);
            return;
        }
    }
}

// The menu's two choices are both tapped on the opened menu; the order is called at the table.
void GamePlaySceneMeeting::menuTests(const TouchPoint& at) {
    if (progress_.menuReady && hitAsGiven(menu_, at.layer))
        openMenu();
    else if (progress_.pizzaReady && hitAsGiven(menuBg_, at.layer))
        tapPizza();
    else if (progress_.juiceReady && hitAsGiven(menuBg_, at.layer))
        tapJuices();
    else if (progress_.orderCallReady && hitAsGiven(table_, at.layer))
        callOrder();
}

std::string GamePlaySceneMeeting::currentTarget() const {
    const Progress& p = progress_;
    for (int g = 0; g < kGirls; ++g)
        if (girls_.isReady(g)) return indexed("girl ", g);
    if (p.menuReady) return "menu";
    if (p.pizzaReady) return "pizza";
    if (p.juiceReady) return "juices";
    for (int j = 0; j < kNoteSteps; ++j)
        if (p.noteReady[j]) return indexed("note ", j);
    if (p.orderCallReady) return "order call";
    for (int j = 0; j < kTableSteps; ++j)
        if (p.tableReady[j]) return indexed("table ", j);
    return "";
}
