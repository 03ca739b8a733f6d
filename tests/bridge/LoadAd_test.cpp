// The interstitial overlay and its timing schemes, the host's close report, and the banner squash.
#include "engine/input/Menu.hpp"
#include "tests/support/GameFixture.hpp"

namespace gametest {
namespace {

// Drives the overlay through its whole life on a probe scene and reads the results from the
// recorded host messages, the settings and the menu's state. Nothing steps until a test asks for
// it, so the frame numbers count from the moment the overlay went up.
class LoadAdTest : public GameTest {
protected:
    // A probe scene on stage with a menu, covered by the overlay on frame 0.
    ProbeScene* coverWithOverlay() {
        engine::Scene* scene = engine::Scene::create("ProbeScene");
        probe = ProbeScene::create();
        scene->addChild(probe);
        menu = engine::Menu::create();
        probe->addChild(menu);
        engine::Director::instance().runWithScene(scene);
        // The menu is passed in so that the overlay can disable it now and enable it again at its
        // end; the tests read that as the sign of a complete clean-up.
        probe->loadInterAd(probe, menu);
        return probe;
    }
    // Calls the message handler directly instead of going through receiveFromHost, but the
    // selector still runs as an action, so the tests must step before they look. The method name
    // goes into the JSON unescaped and must be plain text.
    static void hostSays(const std::string& method) {
        handleHostMessageText("{\"calling_method_name\":\"" + method + "\"}");
    }
    ProbeScene* probe = nullptr;
    engine::Menu* menu = nullptr;
};

TEST_F(LoadAdTest, DefaultSchemeAsksAtOnceLoadsAfterTwoSecondsAndShowsAfterSix) {
    coverWithOverlay();
    ASSERT_NE(probe->adOverlay(), nullptr);
    EXPECT_FALSE(menu->isEnabled());
    EXPECT_TRUE(engine::Settings::instance().getBool("isOnLoading"));
    auto first = hostMessages();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].method, "hideAd");
    EXPECT_EQ(first[1].method, "requestAdMobInterstitial");
    EXPECT_NE(first[1].json.find("\"bundleid\":\"loadADMob\""), std::string::npos) << first[1].json;

    // Frames run at 30 a second here: 2 s is frame 60, 6 s is frame 180, and the overlay is gone
    // by 6.2 s, frame 186.
    stepTo(framesFor(6.2) + 1);
    EXPECT_EQ(hostFrames("requestAdMobInterstitial"), (std::vector<std::uint64_t>{0}));
    EXPECT_EQ(hostFrames("loadAdMobInterstitial"), (std::vector<std::uint64_t>{60}));
    EXPECT_EQ(hostFrames("showAd"), (std::vector<std::uint64_t>{180}));
    EXPECT_EQ(probe->adOverlay(), nullptr);
    EXPECT_TRUE(menu->isEnabled());
    // The default of true makes a missing key fail, so this proves that false was really stored.
    EXPECT_FALSE(engine::Settings::instance().getBool("isOnLoading", true));
    EXPECT_EQ(logsContaining("i am back form hell"), 1u);
}

TEST_F(LoadAdTest, EverySchemeEndsWithTheOverlayGone) {
    struct Case {
        const char* what;
        int useCase, load, show;  // -1: not stored
        long long loadFrame, showAdFrame, goneFrame;
    };
    // Outside scheme 3 the bar starts after 1 s, on frame 30. Its length in seconds comes from
    // load: 3 ends it on 30 + 90 = 120, and 3600 is cut to 30, giving 30 + 900 = 930. The load
    // request waits show seconds more, so 1 gives frame 60, while 0 and -40 both give 30. The
    // overlay leaves six frames after showAd.
    const Case cases[] = {
        {"defaults", -1, -1, -1, 60, 180, 186},
        {"scheme 1, fast", 1, 3, 0, 30, 120, 126},
        {"scheme 3", 3, 5, 1, 6, 12, 12},
        {"an unknown scheme runs as 2", 7, 5, 1, 60, 180, 186},
        {"an hour-long bar is cut to 30 s", 2, 3600, 1, 60, 930, 936},
        {"a negative show waits nothing extra", 2, 5, -40, 30, 180, 186},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The test framework calls SetUp once per test, so each case calls it again to get a clean
        // stage and a frame count from zero.
        SetUp();
        engine::Settings& s = engine::Settings::instance();
        if (c.useCase >= 0) s.setInt("useCase", c.useCase);
        if (c.load >= 0) s.setInt("load", c.load);
        // Compares with -1 rather than testing for a negative number, because the -40 case has to
        // reach the settings.
        if (c.show != -1) s.setInt("show", c.show);
        coverWithOverlay();
        bool goneInTime = false;
        while (frame() < static_cast<std::uint64_t>(c.goneFrame) + 5) {
            engine::Director::instance().step();
            // Together with the check one frame earlier this pins the removal to a single frame:
            // still up just before, gone exactly then.
            if (frame() == static_cast<std::uint64_t>(c.goneFrame)) goneInTime = probe->adOverlay() == nullptr;
            if (frame() == static_cast<std::uint64_t>(c.goneFrame) - 1) {
                EXPECT_NE(probe->adOverlay(), nullptr) << "the overlay is still up on frame " << frame();
            }
        }
        EXPECT_TRUE(goneInTime) << "expected the overlay gone on frame " << c.goneFrame;
        EXPECT_EQ(hostFrames("loadAdMobInterstitial"),
                  (std::vector<std::uint64_t>{static_cast<std::uint64_t>(c.loadFrame)}));
        EXPECT_EQ(hostFrames("showAd"), (std::vector<std::uint64_t>{static_cast<std::uint64_t>(c.showAdFrame)}));
        EXPECT_TRUE(menu->isEnabled());
    }
}

TEST_F(LoadAdTest, HostCloseReportRemovesTheOverlayAtOnce) {
    coverWithOverlay();
    // Frame 90 lies between the load request on 60 and the normal end on 180, so the report
    // arrives while the bar is still filling.
    stepTo(90);  // the interstitial was loaded on frame 60
    hostSays("onCloseReturn");
    steps(2);
    EXPECT_EQ(logsContaining("i am called onCloseReturn"), 1u);
    EXPECT_EQ(probe->adOverlay(), nullptr);
    EXPECT_TRUE(menu->isEnabled());
    EXPECT_FALSE(engine::Settings::instance().getBool("isOnLoading", true));
    // Runs past frame 186, where the default scheme would have ended, to catch a timer that
    // outlived the overlay.
    stepTo(200);
    EXPECT_TRUE(hostFrames("showAd").empty()) << "the bar was stopped: it does not finish its scheme";
}

TEST_F(LoadAdTest, CloseReportAfterTheOverlayIsGoneChangesNothing) {
    coverWithOverlay();
    stepTo(200);
    ASSERT_EQ(probe->adOverlay(), nullptr);
    // Counted after the overlay has gone, so that any child or message added by the late report
    // shows up as a difference.
    std::size_t children = probe->children().size();
    std::size_t messages = hostMessages().size();
    hostSays("onCloseReturn");
    steps(2);
    EXPECT_EQ(logsContaining("i am called onCloseReturn"), 1u) << "the report arrives";
    EXPECT_EQ(probe->children().size(), children);
    EXPECT_EQ(probe->scaleY(), 1.0f);
    EXPECT_EQ(hostMessages().size(), messages);
    EXPECT_TRUE(menu->isEnabled());
}

TEST_F(LoadAdTest, OverlayCoversTheSceneWithItsBar) {
    coverWithOverlay();
    engine::Sprite* overlay = probe->adOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->localZ(), loadAd::kOverlayZ);
    EXPECT_EQ(overlay->boundingBox(), (engine::Rect{0, 0, 960, 640}));
    engine::ProgressBar* bar = probe->adProgressBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->position(), (engine::Vec2{480, 0.16f * 640}));
    // The bar waits 1 s and then fills for 5 s, so 2.5 s later it stands at 50. One frame is worth
    // 100 / 150, about 0.67, so the tolerance of 1 allows for being a single frame off.
    stepTo(framesFor(1.0) + framesFor(2.5));
    EXPECT_NEAR(bar->percentage(), 50.0f, 1.0f) << "half full halfway through its 5 s";
}

TEST_F(LoadAdTest, SceneScaleLeavesTheBannersHeightFree) {
    coverWithOverlay();
    engine::Settings& s = engine::Settings::instance();
    std::size_t before = hostMessages().size();
    probe->setSceneScale(probe);
    EXPECT_EQ(hostMessages().size(), before) << "no banner known and none allowed: nothing happens";
    EXPECT_EQ(probe->scaleY(), 1.0f);

    // With a height of 900 and a banner of 90 the scale is (900 - 90) / 900 = 0.9. The two
    // settings below are the ones the bridge stores when a banner report arrives.
    engine::Director::instance().setViewSize({1350, 900});
    s.setBool("scaleY", true);
    s.setInt("adData", 90);
    probe->setSceneScale(probe);
    EXPECT_FLOAT_EQ(probe->scaleY(), 0.9f);
    EXPECT_EQ(probe->anchor(), (engine::Vec2{0, 0}));
    EXPECT_EQ(hostMessages().back().method, "showAd");
    EXPECT_EQ(logsContaining("scale of scene 0.900000"), 1u);
    probe->stretchBack(probe);
    EXPECT_EQ(probe->scaleY(), 1.0f);
}

TEST_F(LoadAdTest, BannerIsRequestedWhenAllowedAndNoneIsKnown) {
    coverWithOverlay();
    engine::Settings::instance().setBool("bannerAllowed", true);
    probe->setSceneScale(probe);
    EXPECT_EQ(hostMessages().back().method, "loadAdMobBanner");
    std::size_t registered = 0;
    // The target is compared as well as the names, so an entry left by some other node would not
    // count.
    for (const auto& entry : NDKHelper::GetSelectorList())
        if (entry.getGroup() == "bannerSel" && entry.getName() == "returnFromBanner" && entry.getTarget() == probe)
            ++registered;
    EXPECT_EQ(registered, 1u);
    // A second request replaces the registration.
    probe->loadBannerAd(probe);
    registered = 0;
    // Adds each comparison as 0 or 1 and counts the whole group whatever the name, so a leftover
    // entry from the first request would make this 2.
    for (const auto& entry : NDKHelper::GetSelectorList()) registered += entry.getGroup() == "bannerSel";
    EXPECT_EQ(registered, 1u);
}

}  // namespace
}  // namespace gametest
