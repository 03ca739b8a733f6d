// The simulated Java host answers the ad requests as an ad host would, in virtual time and through
// the host channel (so the answers are traced as `host_in`), and records the links it is asked to open.
#include <gtest/gtest.h>

#include <jansson.h>

#include "bridge/HostChannel.hpp"
#include "engine/base/Platform.hpp"
#include "engine/base/Trace.hpp"
#include "engine/scene/Director.hpp"
#include "proj.linux/SimulatedHost.hpp"

namespace {

using engine::Director;
using host::hostEnvelope;
using host::SimulatedHost;

// One decoded host_in trace event. bundleid stays empty when the parameters hold no string of that
// name.
struct HostIn {
    std::uint64_t frame;
    std::string method;
    std::string bundleid;
};

class SimulatedHostTest : public ::testing::Test {
protected:
    // Director and Trace are singletons shared by the tests of a process. Resetting the first
    // gives each test a fresh frame count, and clearing the second keeps answers traced by an
    // earlier test out of received().
    void SetUp() override {
        Director::instance().reset();
        Director::instance().setViewSize({960, 640});
        engine::Trace::instance().clear();
        engine::Trace::instance().setRecording(true);
    }
    void TearDown() override {
        Director::instance().reset();
        engine::Trace::instance().setRecording(false);
        engine::Trace::instance().clear();
    }

    static void frames(int n) {
        for (int i = 0; i < n; ++i) Director::instance().step();
    }

    // Reads the answers back from the trace in the order they were traced, so a test checks what
    // went through the channel and not the host's own state. Text that is not JSON fails the test
    // and is skipped, and the events after it are still read.
    static std::vector<HostIn> received() {
        std::vector<HostIn> out;
        for (const auto& ev : engine::Trace::instance().events()) {
            if (ev.ev != "host_in") continue;
            json_error_t error;
            json_t* root = json_loads(ev["json"].asString().c_str(), 0, &error);
            EXPECT_NE(root, nullptr) << "the host sent text that is not JSON: " << ev["json"].asString();
            if (!root) continue;
            HostIn in{ev.frame, json_string_value(json_object_get(root, "calling_method_name")), ""};
            json_t* params = json_object_get(root, "calling_method_params");
            if (json_t* b = json_object_get(params, "bundleid"); json_is_string(b)) in.bundleid = json_string_value(b);
            // The values taken from root are borrowed references, so root alone is released, and
            // only once their text has been copied into in.
            json_decref(root);
            out.push_back(in);
        }
        return out;
    }
};

TEST_F(SimulatedHostTest, BannerRequestIsAnsweredWithItsHeightAFewFramesLater) {
    SimulatedHost simulated;
    simulated.install();
    frames(1);
    sendToHost(hostEnvelope("loadAdMobBanner", R"({"bundleid":"loadADMob"})"));
    // The request returns before its answer. It was sent after frame 1, and five more steps reach
    // frame 6, the latest frame the answer may arrive on.
    EXPECT_FALSE(simulated.bannerLoaded());
    frames(5);
    std::vector<HostIn> in = received();
    ASSERT_EQ(in.size(), 1u) << "expected one answer";
    EXPECT_EQ(in[0].method, "returnFromBanner");
    EXPECT_EQ(in[0].bundleid, "50") << "expected 50 pixels on a 640-pixel view";
    EXPECT_GE(in[0].frame, 3u);
    EXPECT_LE(in[0].frame, 6u);
    EXPECT_TRUE(simulated.bannerLoaded());
    EXPECT_FALSE(simulated.bannerVisible()) << "the banner shows only once asked to";
    sendToHost(hostEnvelope("showAd"));
    EXPECT_TRUE(simulated.bannerVisible());
    sendToHost(hostEnvelope("hideAd"));
    EXPECT_FALSE(simulated.bannerVisible());
}

TEST_F(SimulatedHostTest, BannerHeightFollowsTheViewHeight) {
    // The height scales with the view's: 640 pixels give 50 and 1280 give 100. A configured
    // bannerHeightPx wins over this, so 90 is kept on a view where the rule would give 50.
    Director::instance().setViewSize({1920, 1280});
    SimulatedHost simulated;
    EXPECT_EQ(simulated.bannerHeight(), 100);
    Director::instance().setViewSize({960, 640});
    SimulatedHost fixed(host::SimulatedHostConfig{.bannerHeightPx = 90});
    EXPECT_EQ(fixed.bannerHeight(), 90);
}

TEST_F(SimulatedHostTest, InterstitialShowsAndReportsItsCloseAfterTheShowTime) {
    SimulatedHost simulated;
    simulated.install();
    sendToHost(hostEnvelope("requestAdMobInterstitial", R"({"bundleid":"loadADMob"})"));
    sendToHost(hostEnvelope("loadAdMobInterstitial", R"({"bundleid":"loadADMob"})"));
    EXPECT_TRUE(simulated.interstitialShowing());
    // At 30 frames a second the 2 s are 60 frames, so after 59 the ad is still up. Two more steps
    // are needed: frame 60 sends the close and frame 61 handles it.
    frames(59);
    EXPECT_TRUE(simulated.interstitialShowing()) << "expected the ad up for 2 s";
    frames(2);
    EXPECT_FALSE(simulated.interstitialShowing());
    std::vector<HostIn> in = received();
    ASSERT_EQ(in.size(), 2u);
    EXPECT_EQ(in[0].method, "returnFromAD");
    EXPECT_EQ(in[1].method, "onCloseReturn");
    EXPECT_EQ(in[1].frame, 61u) << "sent at the end of frame 60 (2 s), handled at the start of the next";
}

TEST_F(SimulatedHostTest, AHostWithoutAdsNeverAnswers) {
    SimulatedHost simulated(host::SimulatedHostConfig{.answerAds = false});
    simulated.install();
    sendToHost(hostEnvelope("loadAdMobBanner", R"({"bundleid":"loadADMob"})"));
    sendToHost(hostEnvelope("loadAdMobInterstitial", R"({"bundleid":"loadADMob"})"));
    frames(120);
    EXPECT_TRUE(received().empty());
    EXPECT_FALSE(simulated.interstitialShowing());
    EXPECT_EQ(simulated.messages().size(), 2u) << "the messages are still recorded";
}

TEST_F(SimulatedHostTest, MalformedAndUnknownMessagesAreLoggedAndIgnored) {
    SimulatedHost simulated;
    simulated.install();
    // The five malformed shapes are empty text, text that is not JSON, JSON that is not an object,
    // a method name that is not a string, and no method name. somethingElse is well formed though
    // unknown, so it is recorded in messages() and does not raise malformedCount().
    const char* texts[] = {"", "not json", "[1,2]", R"({"calling_method_name": 5})", R"({"no_name": "x"})"};
    for (const char* t : texts) sendToHost(t);
    sendToHost(hostEnvelope("somethingElse"));
    frames(10);
    EXPECT_EQ(simulated.malformedCount(), 5u);
    EXPECT_EQ(simulated.messages(), std::vector<std::string>{"somethingElse"});
    EXPECT_TRUE(received().empty());
    // With nothing pending, the empty trace means no answer was made, rather than one still
    // waiting after ten frames.
    EXPECT_EQ(simulated.pendingReplyCount(), 0u);
}

TEST_F(SimulatedHostTest, RecordsStoreAndWebLinksInsteadOfOpeningThem) {
    SimulatedHost simulated;
    simulated.install();
    engine::openUrl("market://details?id=com.quorvelstudio.Tessaly");
    engine::openUrl("market://search?q=pub:Quorvel+Studio");
    engine::openUrl("https://quorvelstudio.com/privacy-policy");
    EXPECT_EQ(simulated.openedUrls().size(), 3u);
    // The two market links count as store visits; the web link is recorded in openedUrls() alone.
    EXPECT_EQ(simulated.storeOpenCount(), 2u);
    simulated.uninstall();
    engine::openUrl("market://details?id=x");
    EXPECT_EQ(simulated.openedUrls().size(), 3u) << "an uninstalled host hears nothing";
}

}  // namespace
