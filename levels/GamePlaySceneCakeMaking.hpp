// GamePlaySceneCakeMaking: level 6, the cake. By the pool the girl bakes and decorates a cake. A
// tool bar of five buttons leads through five stages in a fixed order: mixing the batter (seven
// taps on the cake plate, one ingredient each), cream (three taps), baking (into the oven, then
// the oven's run), decorating (three sets of six designs each, any number of choices, confirmed
// with the tick; each chosen design flies onto its tier) and fruit (five taps), then the
// end-of-level overlay with level number 6.
//
// Built on the level skeleton (services/LevelScene.hpp); this class holds the level's nodes, its
// ready flags and its chains. Build, opening and the touch walk are in GamePlaySceneCakeMaking.cpp;
// the mixing, cream and baking chains in GamePlaySceneCakeMakingChain.cpp; decorating, fruit and
// the end in GamePlaySceneCakeMakingDecor.cpp.
//
// Names repeat under different parents ("item_0" is a tier, a grid design and a preview frame;
// "grid" is under "btns" and "cakeDesign"; "btn_" under "btns/grid" and "fruit"), so every node is
// looked up by its full path. Hit rules: the tool-bar buttons and the grid's designs are hit when
// the touch's design point, taken into their parent's space, lies in their box; the cake plate, the
// set buttons, the tick and the fruit buttons when the touch's layer point lies in their box.
//
// Targets log "target ready: <name>" / "target tapped: <name>": "tool 0" … "tool 4", "mix 0" …
// "mix 6", "cream 0" … "cream 2", "oven 0", "oven 1", "fruit 0" … "fruit 4"; the decoration stage
// logs "target ready: decoration" when its sets can be chosen and again as each design lands, "target tapped: set s",
// "target tapped: design d" and "target tapped: tick". Main thread only.
#pragma once

#include <array>
#include <string>

#include "engine/base/Ref.hpp"
#include "engine/particles/ParticleSystem.hpp"
#include "engine/scene/Sprite.hpp"
#include "engine/timeline/Timeline.hpp"
#include "services/LevelScene.hpp"

class GamePlaySceneCakeMaking : public LevelScene {
public:
    static constexpr int kLayoutRow = 6;
    static constexpr int kTools = 5;
    static constexpr int kMixTaps = 7;
    static constexpr int kCreamTaps = 3;
    static constexpr int kOvenTaps = 2;
    static constexpr int kSets = 3;
    static constexpr int kDesigns = 6;
    static constexpr int kFruit = 5;
    static constexpr int kWalk = 10;  // the touch walk's index runs 0 … 9

    // The sound of mixing tap n while its ingredient pours (looping).
    static const char* ingredientSound(int n);
    // Grid design d of set s, and the full-size design.
    static std::string smallDesign(int set, int design);
    static std::string fullDesign(int set, int design);
    // The flight of a chosen design onto its preview frame.
    static ItemFlightStyle designFlight();

    static GamePlaySceneCakeMaking* create() { return LevelScene::create<GamePlaySceneCakeMaking>(); }
    static engine::Scene* createScene() { return LevelScene::createScene<GamePlaySceneCakeMaking>(); }
    GamePlaySceneCakeMaking() : LevelScene(kLayoutRow) {}

    // What a test follows.
    bool toolBarOn() const { return toolBarOn_; }
    bool decorationOpen() const { return decorationOpen_; }
    int selectedSet() const { return selectedSet_; }
    const ToolStrip& tools() const { return tools_; }
    engine::Node* plate() const { return plate_; }
    engine::Timeline* plateTimeline() const { return plateTimeline_.get(); }
    engine::Timeline* designTimeline() const { return designTimeline_.get(); }
    engine::Timeline* fruitTimeline() const { return fruitTimeline_.get(); }
    engine::Sprite* gridDesign(int d) const { return gridDesigns_[d]; }
    engine::Sprite* layer(int s) const { return layers_[s]; }
    engine::Sprite* previewFrame(int s) const { return frames_[s]; }
    engine::Node* setButton(int s) const { return setButtons_[s]; }
    engine::Node* tickButton() const { return tickBtn_; }
    engine::Node* designGrid() const { return grid_; }
    engine::Node* fruitButton(int n) const { return fruitButtons_[n]; }
    engine::ParticleSystem* setSparkle(int s) const { return setSparkles_[s]; }

protected:
    bool buildLevel() override;
    void startLevel() override;
    bool levelTouchBegan(const TouchPoint& at) override;
    // A design has landed on its frame (the flight has opened the gate again).
    void itemArrived(int set, const std::string& picture, engine::Sprite* frame, int design) override;

private:
    // --- build and touches (GamePlaySceneCakeMaking.cpp) ---
    void buildBackground();
    void buildDecoration();
    void buildFruit();
    void walk(int i, const TouchPoint& at);

    // --- mixing, cream, baking (GamePlaySceneCakeMakingChain.cpp) ---
    void pickTool(int k);
    void tapMix(int n);
    void tapCream(int n);
    void tapOven(int n);
    Chain mixChain(int n);
    Chain creamChain(int n);
    Chain ovenChain(int n);
    // The verbs of this level's rows.
    ChainStep toolReady(int k);
    ChainStep toolBarBack();
    ChainStep plateLoops(std::string animation);
    ChainStep mixReady(int n);
    ChainStep creamReady(int n);
    ChainStep ovenReady(int n);

    // --- decorating, fruit, the end (GamePlaySceneCakeMakingDecor.cpp) ---
    void openDecoration();
    void chooseSet(int s);
    void chooseDesign(int d);
    void confirm();
    void openFruit();
    void tapFruit(int n);
    void fruitReady(int n, Pulse pulse);
    void levelEnd();

    bool toolBarOn_ = false;
    std::array<bool, kMixTaps> mixReady_{};
    std::array<bool, kCreamTaps> creamReady_{};
    std::array<bool, kOvenTaps> ovenReady_{};
    bool decorationOpen_ = false;
    int selectedSet_ = 0;
    std::array<bool, kFruit> fruitReady_{};

    // The nodes belong to the scene root; the level only refers to them.
    ToolStrip tools_;
    engine::Node* plate_ = nullptr;
    engine::RefPtr<engine::Timeline> plateTimeline_;
    engine::RefPtr<engine::Timeline> designTimeline_;
    engine::Node* tickBtn_ = nullptr;
    engine::Node* grid_ = nullptr;
    std::array<engine::Sprite*, kDesigns> gridDesigns_{};
    std::array<engine::Sprite*, kSets> layers_{};
    std::array<engine::Sprite*, kSets> frames_{};
    std::array<engine::Node*, kSets> setButtons_{};
    std::array<engine::ParticleSystem*, kSets> setSparkles_{};
    engine::RefPtr<engine::Timeline> fruitTimeline_;
    std::array<engine::Node*, kFruit> fruitButtons_{};
    std::array<engine::ParticleSystem*, kFruit> fruitSparkles_{};
};
