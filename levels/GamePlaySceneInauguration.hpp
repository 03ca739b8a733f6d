// GamePlaySceneInauguration: level 5, the pool. After the girls' pop-up the player throws four pieces
// of rubbish into the dustbin, wipes the dirty water off with the wiper and fills the pool with the
// hose; then a tool bar offers five tasks one after the other (the inflatable ring, the music, the
// chairs with a choice of five colours and a confirm, the burger in five steps, one of three juices),
// and the level ends in the overlay with level number 5.
//
// Built on the level skeleton (services/LevelScene.hpp): this class holds the level's nodes, its
// ready flags and its chains, written as rows of (seconds, what happens) that read like the level's
// tables. The build, the entry, the touch routing and the three cleaning tasks are in
// GamePlaySceneInauguration.cpp; the tool-bar tasks, the refreshments and the end in
// GamePlaySceneInaugurationTools.cpp.
//
// Hit rules of this level: the nodes of the scene root (rubbish, bin, wiper, hose, ring, gramophone,
// confirm) and the burger's step and juice buttons are hit when their box holds the touch's layer
// point (the root, "btns" and "burger" sit at the origin at scale 1); the tool-bar buttons and the
// colour swatches when their box holds the touch's design point taken into their parent's space.
// Every target becomes ready as a log line "target ready: <name>" and is taken as "target tapped:
// <name>" (names: "dirt 0" … "dirt 3", "wiper", "hose", "tool 0" … "tool 4", "ring", "music",
// "colours", "confirm", "burger 0" … "burger 4", "juice"). Main thread only.
#pragma once

#include <array>
#include <string>

#include "engine/base/Ref.hpp"
#include "engine/particles/ParticleSystem.hpp"
#include "engine/timeline/Timeline.hpp"
#include "services/DragToZone.hpp"
#include "services/IntroPopUp.hpp"
#include "services/LevelScene.hpp"

class GamePlaySceneInauguration : public LevelScene {
public:
    static constexpr int kLayoutRow = 5;
    static constexpr int kDirt = 4;
    static constexpr int kTools = 5;
    static constexpr int kColours = 5;
    static constexpr int kBurgerSteps = 5;
    static constexpr int kJuices = 3;
    static constexpr int kMusicTool = 1;  // the one task during which the tool bar stays
    // Where the wiper rests while it is offered, and where it waits off-screen.
    static constexpr engine::Vec2 kWiperRest{130, 153};
    static constexpr engine::Vec2 kWiperParked{-246, 128};
    // The bin looks for an empty yard this long after a piece went in.
    static constexpr double kBinCheckSeconds = 0.82;

    static GamePlaySceneInauguration* create() { return LevelScene::create<GamePlaySceneInauguration>(); }
    static engine::Scene* createScene() { return LevelScene::createScene<GamePlaySceneInauguration>(); }
    GamePlaySceneInauguration() : LevelScene(kLayoutRow) {}

    // The level's state, for tests.
    struct Progress {
        bool dirtPhase = false;
        std::array<bool, kDirt> dirtPresent{true, true, true, true};
        bool wiperOffered = false;  // the bin check that found the yard empty has run
        bool wiperReady = false;
        bool hoseReady = false;
        bool ringReady = false;
        bool musicReady = false;
        bool colourGridOpen = false;
        bool colourChosen = false;
        std::array<bool, kBurgerSteps> burgerStep{};
        bool juiceChoiceOpen = false;
    };
    const Progress& progress() const { return progress_; }
    bool dirtDragging(int i) const { return dirtDrag_.isHeld(i); }
    bool wiperDragging() const { return wipe_.held(); }
    const ToolStrip& tools() const { return tools_; }
    engine::Node* water() const { return water_; }
    engine::Node* wiper() const { return wiper_; }
    // The picture the chair shows ("" before it has one).
    std::string chairPicture() const;
    engine::Node* dirt(int i) const { return dirtDrag_.item(i); }
    engine::Vec2 dirtHome(int i) const { return dirtDrag_.home(i); }

protected:
    bool buildLevel() override;
    void startLevel() override;
    bool levelTouchBegan(const TouchPoint& at) override;
    void levelTouchMoved(const TouchPoint& at) override;
    void levelTouchEnded(const TouchPoint& at) override;

private:
    // --- build, entry, touches, cleaning (GamePlaySceneInauguration.cpp) ---
    void findCleaningNodes();
    void setUpDirtDrag();
    void setUpWipe();
    void findRefreshmentNodes();
    void startBackground();
    bool walk(const TouchPoint& at);
    void afterWalk(const TouchPoint& at);
    void startDirtPhase();
    void throwAway(int k);
    void binCheck();
    void offerWiper(double bob);
    void pickWiper(engine::Vec2 p);
    void releaseWiper();
    void wipeStep(int opacity);
    void wipedClean();
    void tapHose();

    // --- tool bar, refreshments, end (GamePlaySceneInaugurationTools.cpp) ---
    void tapTool(int k);
    // A chain step: the flag is set and the target logged ready.
    ChainStep becomesReady(bool Progress::*flag, const char* target);
    void toolReady(int k);
    void tapRing();
    void tapMusic();
    void chooseColour(int c);
    void confirmColour();
    void tapBurgerStep(int j);
    void burgerStepReady(int j);
    void chooseJuice(int n);
    void pulseJuice(int n);
    void levelEnd();

    Progress progress_;
    IntroPopUp popUp_;
    DragToZone dirtDrag_;  // the rubbish, carried itself into the bin
    ToolStrip tools_;
    RubTask wipe_;

    // The nodes belong to the scene root; the level only refers to them.
    engine::Node* bin_ = nullptr;
    engine::Sprite* binDirt_ = nullptr;  // "bin"/"dirt"
    engine::RefPtr<engine::Timeline> binTimeline_;
    engine::Node* water_ = nullptr;
    engine::Node* wiper_ = nullptr;
    engine::Node* hose_ = nullptr;
    engine::RefPtr<engine::Timeline> waterTimeline_;
    engine::Node* tube_ = nullptr;
    engine::RefPtr<engine::Timeline> tubeTimeline_;
    engine::Node* gramophone_ = nullptr;
    engine::RefPtr<engine::Timeline> gramophoneTimeline_;
    engine::Sprite* chair_ = nullptr;
    std::array<engine::Node*, kColours> swatches_{};
    engine::Node* tickBtn_ = nullptr;
    engine::Node* burger_ = nullptr;
    engine::RefPtr<engine::Timeline> burgerTimeline_;
    std::array<engine::Node*, kBurgerSteps> steps_{};
    std::array<engine::ParticleSystem*, kBurgerSteps> stepSparkles_{};
    std::array<engine::Node*, kJuices> juices_{};
    std::array<engine::ParticleSystem*, kJuices> juiceSparkles_{};  // null where a button has none
    engine::Sprite* juiceFall_ = nullptr;
    engine::Sprite* juiceInGlass_ = nullptr;
};
