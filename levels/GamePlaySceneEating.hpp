// GamePlaySceneEating: level 2, breakfast. The girl sits at the table; a strip of five tools slides
// in and the player picks them one after the other (toaster, stove, tea, sandwich, phone). Each
// tool brings its station onto the table, where the hint hand shows the spot to tap, and each tap
// plays the station's next step: 22 taps in all, with the sandwich and the phone taking turns at
// the end, then the end-of-level overlay with level number 2.
//
// Built on the level skeleton (services/LevelScene.hpp), which does everything the levels share;
// this class holds the level's nodes, its ready flags and its task chain. The chain is data: what
// each tap does at once and its timed cues, as (time from the tap, what happens) rows
// (GamePlaySceneEatingChain.cpp), run as one sequence of waits and call-backs on the scene. At most
// one ready flag is set at a time; a tap on that target clears it and the next one is set only by
// a cue. The build, the opening and the touch walk are in GamePlaySceneEating.cpp.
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
#include <vector>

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

    // One thing the chain does.
    enum class Do : std::uint8_t {
        Effect,       // play `name` once
        EffectLoop,   // play `name` looping
        Success,      // a praise sound "sounds/success_" + (0 … 2) + ".mp3", drawn anew each time
        StopEffects,  // stop every effect (also the looping ones)
        Burst,        // stepBurst, then changeBurst
        StepReady,    // step `index` of `station` becomes the target; the hand points at it
        ToolReady,    // tool `index` becomes the target: its button pulses, its sparkle restarts
        Play,         // the station's timeline plays `name` once
        PlayLoop,     // … looping
        Girl,         // the girl plays `name`, looping
        StripIn,      // the tool strip plays "inComing"
        StripOut,     // the tool strip plays "outGoing"
        Arrival,      // arrivalBurst fires
        StripBack,    // StripIn, then Arrival
        WalkOn,       // touches reach the task walk from now on
        LevelEnd,     // the end-of-level overlay
    };
    struct Op {
        Do what;
        const char* name = nullptr;
        int station = -1;
        int index = -1;
    };
    // The ops of one moment, `at` seconds after the chain started (the tap, or the entry).
    struct Cue {
        double at;
        std::vector<Op> ops;
    };
    // What one tap does: the ops at the tap, then its cues (ordered by time).
    struct TapScript {
        std::vector<Op> atTap;
        std::vector<Cue> cues;
    };

    // The chain's tables (GamePlaySceneEatingChain.cpp).
    static const TapScript& stationScript(Station station, int step);
    static const TapScript& toolScript(int tool);
    // The two chains of the opening, run together when the entry transition has finished.
    static const std::vector<Cue>& entrySounds();
    static const std::vector<Cue>& entryStrip();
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

    const Progress& progress() const { return progress_; }
    // The timelines the chain plays (the girl's played one, the strip's, each station's), so that
    // a test can follow what the scene shows.
    engine::Timeline* girlTimeline() const { return girlTimelineB_.get(); }
    engine::Timeline* stripTimeline() const { return stripTimeline_.get(); }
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
    void findStrip();
    void findStations();
    void startBackground();
    void findToolButtons();
    void taskWalk(const TouchPoint& at);
    bool hitsTool(int tool, engine::Vec2 design) const;
    bool hitsStation(Station station, engine::Vec2 layer) const;
    bool hitsPhone(engine::Vec2 layer) const;

    // --- the chain (GamePlaySceneEatingChain.cpp) ---
    void pickTool(int tool);
    void tapStation(Station station, int step);
    void run(const std::vector<Op>& ops);
    void runCues(const std::vector<Cue>& cues);
    void perform(const Op& op);
    void makeToolReady(int tool);
    void makeStepReady(Station station, int step);

    Progress progress_;

    // The nodes belong to the scene root; the level only refers to them.
    engine::Node* mainGirl_ = nullptr;
    engine::RefPtr<engine::Timeline> girlTimelineA_;
    engine::RefPtr<engine::Timeline> girlTimelineB_;  // the one played
    engine::Node* strip_ = nullptr;                   // "btns"
    engine::RefPtr<engine::Timeline> stripTimeline_;
    engine::Node* grid_ = nullptr;
    std::array<engine::Node*, kStations> toolButtons_{};
    std::array<engine::ParticleSystem*, kStations> toolSparkles_{};
    std::array<engine::Node*, kStations> stations_{};
    std::array<engine::RefPtr<engine::Timeline>, kStations> stationTimelines_;
};
