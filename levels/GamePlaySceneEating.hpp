// GamePlaySceneEating: level 2, breakfast. The girl sits at the table; a strip of five tools slides
// in and the player picks them one after the other (toaster, stove, tea, sandwich, phone). Each
// tool brings its station onto the table, where the hint hand shows the spot to tap, and each tap
// plays the station's next step: 22 taps in all, with the sandwich and the phone taking turns at
// the end, then the end-of-level overlay with level number 2.
//
// Built on the level skeleton (services/LevelScene.hpp), which does everything the levels share;
// this class holds the level's nodes, its ready flags and its task chain. The tool strip is a
// ToolStrip; the chain is one table of rows per tap, "at t after the tap" (Timing::FromStart), in
// GamePlaySceneEatingChain.cpp. At most one ready flag is set at a time; a tap on that target
// clears it and the next one is set only by a row of its chain. The build, the opening and the
// touch walk are in GamePlaySceneEating.cpp.
//
// Hit rule of this level: a station is hit when its box (in the scene root's space, which is the
// layer's) holds the touch's layer point; a tool button when its box holds the touch's design point
// taken into the space of "grid". Every target becomes ready in the trace as a log line
// "target ready: <target>" and is tapped as "target tapped: <target>" (targets "tool 0" … "tool 4",
// "toaster 0" … "phone 2"). Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/base/Ref.hpp"
#include "engine/particles/ParticleSystem.hpp"
#include "engine/timeline/Timeline.hpp"
#include "services/LevelScene.hpp"

class GamePlaySceneEating : public LevelScene {
public:
    static constexpr int kLayoutRow = 2;
    static constexpr int kStations = 5;
    static constexpr int kMostSteps = 4;
    // Station i comes with tool i.
    enum Station : std::uint8_t { Toaster = 0, Stove = 1, Tea = 2, Sandwich = 3, Phone = 4 };
    static constexpr std::array<int, kStations> kSteps{4, 3, 4, 3, 3};

    // The hint hand's animation when that step becomes ready.
    static const char* hintFor(Station station, int step);
    static const char* stationName(Station station);
    static const char* stationNode(Station station);
    static const char* stationFile(Station station);

    struct Progress {
        bool taskWalkOn = false;
        std::array<bool, kStations> toolReady{};
        std::array<std::array<bool, kMostSteps>, kStations> stepReady{};
    };

    static GamePlaySceneEating* create() { return LevelScene::create<GamePlaySceneEating>(); }
    static engine::Scene* createScene() { return LevelScene::createScene<GamePlaySceneEating>(); }

    GamePlaySceneEating() : LevelScene(kLayoutRow) {}

    // A snapshot (the tool buttons keep their flags in the strip).
    Progress progress() const;
    // The timelines the chain plays (the girl's played one, the strip's, each station's), so that
    // a test can follow what the scene shows.
    engine::Timeline* girlTimeline() const { return girlTimelineB_.get(); }
    engine::Timeline* stripTimeline() const { return tools_.timeline(); }
    engine::Timeline* stationTimeline(Station station) const { return stationTimelines_[station].get(); }
    // The current target as the trace names it ("tool 0", "toaster 1" …), "" when there is none.
    std::string currentTarget() const;

protected:
    bool buildLevel() override;
    void startLevel() override;
    bool levelTouchBegan(const TouchPoint& at) override;

private:
    // --- build and touches (GamePlaySceneEating.cpp) ---
    void findGirl();
    void findStations();
    void startBackground();
    void taskWalk(const TouchPoint& at);
    bool hitsStation(Station station, engine::Vec2 layer) const;
    bool hitsPhone(engine::Vec2 layer) const;

    // --- the chain (GamePlaySceneEatingChain.cpp) ---
    void pickTool(int tool);
    void tapStation(Station station, int step);
    Chain stationChain(Station station, int step);
    Chain toasterChain(int step);
    Chain stoveChain(int step);
    Chain teaChain(int step);
    Chain sandwichChain(int step);
    Chain phoneChain(int step);
    void makeStepReady(Station station, int step);
    // The level's own verbs of the chain.
    ChainStep stepReady(Station station, int step);
    ChainStep toolReady(int tool);
    ChainStep girl(const char* animation);  // the girl plays it, looping
    ChainStep stationPlays(Station station, const char* animation);
    ChainStep stationLoops(Station station, const char* animation);
    ChainStep stripIn();
    ChainStep stripOut();
    ChainStep stripBack();  // stripIn, then arrivalBurst
    ChainStep walkOn();
    ChainStep levelEnd();

    bool taskWalkOn_ = false;
    std::array<std::array<bool, kMostSteps>, kStations> stepReady_{};
    ToolStrip tools_;

    // The nodes belong to the scene root; the level only refers to them.
    engine::Node* mainGirl_ = nullptr;
    engine::RefPtr<engine::Timeline> girlTimelineA_;
    engine::RefPtr<engine::Timeline> girlTimelineB_;  // the one played
    std::array<engine::Node*, kStations> stations_{};
    std::array<engine::RefPtr<engine::Timeline>, kStations> stationTimelines_;
};
