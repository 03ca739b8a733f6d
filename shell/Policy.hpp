// Policy: the first scene of every launch. It shows nothing; while it is built it resets the
// persisted launch settings (sound on, touch gate open, no banner, the default interstitial
// timing), and 0.4 s after it has entered it hands over to the maker splash. Main thread only.
#pragma once

#include "bridge/loadAd.hpp"

namespace engine {
class Scene;
}

class Policy : public loadAd {
public:
    static constexpr double kHandOverSeconds = 0.4;

    static engine::Scene* createScene();
    static Policy* create();

    bool init() override;
    void onEnterTransitionDidFinish() override;
};
