// MainMenu: the title scene. The title picture with the girl, her friend and the boy animating,
// the water, a play button to the level map, a more-fun button to the store's list of the maker's
// apps, and a title that wobbles when tapped. Entered from the splash, the map's home button and the
// snapshot scene.
//
// Timeline of the intro, from the end of the fade-in: 1.0 s the welcome voice; 0.4 s later the
// three buttons come in; 1.66 s later the play button pulses and the title accepts taps. Play
// works from the start (it is not held back by the intro); a tapped title rests for 1.0 s.
// While the promotion popup is up ("isAdShowing") every touch is refused. Main thread only.
#pragma once

#include "bridge/loadAd.hpp"
#include "bridge/mainAd.hpp"
#include "engine/base/Ref.hpp"
#include "engine/input/EventDispatcher.hpp"
#include "engine/particles/ParticleSystem.hpp"
#include "engine/scene/Sprite.hpp"
#include "engine/timeline/Timeline.hpp"

namespace engine {
class Scene;
}

class MainMenu : public loadAd {
public:
    static constexpr const char* kStoreLink = "market://search?q=pub:Quorvel+Studio";
    static constexpr const char* kMapClass = "GamePlaySceneSelection";

    static engine::Scene* createScene();
    static MainMenu* create();

    bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;

    bool onTouchBegan(const engine::Touch& touch);
    void onTouchMoved(const engine::Touch& touch);
    void onTouchEnded(const engine::Touch& touch);
    void onTouchCancelled(const engine::Touch& touch);
    void onAcceleration(const engine::Acceleration& acceleration);

    bool isTitleReady() const { return titleReady_; }
    bool isMenuBusy() const { return menuBusy_; }
    engine::Timeline* playTimeline() const { return playTimeline_.get(); }
    engine::Timeline* moreFunTimeline() const { return moreFunTimeline_.get(); }
    engine::Timeline* titleTimeline() const { return titleTimeline_.get(); }

private:
    void loadPicture();
    void loadCharacter(engine::Node*& node, const char* name, const char* file, const char* animation);
    engine::Node* findInPicture(const char* name) const;
    void openMoreFun();
    void startPlay();
    void tapTitle();
    void goToMap();

    engine::RefPtr<engine::TouchListener> titleListener_;
    engine::RefPtr<mainAd> promoPopup_;  // the promotion popup, rebuilt at each entry
    engine::RefPtr<engine::Sprite> blackBand_;
    engine::RefPtr<engine::Node> titleRoot_;
    engine::RefPtr<engine::Timeline> titleRootTimeline_;
    // The named nodes below belong to titleRoot, which this scene holds.
    engine::Node* water_ = nullptr;
    engine::RefPtr<engine::Timeline> waterTimeline_;
    engine::Node* playButton_ = nullptr;
    engine::RefPtr<engine::Timeline> playTimeline_;
    engine::Node* moreFunButton_ = nullptr;
    engine::RefPtr<engine::Timeline> moreFunTimeline_;
    engine::Node* titleNode_ = nullptr;
    engine::RefPtr<engine::Timeline> titleTimeline_;
    engine::ParticleSystem* playSparkle_ = nullptr;
    engine::Node* girl0_ = nullptr;
    engine::Node* girl1_ = nullptr;
    engine::Node* boy_ = nullptr;
    bool menuBusy_ = false;
    bool titleReady_ = false;
};
