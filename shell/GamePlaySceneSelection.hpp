// GamePlaySceneSelection: the level map, ten huts of the girl's day over the water, with drifting
// clouds. A looping pointer marks the hut of the stored level "cLevel"; a tap on any hut starts
// its level (all are open) and stores its index. Home goes back to the title.
//
// Built on the level skeleton (row 0 of the departures table: no interstitial, no star trail —
// the move trail follows the finger —, home at (60, 140) to the title, next hidden, the sound
// button added only when the huts are ready). Timeline after the entry transition: at 2.0 s the
// huts come in with five clicks 0.33 s apart; 1.66 s later (3.66 s) the huts accept taps, the
// pointer and the water start and the sound button appears. Main thread only.
#pragma once

#include <array>

#include "services/LevelScene.hpp"

class GamePlaySceneSelection : public LevelScene {
public:
    static constexpr int kLayoutRow = kMapRow;
    static constexpr int kHuts = 10;
    static constexpr double kHutsInAfter = 2.0;
    static constexpr double kClickEvery = 0.33;
    static constexpr double kHutsReadyAfterIn = 1.66;

    static GamePlaySceneSelection* create() { return LevelScene::create<GamePlaySceneSelection>(); }
    static engine::Scene* createScene() { return LevelScene::createScene<GamePlaySceneSelection>(); }
    GamePlaySceneSelection() : LevelScene(kLayoutRow) {}

    bool hutsReady() const { return hutsReady_; }
    int selected() const { return selected_; }
    engine::Node* hut(int i) const { return huts_[static_cast<std::size_t>(i)]; }

protected:
    bool buildLevel() override;
    void startLevel() override;
    bool levelTouchBegan(const TouchPoint& at) override;

private:
    void onHutsReady();
    void startHut(int i);

    std::array<engine::Node*, kHuts> huts_{};  // "bg"/"hut_" + i, owned by sceneRoot
    int selected_ = 0;
    bool hutsReady_ = false;
    engine::Node* water_ = nullptr;
    engine::RefPtr<engine::Timeline> waterTimeline_;
    engine::Node* clouds_ = nullptr;
    engine::RefPtr<engine::Timeline> cloudsTimeline_;
};
