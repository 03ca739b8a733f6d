// The simulated Java host: it receives the game's bridge messages and answers them as an ad host
// would, and it records the store and web pages the game asks to open instead of opening them.
//
// Answers (all in virtual time, sent through receiveFromHost, so they are traced as `host_in` and
// handled on the main thread at the start of the frame after they are sent):
//   "loadAdMobBanner"          → after bannerReplyFrames: "returnFromBanner" with the banner
//                                height in pixels as the string parameter "bundleid"; the banner
//                                is then loaded and shows whenever "showAd" asked for it.
//   "requestAdMobInterstitial" → after adLoadedReplyFrames: "returnFromAD" (the ad is loaded).
//   "loadAdMobInterstitial"    → the interstitial shows at once and closes after
//                                interstitialShowTime: "onCloseReturn".
//   "showAd" / "hideAd"        → the banner strip is shown / hidden (no answer).
// Anything else is logged and ignored; malformed text is logged and ignored.
// The window host draws the banner strip and the interstitial card from bannerVisible() and
// interstitialShowing(). Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Time.hpp"

namespace host {

struct SimulatedHostConfig {
    bool answerAds = true;  // false: a host with no ad network, that never replies
    int bannerReplyFrames = 3;
    int bannerHeightPx = 0;  // 0: 50 pixels per 640 of view height
    int adLoadedReplyFrames = 3;
    engine::Micros interstitialShowTime = 2 * engine::kMicrosPerSecond;
};

class SimulatedHost {
public:
    explicit SimulatedHost(SimulatedHostConfig config = {});
    ~SimulatedHost();
    SimulatedHost(const SimulatedHost&) = delete;
    SimulatedHost& operator=(const SimulatedHost&) = delete;

    // Becomes the bridge's message sink and the link opener, and ticks at every frame end.
    void install();
    void uninstall();

    // The sink: one message from the game, as JSON text.
    void onMessage(const std::string& json);
    void onUrlOpen(const std::string& url);
    // Sends the answers that are due by the display driver's time (the frame-end hook calls it).
    void tick();

    bool bannerLoaded() const { return bannerLoaded_; }
    bool bannerVisible() const { return bannerLoaded_ && bannerWanted_; }
    int bannerHeight() const;
    bool interstitialShowing() const { return interstitialShowing_; }
    // Every message name received, in order, and every link opened.
    const std::vector<std::string>& messages() const { return messages_; }
    const std::vector<std::string>& openedUrls() const { return urls_; }
    std::size_t storeOpenCount() const;
    std::size_t malformedCount() const { return malformed_; }
    std::size_t pendingReplyCount() const { return pending_.size(); }

private:
    struct Reply {
        engine::Micros due;
        std::string method;
        std::string json;
    };
    void handle(const std::string& method);
    void schedule(engine::Micros delay, const std::string& method, const std::string& json);
    engine::Micros framesToMicros(int frames) const;

    SimulatedHostConfig config_;
    bool installed_ = false;
    int hookId_ = 0;
    bool bannerLoaded_ = false;
    bool bannerWanted_ = false;
    bool interstitialShowing_ = false;
    std::vector<Reply> pending_;
    std::vector<std::string> messages_;
    std::vector<std::string> urls_;
    std::size_t malformed_ = 0;
};

// The envelope of a host message: {"calling_method_name": method, "calling_method_params": params}
// with params as JSON text (omitted when empty).
std::string hostEnvelope(const std::string& method, const std::string& paramsJson = {});

}  // namespace host
