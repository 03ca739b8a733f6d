// GamePlaySceneMeeting: level 3, meeting friends at a restaurant. A strip of three girl buttons
// slides in; each tap brings one girl to the table. Then the restaurant visit: the menu (pizza, then
// juices), the girls thinking of their order, girl 0 writing it on the note pad in three taps, the
// order called at the table, and nine table steps (two pizzas and the plates served, the glasses
// brought, each girl eating and then drinking in the order girl 0, girl 2, girl 1): 19 taps in all,
// then the end-of-level overlay with level number 3.
//
// Built on the level skeleton (services/LevelScene.hpp). The level holds its nodes, its ready flags
// and its task chain; each tap's chain is a table of rows (seconds from the tap, what happens) in
// GamePlaySceneMeetingChain.cpp, run by the skeleton's chain runner on the scene, so home and next
// cut it short. At most one ready flag is set at a time: a tap clears its own flag and only a timed
// row sets the next one. The build, the opening and the touch routing are in
// GamePlaySceneMeeting.cpp.
//
// Hit rule: every target's box, in its parent's space, is tested against the touch's layer point as
// it is. That is right only because each parent sits at the origin at scale 1: the scene root, "btns"
// (the girl buttons) and "menuLayer" ("menu", "menuBg"); "note" and "table" are children of the root.
// The order call and the nine table steps test "table" the same way, so under a banner squash the
// table answers where it is drawn.
//
// Targets, as the trace logs them ("target ready: …" / "target tapped: …"): "girl 0" … "girl 2",
// "menu", "pizza", "juices", "note 0" … "note 2", "order call", "table 0" … "table 8". Main thread only.
#pragma once

#include <array>
#include <string>

#include "engine/base/Ref.hpp"
#include "engine/particles/ParticleSystem.hpp"
#include "engine/timeline/Timeline.hpp"
#include "services/LevelScene.hpp"

class GamePlaySceneMeeting : public LevelScene {
public:
    static constexpr int kLayoutRow = 3;
    static constexpr int kGirls = 3;
    static constexpr int kNoteSteps = 3;
    static constexpr int kTableSteps = 9;

    // The ready flags; the girl buttons' own are the strip's (girlButtons().isReady(g)).
    struct Progress {
        bool taskWalkOn = false;
        bool menuReady = false;
        bool pizzaReady = false;
        bool juiceReady = false;
        std::array<bool, kNoteSteps> noteReady{};
        bool orderCallReady = false;
        std::array<bool, kTableSteps> tableReady{};
    };

    static GamePlaySceneMeeting* create() { return LevelScene::create<GamePlaySceneMeeting>(); }
    static engine::Scene* createScene() { return LevelScene::createScene<GamePlaySceneMeeting>(); }

    GamePlaySceneMeeting() : LevelScene(kLayoutRow) {}

    const Progress& progress() const { return progress_; }
    // The current target as the trace names it, "" when there is none.
    std::string currentTarget() const;
    // What the chain plays on, so that a test can follow what the scene shows.
    engine::Timeline* girlTimeline(int g, bool first) const {
        return (first ? girlTimelineA_ : girlTimelineB_)[static_cast<std::size_t>(g)].get();
    }
    const ToolStrip& girlButtons() const { return girls_; }
    engine::Timeline* stripTimeline() const { return girls_.timeline(); }
    engine::Timeline* menuTimeline() const { return menuTimeline_.get(); }
    engine::Timeline* noteTimeline() const { return noteTimeline_.get(); }
    engine::Timeline* tableTimeline() const { return tableTimeline_.get(); }
    engine::Node* girl(int g) const { return girlNodes_[static_cast<std::size_t>(g)]; }

protected:
    bool buildLevel() override;
    void startLevel() override;
    bool levelTouchBegan(const TouchPoint& at) override;

private:
    // --- build and touches (GamePlaySceneMeeting.cpp) ---
    void findMenuLayer();
    void findGirls();
    void stopUnusedGrid();
    void taskWalk(const TouchPoint& at);
    void menuTests(const TouchPoint& at);

    // --- the chain (GamePlaySceneMeetingChain.cpp) ---
    void tapGirlButton(int g);
    void openMenu();
    void tapPizza();
    void tapJuices();
    void tapNote(int j);
    void callOrder();
    void tapTable(int j);
    Chain tableRows(int j);
    void endLevel();
    // The level's own verbs for the rows.
    ChainStep girlButtonReady(int g);
    ChainStep menuReady();
    ChainStep pizzaReady();
    ChainStep juiceReady();
    ChainStep noteReady(int j);
    ChainStep orderCallReady();
    ChainStep tableReady(int j);
    ChainStep girlPlays(int g, const char* animation);  // her second timeline, looping
    ChainStep girlThinks(int g);                        // her first timeline, "getIdea" once
    ChainStep walkOn();
    ChainStep levelEnd();

    Progress progress_;

    // The nodes belong to the scene root; the level only refers to them.
    ToolStrip girls_;  // "btns"/"btn_" + g with their "part"
    std::array<engine::Node*, kGirls> girlNodes_{};
    std::array<engine::ParticleSystem*, kGirls> girlSparkles_{};  // "showPart_" + g
    std::array<engine::RefPtr<engine::Timeline>, kGirls> girlTimelineA_;
    std::array<engine::RefPtr<engine::Timeline>, kGirls> girlTimelineB_;
    engine::Node* menu_ = nullptr;
    engine::Node* menuBg_ = nullptr;
    engine::RefPtr<engine::Timeline> menuTimeline_;
    engine::Node* note_ = nullptr;
    engine::RefPtr<engine::Timeline> noteTimeline_;
    engine::Node* table_ = nullptr;
    engine::RefPtr<engine::Timeline> tableTimeline_;
};
