// GamePlaySceneParty: level 10, the evening party by the pool and the end of the day. After the
// girls' pop-up, twelve buttons on the party table light up one after the other: the girl hands the
// glasses and the cap to the two boys, the first friend eats three bites, cups are set out and
// poured, the ice cream is made, balloons and a garland go up, the cake is brought in and eaten,
// and everybody poses for a selfie. The selfie shows the fixed picture "selfie.png" in the photo
// frame (nothing is captured); 3.5 s later the day's-end overlay (LevelUp, level 10, showGameEnd)
// comes, whose capture button the level takes as its own: its photo leads to the snapshot scene.
//
// Built on the level skeleton (services/LevelScene.hpp). The build, the entry, the touch walk and
// the selfie are in GamePlaySceneParty.cpp; the twelve tasks, each a tap and a chain of rows whose
// seconds count from the row before, are in GamePlayScenePartyTasks.cpp.
//
// Hit rule of this level: "btns" sits at the origin at scale 1, so a button's box (in the table's
// space) holds the touch's layer point as it is. Targets log "target ready: button <i>" and
// "target tapped: button <i>"; the selfie logs "selfie". Main thread only.
#pragma once

#include <array>

#include "engine/base/Ref.hpp"
#include "engine/particles/ParticleSystem.hpp"
#include "engine/timeline/Timeline.hpp"
#include "services/IntroPopUp.hpp"
#include "services/LevelScene.hpp"

class LevelUp;

// The level's task state; everything false or 0 when the scene is built.
struct PartyProgress {
    int stepIndex = 0;       // the button of the last accepted tap
    bool tasksOpen = false;  // the buttons are looked at (from the end of the entry on; never cleared)
    std::array<bool, 12> buttonReady{};
};

class GamePlaySceneParty : public LevelScene {
public:
    static constexpr int kLayoutRow = 10;
    static constexpr int kButtons = 12;
    static constexpr int kGuests = 4;
    // The selfie's photo frame shows this picture; the day's end follows this long after it.
    static constexpr const char* kSelfiePicture = "selfie.png";
    static constexpr double kSelfieToOverlaySeconds = 3.5;

    static GamePlaySceneParty* create() { return LevelScene::create<GamePlaySceneParty>(); }
    static engine::Scene* createScene() { return LevelScene::createScene<GamePlaySceneParty>(); }
    GamePlaySceneParty() : LevelScene(kLayoutRow) {}

    // The selfie and the end of the day: the gate closes, the frame plays "snap" with "selfie.png",
    // and 3.5 s later the day's-end overlay is shown (its capture button becomes the scene's).
    void onSelfie();

    // For tests.
    const PartyProgress& progress() const { return progress_; }
    engine::Node* button(int i) const { return buttons_[static_cast<std::size_t>(i)]; }
    engine::ParticleSystem* sparkle(int i) const { return sparkles_[static_cast<std::size_t>(i)]; }
    engine::Timeline* tableTimeline() const { return tableTimeline_.get(); }
    engine::Node* guest(int n) const { return guests_[static_cast<std::size_t>(n - 1)]; }
    engine::Node* glasses() const { return glasses_; }
    // The day's-end overlay once it is shown, else null.
    LevelUp* overlay() const;
    // How button i rests after its tap, and how it pulses while it is lit (0, 1 and 7 do not).
    static float restScale(int i);
    static bool pulses(int i);
    static Pulse pulseOf(int i);

protected:
    bool buildLevel() override;
    void startLevel() override;
    bool levelTouchBegan(const TouchPoint& at) override;
    // The photo hides the home and next buttons and the overlay's panel with its capture button.
    std::vector<engine::Node*> photoHiddenNodes() const override;

private:
    // --- build, entry, selfie (GamePlaySceneParty.cpp) ---
    void findTable();
    void findPeople();
    void startBackground();
    void openTasks();
    void showDayEnd();

    // --- the tasks (GamePlayScenePartyTasks.cpp) ---
    void runTask(int i);
    // Every task's start: flag off, "pick.mp3", pulse ended at the rest scale, sparkle off.
    void takeButton(int i);
    // Chain steps: button k lit (pulsing or not, as the button does); praise; a table animation;
    // a guest shown, hidden, or thinking.
    ChainStep light(int k);
    ChainStep lightStill(int k);
    ChainStep praiseStep();
    ChainStep table(const char* animation);
    ChainStep showGuest(int n);
    ChainStep hideGuest(int n);
    ChainStep guestThinks(int n);
    void taskGlasses();
    void taskCap();
    void taskBite(int i);
    void taskLastBite();
    void taskCups();
    void taskPouring();
    void taskIceCream();
    void taskDecoration(int i);
    void taskCakeIn();
    void taskCakeAndSelfie();

    PartyProgress progress_;
    IntroPopUp popUp_;
    engine::WeakRef<LevelUp> overlay_;  // a child of this scene once shown (z 20)

    // The nodes belong to the scene root; the level only refers to them.
    std::array<engine::Node*, kButtons> buttons_{};
    std::array<engine::ParticleSystem*, kButtons> sparkles_{};
    engine::RefPtr<engine::Timeline> tableTimeline_;
    engine::RefPtr<engine::Timeline> iceCreamTimeline_;
    engine::RefPtr<engine::Timeline> girlA_;  // the girl's gestures
    engine::RefPtr<engine::Timeline> girlB_;  // her breathing, eating and the selfie stick
    engine::RefPtr<engine::Timeline> boyA_[2];
    engine::RefPtr<engine::Timeline> boyB_[2];
    engine::RefPtr<engine::Timeline> friendA_[2];
    engine::RefPtr<engine::Timeline> friendB_[2];
    std::array<engine::Node*, kGuests> guests_{};
    std::array<engine::RefPtr<engine::Timeline>, kGuests> guestTimelines_;
    engine::Node* glasses_ = nullptr;
};
