// GamePlaySceneWakeUp: level 1. The girl sleeps, the alarm rings, and the player walks her through
// the morning: the clock, toothpaste and brushing, the comb and the powder (rubbed over "touchLoc"),
// the wardrobe and a dress colour, the jewellery box's three buttons, a necklace colour, and the
// end-of-level overlay.
//
// Built on the level skeleton (services/LevelScene.hpp), which does everything the levels share;
// this class holds only the level's nodes, its ready flags and its task chain. The chain reads
// like its table: each step is a list of (wait, what happens) beats (runChain). The morning routine
// is in GamePlaySceneWakeUp.cpp, the dressing and the end in GamePlaySceneWakeUpDressing.cpp.
//
// Hit rule of this level: a node is hit when its box (in its parent's space) holds the touch in the
// layer's space taken through the parent's world-to-node conversion; only the necklace colours take
// the touch's world point instead. A node at scale 0 has no size and is never hit. Main thread only.
#pragma once

#include <array>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/base/Geometry.hpp"
#include "engine/base/Ref.hpp"
#include "engine/particles/ParticleSystem.hpp"
#include "engine/scene/Sprite.hpp"
#include "engine/timeline/Timeline.hpp"
#include "services/LevelScene.hpp"

// The level's progress: one flag per thing that accepts a touch, all false when the scene is built.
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

    enum Tool { Toothbrush = 0, Comb = 1, Powder = 2, Wardrobe = 3, JewelleryBox = 4 };

    static GamePlaySceneWakeUp* create() { return LevelScene::create<GamePlaySceneWakeUp>(); }
    static engine::Scene* createScene() { return LevelScene::createScene<GamePlaySceneWakeUp>(); }

    GamePlaySceneWakeUp() : LevelScene(kLayoutRow) {}

    const WakeUpProgress& progress() const { return progress_; }

protected:
    bool buildLevel() override;
    void startLevel() override;
    bool levelTouchBegan(const TouchPoint& at) override;
    void levelTouchMoved(const TouchPoint& at) override;
    void levelTouchEnded(const TouchPoint& at) override;

private:
    // One beat of a timed chain: wait `after` seconds (from the beat before), then `run`.
    struct Beat {
        double after;
        std::function<void()> run;
    };
    // What a rub works on: the held tool's flag, its button, the overlay it fades and its ending.
    struct Rub {
        bool* held;
        Tool tool;
        engine::Node* target;
        void (GamePlaySceneWakeUp::*finish)();
    };

    // --- build (GamePlaySceneWakeUp.cpp) ---
    void findGirl();
    void findRoom();
    void findChoosers();
    engine::ParticleSystem* needStoppedParticle(const std::string& path);

    // --- helpers ---
    void runChain(std::initializer_list<Beat> beats);
    void runChainOn(engine::Node* node, std::initializer_list<Beat> beats);
    static bool hits(const engine::Node* node, engine::Vec2 point);
    void praise();  // a random success sound and a random music sting
    void fireStepBursts();
    void readyTool(int i);
    void readyLocketButton(int i);
    void pickStripTool(int i);

    // --- the morning routine (GamePlaySceneWakeUp.cpp) ---
    void tapToolButton(int i, engine::Vec2 p);
    void chooseToothbrush();
    void pickRubTool(Tool tool, engine::Vec2 p);
    void tapClock(engine::Vec2 p);
    void tapToothpaste(engine::Vec2 p);
    void tapBrushing(engine::Vec2 p);
    Rub currentRub();
    void rubMove(const Rub& rub, engine::Vec2 p);
    void finishCombing();
    void finishPowder();
    void endRubTask(Tool tool, engine::Node* target);
    void releaseTool(const Rub& rub);
    void sendDumyBack(Tool tool, std::function<void()> then);

    // --- dressing, necklace and end (GamePlaySceneWakeUpDressing.cpp) ---
    void chooseWardrobe();
    void chooseJewelleryBox();
    void tapWardrobe(engine::Vec2 p);
    void putOnDefaultOutfit();
    void wearOutfit(const std::string& folder);
    void tapDressColour(int i, engine::Vec2 p);
    void tapDressConfirm(engine::Vec2 p);
    void tapLocketButton(int i, engine::Vec2 p);
    void openLocket();
    void tapNecklaceColour(int i, engine::Vec2 w);
    void tapNecklaceConfirm(engine::Vec2 p);
    static void showTick(engine::Node* tick);

    WakeUpProgress progress_;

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

    engine::Node* btns_ = nullptr;
    engine::RefPtr<engine::Timeline> btnsTimeline_;
    std::array<engine::Node*, kTools> toolButtons_{};
    std::array<engine::ParticleSystem*, kTools> toolSparkles_{};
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
    std::array<engine::Node*, kLocketButtons> locketButtons_{};
    std::array<engine::ParticleSystem*, kLocketButtons> locketSparkles_{};
};
