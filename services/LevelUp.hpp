// LevelUp: the end-of-level overlay a level adds over itself (z 20) when the player has finished
// it: the "sceneEnd.csb" panel with twelve stars and four falling hearts, the congratulation, and
// the home, replay and next buttons; it also keeps the progress value "cLevel" as far as the end
// of a level goes (see runSceneNumber). The panel's fourth button, capture, is the party level's
// business (getCaptureBtn).
//
// Derives from Animations and Music (not loadAd): it is a layer of the level scene, not a scene.
// Touches are tested in world space against the panel's buttons; the overlay keeps its own
// transform the inverse of the level layer's, so it is never squashed with the level by a banner
// and its buttons are hit where they show. Main thread only.
#pragma once

#include <array>

#include "engine/base/Ref.hpp"
#include "engine/input/EventDispatcher.hpp"
#include "engine/input/Menu.hpp"
#include "engine/timeline/Timeline.hpp"
#include "services/Animations.hpp"
#include "services/Music.hpp"

class LevelUp : public Animations, public Music {
public:
    static constexpr const char* kPanelFile = "sceneEnd.csb";
    static constexpr int kStars = 12;
    static constexpr int kHearts = 4;
    static constexpr int kLastLevel = 10;
    // The level that ends with music of its own (the pool's gramophone): every way out of its
    // overlay starts "bg.mp3" again.
    static constexpr int kOwnMusicLevel = 5;
    // The intro has played and the buttons react this long after showLevelEnd / showGameEnd.
    static constexpr double kIntroSeconds = 2.3;

    static LevelUp* createLevelUp(engine::Menu* menu, engine::Node* layer, int level);
    static LevelUp* create(engine::Menu* menu, engine::Node* layer, int level);

    using Animations::init;
    // The menu is not used.
    virtual bool init(engine::Menu* menu, engine::Node* layer, int level);
    void onEnter() override;
    void onEnterTransitionDidFinish() override {}
    bool onTouchBegan(const engine::Touch& touch);

    // The celebration of a level (levels 1 … 7) and of the whole day (level 10).
    void showLevelEnd();
    void showGameEnd();
    // Writes "cLevel" and starts level m. There is no level after 10: asked for one (or for 0),
    // the day is over, so "cLevel" becomes 0 and the level map comes.
    void runSceneNumber(unsigned level);
    engine::Node* getCaptureBtn() const { return captureButton_; }

    int levelNumber() const { return levelNumber_; }
    bool isActive() const { return overlayActive_; }
    engine::Node* levelLayer() const { return levelLayer_.get(); }
    engine::Node* panel() const { return panel_.get(); }
    engine::Timeline* panelTimeline() const { return panelTimeline_.get(); }
    engine::Node* homeButton() const { return homeButton_; }
    engine::Node* replayButton() const { return replayButton_; }
    engine::Node* nextButton() const { return nextButton_; }

    // Keeps the overlay unsquashed: its transform undoes the level layer's.
    void update(engine::Micros dt) override;

private:
    void celebrate(const char* panelAnimation);
    engine::Node* findInPanel(const std::string& name) const;
    void goHome();

    engine::WeakRef<engine::Node> levelLayer_;
    int levelNumber_ = 0;
    engine::RefPtr<engine::TouchListener> overlayListener_;
    bool overlayActive_ = false;
    engine::RefPtr<engine::Node> panel_;
    engine::RefPtr<engine::Timeline> panelTimeline_;
    // The nodes below belong to the panel.
    std::array<engine::Node*, kStars> stars_{};
    std::array<engine::RefPtr<engine::Timeline>, kStars> starTimelines_;
    std::array<engine::Node*, kHearts> hearts_{};
    std::array<engine::RefPtr<engine::Timeline>, kHearts> heartTimelines_;
    engine::Node* replayButton_ = nullptr;
    engine::Node* homeButton_ = nullptr;
    engine::Node* nextButton_ = nullptr;
    engine::Node* captureButton_ = nullptr;
};
