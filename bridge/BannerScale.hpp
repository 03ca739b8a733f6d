// How far a scene is squashed vertically to leave room for the host's banner at the top.
//
// scale = 1 − banner height / scene height, both in device pixels, where the scene height is the
// view's vertical scale factor times the design height. A report from the host is outside input:
// a banner height at or above the scene height, a negative one, or a scene of no height would squash
// the scene to nothing or flip it, so the scale is kept within [kMinBannerSceneScale, 1].
#pragma once

constexpr float kMinBannerSceneScale = 0.5f;

struct BannerSceneScale {
    int sceneHeightPixels = 0;
    float bannerHeightPixels = 0;
    float scale = 1.0f;
};

// Computes the scale for the current view and the stored banner height ("adData"), and writes the
// three log lines the ad code has always written.
BannerSceneScale computeBannerSceneScale(int bannerHeightPixels);
// The pure rule, for a given scene height.
float bannerSceneScale(int bannerHeightPixels, int sceneHeightPixels);
