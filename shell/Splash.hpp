// Splash: the maker's splash. While it is built it clears the cross-promotion cache markers and
// starts the promotion metadata download; when its fade-in has finished it plays the splash
// animation and, a second later, the maker jingle with a burst from the podium. 5 s after it entered
// the stage it abandons whatever download is still pending and, one second later, changes to the
// title scene. Main thread only.
#pragma once

#include "bridge/loadAd.hpp"
#include "engine/base/Ref.hpp"
#include "engine/particles/ParticleSystem.hpp"
#include "engine/timeline/Timeline.hpp"

namespace engine {
class Scene;
}

class Splash : public loadAd {
public:
    static constexpr const char* kSceneFile = "splashLandQuorvel.csb";
    static constexpr const char* kJingle = "allPubSounds/quorvel-studio.mp3";
    static constexpr double kLeaveAfterSeconds = 5.0;
    static constexpr double kLeaveFadeDelaySeconds = 1.0;

    static engine::Scene* createScene();
    static Splash* create();

    bool init() override;
    void onEnterTransitionDidFinish() override;
    // Leaves for the title once; a second request does nothing.
    void loadNextScene();

    bool isNextSceneRequested() const { return nextSceneRequested_; }
    engine::Timeline* splashTimeline() const { return splashTimeline_.get(); }
    engine::ParticleSystem* podiumParticles() const { return podiumParticles_.get(); }

private:
    engine::RefPtr<engine::Node> splashNode_;
    engine::RefPtr<engine::Timeline> splashTimeline_;
    engine::RefPtr<engine::ParticleSystem> podiumParticles_;
    bool nextSceneRequested_ = false;
};
