// The simulated ad host: message parsing (jansson), the reply schedule and the recorded links.
#include "proj.linux/SimulatedHost.hpp"

#include <jansson.h>

#include <algorithm>
#include <cmath>

#include "bridge/HostChannel.hpp"
#include "engine/base/Platform.hpp"
#include "engine/base/Trace.hpp"
#include "engine/scene/Director.hpp"

namespace host {
namespace {

// Plays the ad host's side of the bridge. A message enters through onMessage, which takes the
// method name out of the JSON and passes it to handle; that sets the banner and interstitial flags
// or queues a reply stamped with the director's time. Once install has hooked it to the frame end,
// tick sends the replies that have fallen due, updating the flags first. Since the sink, the link
// opener and the hook all hold a pointer to the object, uninstall must run before it goes away,
// which the destructor sees to.
std::string methodOf(const std::string& json, bool& ok) {
    json_error_t error;
    json_t* root = json_loads(json.c_str(), 0, &error);
    ok = root && json_is_object(root);
    std::string method;
    if (ok) {
        json_t* name = json_object_get(root, "calling_method_name");
        ok = json_is_string(name);
        // The text belongs to the JSON tree, so it is copied into the string before root is
        // released below.
        if (ok) method = json_string_value(name);
    }
    if (root) json_decref(root);
    return method;
}

}  // namespace

std::string hostEnvelope(const std::string& method, const std::string& paramsJson) {
    json_t* root = json_object();
    // The _new calls hand their value over to root, so the single json_decref at the end frees the
    // params as well.
    json_object_set_new(root, "calling_method_name", json_string(method.c_str()));
    if (!paramsJson.empty()) {
        json_error_t error;
        // JSON_DECODE_ANY also accepts a bare number or string as params; text that does not parse
        // leaves the params out of the envelope.
        if (json_t* params = json_loads(paramsJson.c_str(), JSON_DECODE_ANY, &error))
            json_object_set_new(root, "calling_method_params", params);
    }
    char* text = json_dumps(root, JSON_COMPACT | JSON_ENSURE_ASCII);
    std::string out = text ? text : "";
    std::free(text);
    json_decref(root);
    return out;
}

SimulatedHost::SimulatedHost(SimulatedHostConfig config) : config_(config) {}

SimulatedHost::~SimulatedHost() { uninstall(); }

void SimulatedHost::install() {
    // A second install would overwrite hookId_ and leave the first hook with no id to remove it
    // by.
    if (installed_) return;
    installed_ = true;
    setHostMessageSink([this](const std::string& json) { onMessage(json); });
    engine::setUrlOpener([this](const std::string& url) { onUrlOpen(url); });
    hookId_ = engine::Director::instance().addFrameEndHook([this] { tick(); });
}

void SimulatedHost::uninstall() {
    if (!installed_) return;
    installed_ = false;
    setHostMessageSink(nullptr);
    engine::setUrlOpener(nullptr);
    engine::Director::instance().removeFrameEndHook(hookId_);
}

void SimulatedHost::onMessage(const std::string& json) {
    bool ok = false;
    std::string method = methodOf(json, ok);
    if (!ok) {
        ++malformed_;
        engine::logf("simulated host: ignoring a message that is not a JSON envelope: %.200s", json.c_str());
        return;
    }
    messages_.push_back(method);
    handle(method);
}

void SimulatedHost::handle(const std::string& method) {
    if (method == "showAd") {
        bannerWanted_ = true;
    } else if (method == "hideAd") {
        // The loaded flag stays as it is, so a later showAd brings the banner back without another
        // load.
        bannerWanted_ = false;
    } else if (method == "loadAdMobBanner") {
        if (!config_.answerAds) return;
        // The height is worked out now, at the request, so a resize before the reply goes out does
        // not change the number sent.
        std::string params = "{\"bundleid\":\"" + std::to_string(bannerHeight()) + "\"}";
        schedule(framesToMicros(config_.bannerReplyFrames), "returnFromBanner",
                 hostEnvelope("returnFromBanner", params));
    } else if (method == "requestAdMobInterstitial") {
        if (!config_.answerAds) return;
        schedule(framesToMicros(config_.adLoadedReplyFrames), "returnFromAD", hostEnvelope("returnFromAD"));
    } else if (method == "loadAdMobInterstitial") {
        // A request while the card is up is dropped, so each showing gets one onCloseReturn.
        if (!config_.answerAds || interstitialShowing_) return;
        interstitialShowing_ = true;
        schedule(config_.interstitialShowTime, "onCloseReturn", hostEnvelope("onCloseReturn"));
    } else {
        engine::logf("simulated host: no answer to \"%s\"", method.c_str());
    }
}

void SimulatedHost::onUrlOpen(const std::string& url) {
    urls_.push_back(url);
    std::fprintf(stderr, "simulated host: would open %s\n", url.c_str());
}

std::size_t SimulatedHost::storeOpenCount() const {
    return static_cast<std::size_t>(
        std::count_if(urls_.begin(), urls_.end(), [](const std::string& u) { return u.rfind("market://", 0) == 0; }));
}

int SimulatedHost::bannerHeight() const {
    if (config_.bannerHeightPx > 0) return config_.bannerHeightPx;
    float viewHeight = engine::Director::instance().viewSize().height;
    // With a view 1280 pixels high this gives 50 * 1280 / 640 = 100; a tiny view still gets 1.
    return std::max(1, static_cast<int>(std::lround(50.0 * viewHeight / 640.0)));
}

void SimulatedHost::schedule(engine::Micros delay, const std::string& method, const std::string& json) {
    pending_.push_back({engine::Director::instance().time() + std::max<engine::Micros>(delay, 0), method, json});
}

engine::Micros SimulatedHost::framesToMicros(int frames) const {
    int fps = engine::Director::instance().framesPerSecond();
    // Multiplying before dividing keeps the precision: 3 frames at 30 a second are 3000000 / 30 =
    // 100000 microseconds. Negative counts become 0.
    return static_cast<engine::Micros>(std::max(frames, 0)) * engine::kMicrosPerSecond / fps;
}

void SimulatedHost::tick() {
    engine::Micros now = engine::Director::instance().time();
    // Sent in the order they fell due; a reply may schedule nothing, so one pass is enough.
    std::vector<Reply> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->due <= now + 1) {  // a microsecond of tolerance, as frame times are rounded down
            due.push_back(std::move(*it));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    // Replies due at the same moment keep the order in which they were queued.
    std::stable_sort(due.begin(), due.end(), [](const Reply& a, const Reply& b) { return a.due < b.due; });
    for (const Reply& r : due) {
        // The flags change before the message is sent, so whatever handles it already sees the new
        // state.
        if (r.method == "onCloseReturn") interstitialShowing_ = false;
        if (r.method == "returnFromBanner") bannerLoaded_ = true;
        receiveFromHost(r.json);
    }
}

}  // namespace host
