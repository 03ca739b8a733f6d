// The exit popup and the title popup: the Back key opens and closes them on any scene, an open
// popup takes every touch, every panel can be closed, the banner rules on close, the layouts the
// exit list brings (served by a real HTTP server on loopback), and the links they open.
#include <thread>

#include "bridge/Promotion.hpp"
#include "bridge/exitMenu.hpp"
#include "bridge/mainAd.hpp"
#include "engine/input/EventDispatcher.hpp"
#include "engine/net/LoopbackServer.hpp"
#include "engine/net/NetTestSupport.hpp"
#include "services/LevelScene.hpp"
#include "shell/MainMenu.hpp"
#include "shell/Navigation.hpp"
#include "tests/support/GameFixture.hpp"

namespace gametest {
namespace {

using nettest::LoopbackServer;
using nettest::reply;

const std::string kDir = "/quorvelstudio_extra/universal/";

std::string fixture(const std::string& name) {
    return nettest::readFile(std::filesystem::path(TESSALY_SOURCE_DIR) / "tests/fixtures/promotion" / name);
}

std::string withBase(std::string text, const std::string& base) {
    for (std::size_t at; (at = text.find("{base}")) != std::string::npos;) text.replace(at, 6, base);
    return text;
}

class PopupsTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        Promotion::destroyInstance();
        dir_ = nettest::scratchDir();
        engine::FileUtils::instance().setWritablePath((dir_ / "data").string());
        engine::Settings& s = engine::Settings::instance();
        s.setBool("isOnMain", false);
        s.setBool("isOnLoading", false);
    }
    void TearDown() override {
        Promotion::destroyInstance();
        engine::HttpClient::destroyShared();
        server_.stop();
        engine::MainQueue::instance().runPending();
        GameTest::TearDown();
    }

    // A scene of the class chain with a listener that counts the touches it gets.
    ProbeScene* stage() {
        engine::Scene* scene = engine::Scene::create("ProbeScene");
        ProbeScene* probe = ProbeScene::create();
        scene->addChild(probe);
        sceneTouches_ = 0;
        auto* listener = engine::TouchListener::create();
        listener->swallowTouches = true;
        listener->onBegan = [this](const engine::Touch&) {
            ++sceneTouches_;
            return true;
        };
        engine::EventDispatcher::instance().addTouchListener(listener, probe);
        engine::Director::instance().runWithScene(scene);
        return probe;
    }

    void servePromotion(const std::string& exitList) {
        server_.on(Promotion::kMetadataPath,
                   reply(200, withBase(fixture("start_universal_landscape.txt"), server_.url(""))));
        server_.on(Promotion::kExitListPath, reply(200, exitList));
        for (const char* picture : {"pro.png", "thumb.png", "exit.png"})
            server_.on(kDir + picture, reply(200, fixture(picture)));
        setPromotionBaseUrl(server_.url(""));
    }
    std::string fixtureExitList() { return withBase(fixture("back_exit.xml"), server_.url("")); }

    // Frames step on while the real network answers; false after a generous wall-clock limit.
    static bool stepUntil(const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            engine::Director::instance().step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    static void back() {
        engine::EventDispatcher& events = engine::EventDispatcher::instance();
        events.keyPressed(engine::KeyCode::Back);
        events.keyReleased(engine::KeyCode::Back);
    }
    static void tapNodeUnder(engine::Node* root, const char* path) {
        engine::Node* node = root ? root->childByPath(path) : nullptr;
        ASSERT_NE(node, nullptr) << "no node " << path;
        tap(centreOf(node));
    }
    static std::vector<std::string> methodsSince(std::size_t from) {
        std::vector<std::string> out;
        auto all = hostMessages();
        for (std::size_t i = from; i < all.size(); ++i) out.push_back(all[i].method);
        return out;
    }
    static std::vector<std::string> urlsOpened() {
        std::vector<std::string> out;
        for (const auto& e : eventsOf("url_open")) out.push_back(e["url"].asString());
        return out;
    }

    std::filesystem::path dir_;
    LoopbackServer server_;
    int sceneTouches_ = 0;
};

// --- the exit popup ----------------------------------------------------------------------------

TEST_F(PopupsTest, BackOpensAndClosesTheExitPopupOnASceneAgainAndAgain) {
    ProbeScene* scene = stage();
    exitMenu* popupLayer = exitMenu::addTo(scene);
    ASSERT_NE(popupLayer, nullptr);
    steps(2);
    ASSERT_NE(popupLayer->panel().root(), nullptr);
    EXPECT_FALSE(popupLayer->panel().root()->isVisible()) << "the popup starts hidden";
    tap({480, 320});
    EXPECT_EQ(sceneTouches_, 1) << "a closed popup leaves the scene its touches";

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        back();
        EXPECT_EQ(popupLayer->state(), exitMenu::State::Open);
        EXPECT_TRUE(popupLayer->panel().root()->isVisible());
        steps(framesFor(0.3));
        tap({480, 320});
        tap({20, 20});  // outside the panel: closes it
        EXPECT_EQ(sceneTouches_, 1) << "a touch reached the scene under the open popup";
        EXPECT_EQ(popupLayer->state(), exitMenu::State::Closing);
        back();  // while it goes: nothing
        steps(framesFor(exitMenu::kCloseSeconds));
        EXPECT_EQ(popupLayer->state(), exitMenu::State::Closed);
        EXPECT_FALSE(popupLayer->panel().root()->isVisible());
        EXPECT_EQ(popupLayer->parent(), scene) << "the popup stays for the next Back";
    }
    back();
    ASSERT_TRUE(popupLayer->isOpen());
    back();
    EXPECT_EQ(popupLayer->state(), exitMenu::State::Closing) << "Back closes an open popup";
    EXPECT_TRUE(warnings().empty()) << warnings().front();
}

TEST_F(PopupsTest, DefaultLayoutButtonsEndTheGameOrClose) {
    ProbeScene* scene = stage();
    exitMenu* popupLayer = exitMenu::addTo(scene);
    steps(1);
    back();
    steps(framesFor(0.3));
    engine::Node* root = popupLayer->panel().root();
    ASSERT_NE(root->childByPath("text/Sprite_1"), nullptr);
    tapNodeUnder(root, "text/Sprite_1");
    EXPECT_TRUE(popupLayer->isOpen()) << "a tap on the board itself does nothing";
    tapNodeUnder(root, "text/no");
    EXPECT_EQ(popupLayer->state(), exitMenu::State::Closing);
    EXPECT_FALSE(engine::Director::instance().exitRequested());
    steps(framesFor(exitMenu::kCloseSeconds));
    back();
    steps(framesFor(0.3));
    tapNodeUnder(root, "text/yes");
    EXPECT_TRUE(engine::Director::instance().exitRequested()) << "yes ends the application";
}

struct BannerCase {
    const char* name;
    bool onTitle, overlayUp;
    std::vector<std::string> messages;  // sent by the close
    float scaleY;                       // the scene's afterwards
};

TEST_F(PopupsTest, ClosingFollowsTheBannerRules) {
    const BannerCase cases[] = {
        {"a level with a banner", false, false, {"showAd", "showAd"}, 0.9f},
        {"over the ad overlay", false, true, {"showAd", "showAd", "hideAd"}, 1.0f},
        {"on the title", true, false, {"showAd", "showAd", "hideAd"}, 1.0f},
    };
    for (const BannerCase& c : cases) {
        SCOPED_TRACE(c.name);
        resetEngine();
        GameTest::SetUp();
        engine::Settings& s = engine::Settings::instance();
        s.setBool("scaleY", true);
        s.setInt("adData", 64);  // a tenth of the 640-pixel view
        s.setBool("isOnMain", c.onTitle);
        s.setBool("isOnLoading", c.overlayUp);
        ProbeScene* scene = stage();
        exitMenu* popupLayer = exitMenu::addTo(scene);
        steps(1);
        scene->setAnchor({0, 0});
        scene->setScaleY(0.9f);
        std::size_t before = hostMessages().size();
        back();
        EXPECT_EQ(methodsSince(before), std::vector<std::string>{"hideAd"});
        EXPECT_EQ(scene->scaleY(), 1.0f) << "the open popup covers the whole screen";
        before = hostMessages().size();
        popupLayer->close();
        EXPECT_EQ(methodsSince(before), c.messages);
        EXPECT_NEAR(scene->scaleY(), c.scaleY, 1e-4);
    }
}

TEST_F(PopupsTest, TheExitListBringsThePromotionLayoutWithItsLinks) {
    servePromotion(fixtureExitList());
    ProbeScene* scene = stage();
    exitMenu* popupLayer = exitMenu::addTo(scene);
    ASSERT_TRUE(stepUntil([&] { return popupLayer->panel().isPromotion(); })) << "the exit list never arrived";
    ASSERT_TRUE(stepUntil([] { return !Promotion::instance()->usablePicture(Promotion::Picture::Exit).empty(); }));
    engine::Node* root = popupLayer->panel().root();
    for (const char* node : {"text/yes", "text/no", "text/rateus", "text/exitAd_0", "text/exitAd_1"})
        EXPECT_NE(root->childByPath(node), nullptr) << node;

    const std::pair<const char*, std::string> links[] = {
        {"text/rateus", "market://details?id=com.quorvelstudio.Tessaly"},
        {"text/exitAd_0", "market://details?id=com.quorvelstudio.PetSalon"},
        {"text/exitAd_1", "market://details?id=com.quorvelstudio.BakeryDay"},
    };
    for (const auto& [button, url] : links) {
        SCOPED_TRACE(button);
        engine::Trace::instance().clear();
        back();
        steps(framesFor(0.3));
        tapNodeUnder(root, button);
        EXPECT_EQ(urlsOpened(), std::vector<std::string>{url});
        EXPECT_EQ(popupLayer->state(), exitMenu::State::Closing) << "a link closes the popup";
        steps(framesFor(exitMenu::kCloseSeconds));
    }
    auto* app = dynamic_cast<engine::Sprite*>(root->childByPath("text/exitAd_0"));
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->texture()->name(), Promotion::instance()->usablePicture(Promotion::Picture::Exit))
        << "the first promoted app shows the downloaded exit picture";
    EXPECT_EQ(sceneTouches_, 0);
}

TEST_F(PopupsTest, TheExitPictureShowsOnTheAppItWasListedWith) {
    servePromotion("head,<ids>com.quorvelstudio.PetSalon</ids>,<ids>com.quorvelstudio.BakeryDay</ids><img>" +
                   server_.url("") + kDir + "exit.png</img>");
    ProbeScene* scene = stage();
    exitMenu* popupLayer = exitMenu::addTo(scene);
    ASSERT_TRUE(stepUntil([&] { return popupLayer->panel().isPromotion(); }));
    ASSERT_TRUE(stepUntil([] { return !Promotion::instance()->usablePicture(Promotion::Picture::Exit).empty(); }));
    back();
    steps(framesFor(0.3));
    engine::Node* root = popupLayer->panel().root();
    auto* first = dynamic_cast<engine::Sprite*>(root->childByPath("text/exitAd_0"));
    auto* second = dynamic_cast<engine::Sprite*>(root->childByPath("text/exitAd_1"));
    ASSERT_TRUE(first && second);
    const std::string picture = Promotion::instance()->usablePicture(Promotion::Picture::Exit);
    EXPECT_EQ(second->texture()->name(), picture) << "the picture of the second app is not on its button";
    EXPECT_NE(first->texture()->name(), picture) << "the first app shows the second app's picture";
    tapNodeUnder(root, "text/exitAd_1");
    EXPECT_EQ(urlsOpened(), std::vector<std::string>{"market://details?id=com.quorvelstudio.BakeryDay"});
}

TEST_F(PopupsTest, PromotedIdsThatAreNotPackageNamesAreHiddenAndNeverOpened) {
    servePromotion("head,<ids>com.quorvelstudio.PetSalon&referrer=x</ids>,<ids>com.quorvelstudio.BakeryDay</ids>");
    ProbeScene* scene = stage();
    exitMenu* popupLayer = exitMenu::addTo(scene);
    ASSERT_TRUE(stepUntil([&] { return popupLayer->panel().isPromotion(); }));
    engine::Node* root = popupLayer->panel().root();
    EXPECT_FALSE(root->childByPath("text/exitAd_0")->isVisible());
    EXPECT_TRUE(root->childByPath("text/exitAd_1")->isVisible());
    back();
    steps(framesFor(0.3));
    tapNodeUnder(root, "text/exitAd_0");
    EXPECT_TRUE(urlsOpened().empty()) << "a hidden promoted app opened " << urlsOpened().front();
}

TEST_F(PopupsTest, AnExitListWithNoGoodIdKeepsTheDefaultLayout) {
    servePromotion("head,<ids>com.a;rm</ids>,<ids>javascript:x</ids>");
    ProbeScene* scene = stage();
    exitMenu* popupLayer = exitMenu::addTo(scene);
    ASSERT_TRUE(stepUntil([] { return Promotion::instance()->exitListParsed(); }));
    steps(3);
    EXPECT_FALSE(popupLayer->panel().isPromotion());
    EXPECT_NE(popupLayer->panel().root()->childByPath("text/Sprite_1"), nullptr);
}

TEST_F(PopupsTest, AnExitListArrivingWhileThePopupIsOpenWaitsUntilItCloses) {
    servePromotion(fixtureExitList());
    ProbeScene* scene = stage();
    exitMenu* popupLayer = exitMenu::addTo(scene);
    back();
    ASSERT_TRUE(stepUntil([] { return engine::HttpClient::shared()->pendingCount() == 0; }));
    EXPECT_FALSE(popupLayer->panel().isPromotion()) << "the layout changed under the child's finger";
    popupLayer->close();
    steps(framesFor(exitMenu::kCloseSeconds));
    EXPECT_TRUE(popupLayer->panel().isPromotion());
}

// --- the title popup ---------------------------------------------------------------------------

TEST_F(PopupsTest, TitlePopupBackOpensItsExitPanelAndTheBannerStaysHidden) {
    engine::Settings::instance().setBool("isOnMain", true);
    ProbeScene* scene = stage();
    mainAd* promo = mainAd::createmainAd(nullptr, scene);
    scene->addChild(promo, mainAd::kLocalZ);
    steps(1);
    back();
    EXPECT_EQ(promo->panel(), mainAd::Panel::Exit);
    EXPECT_TRUE(engine::Settings::instance().getBool("isAdShowing"));
    steps(framesFor(0.3));
    tap({480, 320});
    EXPECT_EQ(sceneTouches_, 0);
    std::size_t before = hostMessages().size();
    back();
    EXPECT_EQ(methodsSince(before).back(), "hideAd") << "no banner on the title";
    steps(framesFor(mainAd::kCloseSeconds));
    EXPECT_EQ(promo->panel(), mainAd::Panel::None);
    EXPECT_FALSE(engine::Settings::instance().getBool("isAdShowing", true));
    EXPECT_FALSE(promo->exitPanel().root()->isVisible());
    tap({480, 320});
    EXPECT_EQ(sceneTouches_, 1);
}

// Both popups ask the server themselves; a transfer that failed after a 200 status is no answer.
TEST_F(PopupsTest, AFailedTransferIsNoAnswerToEitherPopupWhateverItsStatus) {
    ProbeScene* scene = stage();
    mainAd* promo = mainAd::createmainAd(nullptr, scene);
    scene->addChild(promo, mainAd::kLocalZ);
    exitMenu* exitPopup = exitMenu::addTo(scene);
    engine::HttpResponse failed;
    failed.status = 200;
    failed.error = "body too large";
    failed.body = withBase(fixture("back_exit.xml"), "https://example.org");

    promo->onHttpRequestCompleted2(nullptr, &failed);
    EXPECT_EQ(logsContaining("title popup: metadata failed"), 1u);
    EXPECT_EQ(logsContaining("title popup: metadata arrived"), 0u);
    promo->onHttpRequestCompleted(nullptr, &failed);
    exitPopup->onHttpRequestCompleted(nullptr, &failed);
    EXPECT_FALSE(promo->exitPanel().isPromotion()) << "the title popup used a failed transfer's body";
    EXPECT_FALSE(exitPopup->panel().isPromotion()) << "the exit popup used a failed transfer's body";

    failed.error.clear();
    promo->onHttpRequestCompleted2(nullptr, &failed);
    EXPECT_EQ(logsContaining("title popup: metadata arrived"), 1u) << "the same answer, complete, is one";
}

TEST_F(PopupsTest, PrivacyPanelOpensThePolicyPageAndCloses) {
    setPrivacyPolicyUrl("https://example.org/privacy");
    ProbeScene* scene = stage();
    mainAd* promo = mainAd::createmainAd(nullptr, scene);
    scene->addChild(promo, mainAd::kLocalZ);
    steps(1);
    engine::Node* root = promo->childByName("mainAd");
    ASSERT_NE(root, nullptr);
    tapNodeUnder(root, "privacyBtn");
    EXPECT_EQ(promo->panel(), mainAd::Panel::Privacy);
    steps(framesFor(0.5));
    tapNodeUnder(root, "modal/link");
    EXPECT_EQ(urlsOpened(), std::vector<std::string>{"https://example.org/privacy"});
    EXPECT_EQ(promo->panel(), mainAd::Panel::Privacy) << "the link leaves the panel open";
    tapNodeUnder(root, "modal/btnOk");
    steps(framesFor(mainAd::kCloseSeconds));
    EXPECT_EQ(promo->panel(), mainAd::Panel::None);
    EXPECT_EQ(sceneTouches_, 0);
    setPrivacyPolicyUrl("https://quorvelstudio.com/privacy-policy");
}

TEST_F(PopupsTest, PromotionPanelComesOnceWithTheDownloadedPicturesAndCloses) {
    servePromotion(fixtureExitList());
    engine::Settings::instance().setBool("isOnMain", true);
    Promotion::instance()->callForLinks();
    ASSERT_TRUE(stepUntil([] { return !Promotion::instance()->usablePicture(Promotion::Picture::Pro).empty(); }));
    ASSERT_TRUE(stepUntil([] { return !Promotion::instance()->usablePicture(Promotion::Picture::Thumb).empty(); }));
    ProbeScene* scene = stage();
    mainAd* promo = mainAd::createmainAd(nullptr, scene);
    scene->addChild(promo, mainAd::kLocalZ);
    steps(framesFor(mainAd::kPromotionDelaySeconds) - 1);
    EXPECT_EQ(promo->panel(), mainAd::Panel::None) << "the panel waits for the title's intro";
    ASSERT_TRUE(stepUntil([&] { return promo->panel() == mainAd::Panel::Promotion; }));
    EXPECT_TRUE(engine::Settings::instance().getBool("isAdShowing"));
    engine::Node* root = promo->childByName("mainAd");
    auto* big = dynamic_cast<engine::Sprite*>(root->childByPath("adPanel/newImg"));
    auto* thumb = dynamic_cast<engine::Sprite*>(root->childByPath("adPanel/newAppImages/app_0"));
    ASSERT_TRUE(big && thumb);
    EXPECT_EQ(big->texture()->name(), Promotion::instance()->usablePicture(Promotion::Picture::Pro));
    EXPECT_EQ(thumb->texture()->name(), Promotion::instance()->usablePicture(Promotion::Picture::Thumb));
    steps(framesFor(0.5));
    tapNodeUnder(root, "adPanel/newAppImages/app_1");
    EXPECT_EQ(urlsOpened(), std::vector<std::string>{"market://details?id=com.quorvelstudio.BakeryDay"});
    steps(framesFor(mainAd::kCloseSeconds));
    EXPECT_EQ(promo->panel(), mainAd::Panel::None);
    EXPECT_FALSE(engine::Settings::instance().getBool("isAdShowing", true));

    // A second title in the same run does not pop it up again.
    mainAd* again = mainAd::createmainAd(nullptr, scene);
    scene->addChild(again, mainAd::kLocalZ);
    steps(framesFor(mainAd::kPromotionDelaySeconds + 1));
    EXPECT_EQ(again->panel(), mainAd::Panel::None);
}

TEST_F(PopupsTest, AThumbnailArrivingHalfWayThroughABobRestsInsideTheBuiltInPicturesBox) {
    servePromotion(fixtureExitList());
    server_.on(kDir + "thumb.png", nettest::heldAfter(100, fixture("thumb.png")));
    ProbeScene* scene = stage();
    mainAd* promo = mainAd::createmainAd(nullptr, scene);
    scene->addChild(promo, mainAd::kLocalZ);
    Promotion::instance()->callForLinks();
    ASSERT_TRUE(stepUntil([] { return Promotion::instance()->metadataParsed(); }));
    ASSERT_TRUE(server_.waitForHits(kDir + "thumb.png", 1));
    auto* thumb =
        dynamic_cast<engine::Sprite*>(promo->childByName("mainAd")->childByPath("adPanel/newAppImages/app_0"));
    ASSERT_NE(thumb, nullptr);
    const engine::Size box{thumb->contentSize().width * thumb->scaleX(), thumb->contentSize().height * thumb->scaleY()};
    promo->showPromotion();
    ASSERT_TRUE(stepUntil([&] { return thumb->scaleX() > 1.05f; })) << "the promoted apps do not bob";
    thumb->stopAllActions();  // caught half-way, as the picture lands
    server_.release();
    ASSERT_TRUE(stepUntil(
        [&] { return thumb->texture()->name() == Promotion::instance()->usablePicture(Promotion::Picture::Thumb); }));
    steps(framesFor(1.0));  // the bob's resting part
    const engine::Size shown{thumb->contentSize().width * thumb->scaleX(),
                             thumb->contentSize().height * thumb->scaleY()};
    EXPECT_NEAR(std::max(shown.width / box.width, shown.height / box.height), 1.0, 1e-3)
        << "expected the picture fitted to " << box.width << " x " << box.height << ", got " << shown.width << " x "
        << shown.height;
}

TEST_F(PopupsTest, EveryTitlePanelClosesByItsButtonATapOutsideAndBack) {
    servePromotion(fixtureExitList());
    ProbeScene* scene = stage();
    mainAd* promo = mainAd::createmainAd(nullptr, scene);
    scene->addChild(promo, mainAd::kLocalZ);
    steps(1);
    engine::Node* root = promo->childByName("mainAd");
    struct Way {
        const char* name;
        std::function<void()> open, close;
    };
    const Way ways[] = {
        {"promotion: cross", [&] { promo->showPromotion(); }, [&] { tapNodeUnder(root, "adPanel/cross"); }},
        {"promotion: outside", [&] { promo->showPromotion(); },
         [&] {
             tap({20, 20});
         }},
        {"promotion: back", [&] { promo->showPromotion(); }, [&] { back(); }},
        {"privacy: outside", [&] { promo->showPrivacy(); },
         [&] {
             tap({20, 600});
         }},
        {"privacy: back", [&] { promo->showPrivacy(); }, [&] { back(); }},
        {"exit: no", [&] { back(); }, [&] { tapNodeUnder(promo->exitPanel().root(), "text/no"); }},
        {"exit: outside", [&] { back(); },
         [&] {
             tap({20, 20});
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        way.open();
        EXPECT_NE(promo->panel(), mainAd::Panel::None);
        steps(framesFor(0.5));
        way.close();
        steps(framesFor(mainAd::kCloseSeconds));
        EXPECT_EQ(promo->panel(), mainAd::Panel::None);
        EXPECT_FALSE(engine::Settings::instance().getBool("isAdShowing", true));
    }
    EXPECT_EQ(sceneTouches_, 0);
    EXPECT_FALSE(engine::Director::instance().exitRequested());
}

// --- on the real scenes ----------------------------------------------------------------------------

TEST_F(PopupsTest, OnTheMapAndOnALevelBackOpensAndClosesTheExitPopupAndHomeUnderItIsRefused) {
    struct Row {
        const char* name;
        std::function<engine::Scene*()> make;
    };
    const Row rows[] = {{"the level map", [] { return createMapScene(); }},
                        {"level 1", [] { return createLevelScene(1); }}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        resetEngine();
        GameTest::SetUp();
        engine::Director::instance().runWithScene(row.make());
        steps(framesFor(8.0));  // past the entry and the ad overlay
        const std::string sceneName = running()->className();
        auto* level = dynamic_cast<LevelScene*>(running()->children().front().get());
        ASSERT_NE(level, nullptr);
        auto* popupLayer = dynamic_cast<exitMenu*>(find("exitPopup"));
        ASSERT_NE(popupLayer, nullptr) << "the scene carries no exit popup";

        back();
        EXPECT_EQ(popupLayer->state(), exitMenu::State::Open) << "Back did not open the exit popup";
        steps(framesFor(0.3));
        tap(centreOf(level->homeButton()));  // outside the board: it closes the popup, nothing else
        EXPECT_EQ(popupLayer->state(), exitMenu::State::Closing);
        steps(framesFor(1.0));
        EXPECT_EQ(running()->className(), sceneName) << "home reacted under the open popup";

        back();
        ASSERT_EQ(popupLayer->state(), exitMenu::State::Open) << "Back did not open the exit popup again";
        back();
        steps(framesFor(exitMenu::kCloseSeconds));
        ASSERT_EQ(popupLayer->state(), exitMenu::State::Closed) << "Back did not close the exit popup";
        std::size_t scenesBefore = eventsOf("scene").size();
        tap(centreOf(level->homeButton()));
        steps(framesFor(1.0));
        EXPECT_GT(eventsOf("scene").size(), scenesBefore) << "home did not answer once the popup had closed";
    }
}

// --- on the real title scene ----------------------------------------------------------------------

TEST_F(PopupsTest, BackOnTheTitleOpensTheExitPanelAndTheTitleRefusesTapsUntilItCloses) {
    engine::Director::instance().runWithScene(MainMenu::createScene());
    auto* title = dynamic_cast<MainMenu*>(running()->children().front().get());
    ASSERT_NE(title, nullptr);
    steps(framesFor(3.0));
    auto* promo = dynamic_cast<mainAd*>(find("promoPopup"));
    ASSERT_NE(promo, nullptr) << "the title carries no promotion popup";
    back();
    EXPECT_EQ(promo->panel(), mainAd::Panel::Exit);
    steps(framesFor(0.3));
    tap(centreOf(find("playBtn")));
    EXPECT_FALSE(title->isMenuBusy()) << "play reacted under the open exit panel";
    EXPECT_EQ(logsContaining("changing to"), 0u);
    back();
    steps(framesFor(mainAd::kCloseSeconds));
    EXPECT_EQ(promo->panel(), mainAd::Panel::None);
    tap(centreOf(find("playBtn")));
    EXPECT_TRUE(title->isMenuBusy()) << "play did not answer once the panel had closed";
    EXPECT_TRUE(warnings().empty()) << warnings().front();
}

TEST_F(PopupsTest, RateUsOnTheTitleOpensTheGamesOwnStorePage) {
    servePromotion(fixtureExitList());
    engine::Director::instance().runWithScene(MainMenu::createScene());
    steps(2);
    auto* promo = dynamic_cast<mainAd*>(find("promoPopup"));
    ASSERT_NE(promo, nullptr);
    ASSERT_TRUE(stepUntil([&] { return promo->exitPanel().isPromotion(); }));
    back();
    steps(framesFor(0.3));
    tapNodeUnder(promo->exitPanel().root(), "text/rateus");
    EXPECT_EQ(urlsOpened(), std::vector<std::string>{"market://details?id=com.quorvelstudio.Tessaly"});
}

}  // namespace
}  // namespace gametest
