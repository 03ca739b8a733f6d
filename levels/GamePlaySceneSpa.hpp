// GamePlaySceneSpa: level 7, the spa. Ten task buttons on the treatment panel ("btns") light up one
// after the other over three close-ups: tweezers, the face-mask brush, the shower, the towel, the
// pimple treatment, the wax, the waiting clock and two strip pulls, the hair gel, the rubbing hand,
// the cucumber slices and the nail polish; then the end-of-level overlay with level number 7.
//
// Built on the level skeleton (services/LevelScene.hpp). The tap tasks are chains of rows that read
// like their tables (GamePlaySceneSpaTasks.cpp); the five rubbing tasks are shared RubTasks with
// their own tool picture, zone and step: the brush +1 (mask), the towel -1 (drops_0), the wax +1,
// the hand +2 then -2 (gHair), the nail polish +1 (GamePlaySceneSpaRubs.cpp). The build and the
// touch dispatch are in GamePlaySceneSpa.cpp.
//
// Hit rule of this level: every box is the node's own, in its parent's space, and holds the touch's
// layer point as it is. "btns" and the scene root sit at the origin at scale 1, so that is where the
// player sees them; a hidden button is not hit, the rub areas are zones (their box, seen or not).
// Targets log "target ready: <name>" / "target tapped: <name>" with the names "button 0" …
// "button 9", "strip 0", "strip 1" and "hand"; a finished rub logs "rub done: <name>".
// Main thread only.
#pragma once

#include <array>
#include <string>

#include "engine/base/Ref.hpp"
#include "engine/particles/ParticleSystem.hpp"
#include "engine/scene/Sprite.hpp"
#include "engine/timeline/Timeline.hpp"
#include "services/LevelScene.hpp"

// The level's task state; everything false or 0 when the scene is built.
struct SpaProgress {
    int stepIndex = 0;       // the task button of the last accepted tap: whose tool the moves serve
    bool tasksOpen = false;  // taps reach the buttons and the strips (from the end of the entry)
    std::array<bool, 10> buttonReady{};
    std::array<bool, 2> stripReady{};
    bool rubReady = false;  // the rubbing hand may be picked up on "touchLoc"
};

class GamePlaySceneSpa : public LevelScene {
public:
    static constexpr int kLayoutRow = 7;
    static constexpr int kButtons = 10;
    static constexpr int kStrips = 2;
    // The rubbing tasks picked up from a button, and the hand (picked up on "touchLoc").
    enum class Rub { Mask, Towel, Wax, Polish, Hand };
    static constexpr int kRubs = 5;
    // The button a rub's tool belongs to (the hand has none: -1), and the rub of a button (or -1).
    static int buttonOf(Rub rub);
    static int rubOfButton(int button);

    static GamePlaySceneSpa* create() { return LevelScene::create<GamePlaySceneSpa>(); }
    static engine::Scene* createScene() { return LevelScene::createScene<GamePlaySceneSpa>(); }

    GamePlaySceneSpa() : LevelScene(kLayoutRow) {}

    const SpaProgress& progress() const { return progress_; }
    const RubTask& rub(Rub which) const { return rubs_[static_cast<std::size_t>(which)]; }
    // The tool of button i is in the player's hand.
    bool toolHeld(int button) const;
    bool rubbing() const { return rub(Rub::Hand).held(); }
    bool secondRubPhase() const { return rub(Rub::Hand).phase() >= 1; }
    engine::Timeline* panelTimeline() const { return panelTimeline_.get(); }
    // The current targets as the trace names them, "" when there is none.
    std::string currentTargets() const;

protected:
    bool buildLevel() override;
    void startLevel() override;
    bool levelTouchBegan(const TouchPoint& at) override;
    void levelTouchMoved(const TouchPoint& at) override;
    void levelTouchEnded(const TouchPoint& at) override;

private:
    // The close-ups, each run by two timelines of its file: the first plays the task animations,
    // the second loops "breathing" (paused around the task).
    enum Closeup { Face = 0, Pimple = 1, Hair = 2 };
    static constexpr int kCloseups = 3;

    // --- build and dispatch (GamePlaySceneSpa.cpp) ---
    void findRoom();
    void findPanel();
    void findCloseups();
    void tapStrip(int j, engine::Vec2 p);
    bool holds(const engine::Node* node, engine::Vec2 p) const;

    // --- the tap tasks (GamePlaySceneSpaTasks.cpp) ---
    void startTapTask(int i);
    void tweezers();
    void shower();
    void pimple();
    void clock();
    void stripPull(int j);
    void gel();
    void cucumber();
    void makeButtonReady(int i);
    void makeStripReady(int j);
    void makeRubReady();
    void spaPraise();  // the success sound, a music sting and "treatment_board.mp3"
    void breathe(Closeup who, bool on);
    ChainStep panelLoops(const std::string& animation);
    ChainStep buttonReady(int i);
    ChainStep breathing(Closeup who, bool on);
    ChainStep praiseAll();

    // --- the rubbing tasks (GamePlaySceneSpaRubs.cpp) ---
    void setUpRubs();
    void pickUpTool(int button, engine::Vec2 p);
    void pickUpHand(engine::Vec2 p);
    void rubDone(Rub which);
    void buttonRubDone(Rub which);
    void handDone();
    void polishDone();
    void releaseTool();
    void releaseHand();
    RubTask& rubTask(Rub which) { return rubs_[static_cast<std::size_t>(which)]; }

    SpaProgress progress_;
    std::array<RubTask, kRubs> rubs_;

    // The nodes belong to the scene root; the level only refers to them.
    engine::Node* mainGirl_ = nullptr;
    engine::Node* girl1_ = nullptr;
    engine::Node* girl2_ = nullptr;
    engine::Sprite* dumy_ = nullptr;
    engine::Node* touchLoc_ = nullptr;
    engine::Node* btns_ = nullptr;
    engine::RefPtr<engine::Timeline> panelTimeline_;
    std::array<engine::Node*, kButtons> buttons_{};
    engine::ParticleSystem* part0_ = nullptr;
    std::array<engine::Node*, kCloseups> closeups_{};
    std::array<engine::RefPtr<engine::Timeline>, kCloseups> tasksTimeline_;
    std::array<engine::RefPtr<engine::Timeline>, kCloseups> breathTimeline_;
    engine::Node* mask_ = nullptr;
    engine::Node* drops_ = nullptr;
    engine::Node* gHair_ = nullptr;
    engine::Node* clock_ = nullptr;
    engine::RefPtr<engine::Timeline> clockTimeline_;
    engine::Node* frame_ = nullptr;
    engine::Node* wax_ = nullptr;
    engine::Node* inWax_ = nullptr;
    engine::Node* frame0_ = nullptr;
    engine::Node* polish_ = nullptr;
};
