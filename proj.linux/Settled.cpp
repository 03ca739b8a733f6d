// The settled rule, shared by the script runner and the screenshots.
#include "proj.linux/Settled.hpp"

#include "bridge/loadAd.hpp"
#include "engine/scene/Director.hpp"

namespace host {

// Tests the obstacles in a fixed order and returns the first one found, so a fade hides a standing
// ad overlay, and the overlay hides a running entrance. A missing scene returns before it is
// dereferenced and counts as settled. The text for messages comes from describe, which takes the
// value returned here.
Unsettled whatUnsettles() {
    engine::Director& d = engine::Director::instance();
    if (d.inTransition()) return Unsettled::Fading;
    engine::Scene* scene = d.runningScene();
    if (!scene) return Unsettled::None;
    if (scene->findDescendant(loadAd::kOverlayName)) return Unsettled::AdOverlay;
    for (const auto& layer : scene->children())
        if (d.actionManager().runsTimedAction(layer.get())) return Unsettled::Entering;
    return Unsettled::None;
}

const char* describe(Unsettled why) {
    switch (why) {
        case Unsettled::Fading:
            return "its fade still runs";
        case Unsettled::AdOverlay:
            return "the ad overlay is still up";
        case Unsettled::Entering:
            return "its entrance still runs";
        case Unsettled::None:
            break;
    }
    return "it has settled";
}

}  // namespace host
