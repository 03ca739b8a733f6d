// GamePlaySceneWakeUp: level 1. The girl sleeps, the alarm rings, and the player walks her through
// the morning: the clock, toothpaste and brushing, the comb and the powder (rubbed over "touchLoc"),
// the wardrobe and a dress colour, the jewellery box's three buttons, a necklace colour, and the
// end-of-level overlay.
//
// Built on the level skeleton (services/LevelScene.hpp): the tool strip and the jewellery box's
// buttons are ToolStrips, the comb and the powder are RubTasks, and every timed step is a chain of
// rows ("wait x then …", Timing::Waits) as the routine's text gives them. The morning routine is in
// GamePlaySceneWakeUp.cpp, the dressing and the end in GamePlaySceneWakeUpDressing.cpp.
//
// Hit rule of this level: a node is hit when its box (in its parent's space) holds the touch's layer
// point taken through the parent's world-to-node conversion; only the necklace colours take the
// touch's design point instead. Each target logs "target ready: <name>" when it becomes tappable
// ("clock", "tool 0" … "tool 4", "toothpaste", "brushing", "wardrobe", "dress colours",
// "locket 0" … "locket 2", "necklace colours"). Main thread only.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "engine/base/Geometry.hpp"
#include "engine/base/Ref.hpp"
#include "engine/particles/ParticleSystem.hpp"
#include "engine/scene/Sprite.hpp"
#include "engine/timeline/Timeline.hpp"
#include "services/LevelScene.hpp"

// The level's progress: one flag per thing that accepts a touch, all false when the scene is built
// (a snapshot: the tool and box buttons keep their own flags in their strips).
struct WakeUpProgress {
    bool clockReady = false;
    bool stripIn = false;  // the tool strip came in once; stays true
    std::array<bool, 5> toolReady{};
    bool pasteReady = false;
    bool brushReady = false;
    bool combHeld = false;
    bool powderHeld = false;
    bool cupboardReady = false;
    bool dressColoursReady = false;
    std::array<bool, 3> locketReady{};
    bool necklaceColoursReady = false;
};

class GamePlaySceneWakeUp : public LevelScene {
public:
    static constexpr int kLayoutRow = 1;
    static constexpr int kTools = 5;
    static constexpr int kColours = 6;
    static constexpr int kLocketButtons = 3;
    // A rub lowers the target's opacity by one per move inside "touchLoc"; below this it is done.
    static constexpr int kRubDoneBelow = 10;
    static constexpr int kMaxSteps = 10;  // the touch walk's index runs 0 … 9

    enum Tool { Toothbrush = 0, Comb = 1, Powder = 2, Wardrobe = 3, JewelleryBox = 4 };

    static GamePlaySceneWakeUp* create() { return LevelScene::create<GamePlaySceneWakeUp>(); }
    static engine::Scene* createScene() { return LevelScene::createScene<GamePlaySceneWakeUp>(); }

    GamePlaySceneWakeUp() : LevelScene(kLayoutRow) {}

    WakeUpProgress progress() const;

protected:
    bool buildLevel() override;
    void startLevel() override;
    bool levelTouchBegan(const TouchPoint& at) override;
    void levelTouchMoved(const TouchPoint& at) override;
    void levelTouchEnded(const TouchPoint& at) override;

private:
    // --- build (GamePlaySceneWakeUp.cpp) ---
    void findGirl();
    void findRoom();
    void findChoosers();
    void setUpRubs();

    // --- the morning routine (GamePlaySceneWakeUp.cpp) ---
    void tapToolButton(int i, const TouchPoint& at);
    void chooseToothbrush();
    void pickRubTool(Tool tool, engine::Vec2 p);
    RubTask* heldRub();
    void tapClock(engine::Vec2 p);
    void tapToothpaste(engine::Vec2 p);
    void tapBrushing(engine::Vec2 p);
    void finishCombing();
    void finishPowder();
    void endRubTask(Tool tool);

    // --- dressing, necklace and end (GamePlaySceneWakeUpDressing.cpp) ---
    void chooseWardrobe();
    void chooseJewelleryBox();
    void tapWardrobe(engine::Vec2 p);
    void putOnDefaultOutfit();
    void wearOutfit(const std::string& folder);
    void tapDressColour(int i, engine::Vec2 p);
    void tapDressConfirm(engine::Vec2 p);
    void tapLocketButton(int i, const TouchPoint& at);
    void openLocket();
    void tapNecklaceColour(int i, engine::Vec2 w);
    void tapNecklaceConfirm(engine::Vec2 p);
    static void showTick(engine::Node* tick);

    bool clockReady_ = false;
    bool stripIn_ = false;  // the tool strip came in once; stays true
    bool pasteReady_ = false;
    bool brushReady_ = false;
    bool cupboardReady_ = false;
    bool dressColoursReady_ = false;
    bool necklaceColoursReady_ = false;
    ToolStrip tools_;
    ToolStrip locket_;
    RubTask comb_;
    RubTask powder_;

    // The nodes belong to the scene root; the level only refers to them.
    engine::Node* mainGirl_ = nullptr;
    engine::RefPtr<engine::Timeline> girlTimelineA_;
    engine::RefPtr<engine::Timeline> girlTimelineB_;
    engine::Sprite* roughHair_ = nullptr;
    engine::Sprite* dress_ = nullptr;
    engine::Sprite* pantRight_ = nullptr;
    engine::Sprite* pantLeft_ = nullptr;
    engine::Sprite* dressDetail_ = nullptr;
    engine::Sprite* necklace_ = nullptr;
    engine::ParticleSystem* dressPart_ = nullptr;
    engine::ParticleSystem* locketPart_ = nullptr;
    engine::Sprite* heldTool_ = nullptr;  // "dumy": the comb or the powder puff under the finger
    engine::Node* dumy1_ = nullptr;       // the sleepy face the powder rubs away
    engine::Node* rubArea_ = nullptr;     // "touchLoc"

    engine::Node* clock_ = nullptr;
    engine::Node* clockWU_ = nullptr;
    engine::RefPtr<engine::Timeline> clockWUTimeline_;
    engine::Node* teethWash_ = nullptr;
    engine::RefPtr<engine::Timeline> teethWashTimeline_;
    engine::Node* cupBoard_ = nullptr;

    engine::RefPtr<engine::Timeline> clothCTimeline_;
    engine::Node* dressTick_ = nullptr;
    std::array<engine::Node*, kColours> dressColours_{};
    engine::RefPtr<engine::Timeline> neckCTimeline_;
    engine::Node* necklaceTick_ = nullptr;
    std::array<engine::Node*, kColours> necklaceColours_{};
    engine::RefPtr<engine::Timeline> locketTimeline_;
};
