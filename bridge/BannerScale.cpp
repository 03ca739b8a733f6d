// Banner squashing scale.
#include "bridge/BannerScale.hpp"

#include <algorithm>

#include "engine/base/Trace.hpp"
#include "engine/scene/Director.hpp"

float bannerSceneScale(int bannerHeightPixels, int sceneHeightPixels) {
    // A scene height of zero must be caught before the division below; without a banner the scene
    // keeps its full size.
    if (sceneHeightPixels <= 0 || bannerHeightPixels <= 0) return 1.0f;
    // With a scene of 640 pixels, a banner of 96 gives 0.85, while one of 480 gives 0.25, which
    // the clamp raises to 0.5.
    float scale = 1.0f - static_cast<float>(bannerHeightPixels) / static_cast<float>(sceneHeightPixels);
    return std::clamp(scale, kMinBannerSceneScale, 1.0f);
}

BannerSceneScale computeBannerSceneScale(int bannerHeightPixels) {
    engine::Director& director = engine::Director::instance();
    float viewScaleY = director.viewSize().height / director.designSize().height;
    BannerSceneScale result;
    // The cast cuts off any fraction, so the rule and the log work with whole pixels.
    result.sceneHeightPixels = static_cast<int>(viewScaleY * director.designSize().height);
    result.bannerHeightPixels = static_cast<float>(bannerHeightPixels);
    engine::logf("ad size form java %f", static_cast<double>(result.bannerHeightPixels));
    engine::logf("device scene height %d", result.sceneHeightPixels);
    result.scale = bannerSceneScale(bannerHeightPixels, result.sceneHeightPixels);
    engine::logf("scale of scene %f", static_cast<double>(result.scale));
    return result;
}
