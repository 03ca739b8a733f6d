// FreePlayLevel: what the two free-play levels (make-up, dress-up) share on the level skeleton. No
// task chain and no end-of-level overlay: category buttons open the item grid (services/ItemGrid),
// a tapped small picture flies onto its part of the girl, who reacts, and the capture button comes
// out with the first item. The player leaves by the next or the home button.
//
// What it does for both: the background (outdoor view "BGB" with its water and birds), the girl's
// two timelines (her reactions "action_" + n once, "breathing" looping from the entry), the hearts,
// the sparkle "particles/dressSparkleR.plist" where an item lands, the grid's opening and its
// touches, the arrival (the girl's reaction, the capture button, the hearts at random) and the photo
// that keeps the player in the level: after a successful capture the buttons come back, the banner
// squash is applied again, the frame plays "snap" with the new photo, and 3.5 s later the touch
// gate opens; a failed capture is the skeleton's (the scene comes back as it was).
//
// A level states its setup (setup()) and, where it departs, overrides the hooks below. Main thread
// only.
#pragma once

#include <string>
#include <vector>

#include "engine/particles/ParticleSystem.hpp"
#include "services/ItemFlight.hpp"
#include "services/ItemGrid.hpp"
#include "services/LevelScene.hpp"

class FreePlayLevel : public LevelScene {
public:
    static constexpr const char* kSparkleFile = "particles/dressSparkleR.plist";
    static constexpr double kCaptureGrowSeconds = 0.3;

    struct Setup {
        ItemGrid::Def grid;
        std::string panel = "btn";                // the panel node …
        std::string panelFile = "makeUpBtn.csb";  // … and the file of its timeline
        std::string girlFile = "girl_0_makeUp.csb";
        std::vector<std::string> targets;  // per category: the target sprite's path below the scene root
        int actionOffset = 0;              // the girl plays "action_" + (category + actionOffset)
        std::vector<long> heartsOn;        // the hearts play when a random number 0 … 4 is one of these
    };

    const ItemGrid& itemGrid() const { return grid_; }
    ItemGrid& itemGrid() { return grid_; }
    engine::Timeline* panelTimeline() const { return panelTimeline_.get(); }
    engine::Timeline* girlTimeline() const { return girlActions_.get(); }
    engine::Timeline* girlIdleTimeline() const { return girlIdle_.get(); }
    engine::Timeline* heartsTimeline() const { return heartsTimeline_.get(); }
    engine::ParticleSystem* sparkle() const { return sparkle_; }
    engine::Sprite* target(int category) const;

    // Capture is tested before next: in the make-up room the two buttons' boxes meet.
    bool onTouchBegan(const engine::Touch& touch) override;

protected:
    explicit FreePlayLevel(int layoutRow) : LevelScene(layoutRow) {}

    // --- what a level states ---
    virtual Setup setup() const = 0;
    // How an item of that category flies (the gate stays open, the sparkle waits at the landing).
    virtual ItemFlightStyle flightStyle(int category) const;
    // The level's own part of an arrival, after the capture button is shown and before the hearts.
    virtual void arrivalExtras(int category, int item, engine::Sprite* target) {
        (void)category, (void)item, (void)target;
    }
    // A category opened (after its sound, before the tap counts towards the next button's shake).
    virtual void categoryOpened(int category) { (void)category; }
    // The level's own nodes, after the shared ones.
    virtual bool buildOwn() { return true; }

    // --- the skeleton's hooks ---
    bool buildLevel() final;
    void startLevel() override;
    bool levelTouchBegan(const TouchPoint& at) override;
    void itemArrived(int value, const std::string& picture, engine::Sprite* to, int extra) override;
    void photoStarting() override;
    void photoTaken(const std::string& path) override;

    engine::Node* hearts() const { return hearts_; }

private:
    void startBackground();
    void flyChosen(int category, int item, engine::Sprite* small);

    ItemGrid grid_;
    int actionOffset_ = 0;
    std::vector<long> heartsOn_;
    std::vector<engine::Sprite*> targets_;  // the nodes belong to the scene root
    engine::RefPtr<engine::Timeline> panelTimeline_;
    engine::RefPtr<engine::Timeline> girlActions_;
    engine::RefPtr<engine::Timeline> girlIdle_;
    engine::Node* hearts_ = nullptr;
    engine::RefPtr<engine::Timeline> heartsTimeline_;
    engine::ParticleSystem* sparkle_ = nullptr;  // held by the skeleton (addParticles)
};
