// GamePlaySceneParty: the build, the entry, the walk over the table's buttons, the selfie and the
// end of the day. The twelve tasks are in GamePlayScenePartyTasks.cpp.
#include "levels/GamePlaySceneParty.hpp"

#include <string>

#include "engine/actions/Actions.hpp"
#include "engine/base/Trace.hpp"
#include "engine/render/Texture.hpp"
#include "services/LevelUp.hpp"
#include "shell/LevelRegistry.hpp"

using namespace chain;

namespace {

[[maybe_unused]] const bool registered = registerLevel<GamePlaySceneParty>();

constexpr int kBirds = 3;

std::string indexed(const char* prefix, int i) { return prefix + std::to_string(i); }

}  // namespace

// --- build ---------------------------------------------------------------------------------------

// The root's second timeline plays the lights' twinkle from the build; the first is never played.
bool GamePlaySceneParty::buildLevel() {
    sceneTimelineB()->play("inComing", true);
    findTable();
    findPeople();
    startBackground();
    popUp_.build(*this, {.showAt = 1.0, .talk = "talking_2", .firstVoice = 6});
    return true;
}

void GamePlaySceneParty::findTable() {
    engine::Node* btns = need<engine::Node>("btns");
    tableTimeline_ = runTimeline(btns, "partyBtn.csb");
    for (int i = 0; i < kButtons; ++i) {
        std::string path = indexed("btns/btn_", i);
        buttons_[static_cast<std::size_t>(i)] = need<engine::Node>(path);
        sparkles_[static_cast<std::size_t>(i)] = needStopped(path + "/part");
    }
    iceCreamTimeline_ = runTimeline(buttons_[7], "iceCream.csb");
}

// Everybody breathes from the build on, on their second timeline; the first plays the gestures.
void GamePlaySceneParty::findPeople() {
    engine::Node* girl = need<engine::Node>("btns/mainGirl");
    girlA_ = runTimeline(girl, "girl_last.csb");
    girlB_ = runTimeline(girl, "girl_last.csb");
    girlB_->play("breathing", true);
    for (int b = 0; b < 2; ++b) {
        engine::Node* boy = need<engine::Node>(indexed("btns/mainBoy_", b));
        std::string file = indexed("boy_", b) + ".csb";
        boyA_[b] = runTimeline(boy, file);
        boyB_[b] = runTimeline(boy, file);
        boyB_[b]->play("breathing", true);
        engine::Node* friendNode = need<engine::Node>(indexed("btns/eatGirl_", b));
        std::string friendFile = indexed("girl_", b + 1) + "_spa_0.csb";
        friendA_[b] = runTimeline(friendNode, friendFile);
        friendB_[b] = runTimeline(friendNode, friendFile);
        friendB_[b]->play("breathing", true);
    }
    // The boy gets his glasses in the party; guests 3 and 4 arrive during it.
    glasses_ = need<engine::Node>("btns/mainBoy_0/center/body/head/eyeBrow/glasses");
    glasses_->setVisible(false);
    for (int n = 1; n <= kGuests; ++n) {
        engine::Node* g = need<engine::Node>(indexed("sBG_", n));
        guests_[static_cast<std::size_t>(n - 1)] = g;
        guestTimelines_[static_cast<std::size_t>(n - 1)] = runTimeline(g, indexed("sBG_", n) + ".csb");
        guestTimelines_[static_cast<std::size_t>(n - 1)]->play("breathing", true);
        g->setVisible(n <= 2);
    }
}

// The pool's water and the birds: only bird 2 shows.
void GamePlaySceneParty::startBackground() {
    runTimeline(need<engine::Node>("water"), "waterPool.csb")->play("water_2", true);
    runTimeline(need<engine::Node>("bird"), "bgBird.csb")->play("ani", true);
    for (int b = 0; b < kBirds; ++b) {
        engine::Node* bird = need<engine::Node>(indexed("bird/bird_", b));
        runTimeline(bird, "bird.csb")->play("flying", true);
        bird->setVisible(b == kBirds - 1);
    }
}

// --- the entry -----------------------------------------------------------------------------------

// After "play_9.mp3": the girls' pop-up (from 1 s; its voices at 1.5, 3.5 and 5.5 s); at 8.5 s the
// table brings the glasses, and at 9 s they are lit (without a pulse) and the table opens.
void GamePlaySceneParty::startLevel() {
    popUp_.start([this] { openTasks(); });
}

void GamePlaySceneParty::openTasks() {
    runChain(Timing::Waits,
             {{0, {table("inComing_0")}},
              {0.5, {lightStill(0), play(girlA_.get(), "show_0"), [this] { progress_.tasksOpen = true; }}},
              {0.5, {playLoop(girlA_.get(), "ani_0")}}});
}

// --- touches -------------------------------------------------------------------------------------

// Every lit button whose box holds the point runs its task, in button order.
bool GamePlaySceneParty::levelTouchBegan(const TouchPoint& at) {
    if (!progress_.tasksOpen) return true;
    for (int i = 0; i < kButtons; ++i) {
        if (!progress_.buttonReady[static_cast<std::size_t>(i)] || !hitAsGiven(button(i), at.layer)) continue;
        progress_.stepIndex = i;
        runTask(i);
    }
    return true;
}

// --- the selfie and the end of the day -----------------------------------------------------------

void GamePlaySceneParty::onSelfie() {
    disableSceneTouch();
    engine::logf("selfie");
    if (photoFrameTimeline()) photoFrameTimeline()->play("snap", false);
    // A missing picture is the cache's `warn` and a placeholder: the frame still snaps.
    showPhoto(engine::TextureCache::instance().get(kSelfiePicture));
    runChain(Timing::Waits, {{kSelfieToOverlaySeconds, {[this] { showDayEnd(); }}}});
}

// The overlay of the day's end; its capture button is the scene's from now on (the touch head
// takes the photo with it). Home and next stay at scale 0 below it.
void GamePlaySceneParty::showDayEnd() {
    LevelUp* shown = endWithOverlay();
    overlay_ = shown;
    if (!shown || !shown->getCaptureBtn()) return;
    setCaptureButton(shown->getCaptureBtn());
    shown->getCaptureBtn()->setScale(1.0f);
    targetReady("capture");
}

LevelUp* GamePlaySceneParty::overlay() const { return overlay_.get(); }

std::vector<engine::Node*> GamePlaySceneParty::photoHiddenNodes() const {
    LevelUp* shown = overlay_.get();
    engine::Node* capture = captureButton();
    // The overlay's capture goes with its panel, so the overlay's own buttons do not show in the
    // photo; before the overlay the scene's own (hidden) capture button is all there is.
    engine::Node* captureSide = shown && capture == shown->getCaptureBtn() ? capture->parent() : capture;
    return {homeButton(), captureSide, nextButton()};
}
