// The title scene: what it writes and plays, its intro, its three buttons and its layout.
#include "shell/MainMenu.hpp"
#include "tests/support/GameFixture.hpp"

namespace gametest {
namespace {

// From the end of the (instant) entry: 1.0 s, the welcome voice; 0.4 s, the buttons come in; 1.66 s,
// the title accepts taps.
constexpr std::uint64_t kWelcome = 30;
// 0.4 s is 12 frames at 30 fps, so the buttons come in at frame 42.
constexpr std::uint64_t kButtonsIn = kWelcome + 12;
// 1.66 s is 49.8 frames, which takes 50 whole frames, so the title accepts taps from frame 92.
constexpr std::uint64_t kTitleReady = kButtonsIn + 50;

class MainMenuTest : public GameTest {
protected:
    // Starts the title without the application, so Policy does not run and settings stored by a
    // test beforehand stay in force. The pointer returned does not own the title: a test that
    // looks at it after play holds its own reference. The check is an EXPECT because an ASSERT
    // cannot be used in a function that returns a value.
    MainMenu* showTitle() {
        engine::Director::instance().runWithScene(MainMenu::createScene());
        auto* title = dynamic_cast<MainMenu*>(running()->children().front().get());
        EXPECT_NE(title, nullptr);
        return title;
    }
    // A missing node fails the test and sends no tap, but only this helper returns early. The
    // caller goes on to its next check.
    static void tapNode(const char* name) {
        engine::Node* node = find(name);
        ASSERT_NE(node, nullptr) << "no node " << name;
        tap(centreOf(node));
    }
    // Counts by the exact file name: "welcome.mp3", played on a tap, and "sounds/welcome.mp3",
    // played by the intro, are counted apart.
    static std::size_t effects(const char* file) { return eventsWith("effect", "file", file).size(); }
};

TEST_F(MainMenuTest, EnteringWritesItsSettingsAndHidesTheBanner) {
    // Both settings start at the opposite of what the title should write, so a write that does not
    // happen is noticed.
    engine::Settings::instance().setInt("cLevel", 6);
    engine::Settings::instance().setBool("isAdShowing", true);
    showTitle();
    engine::Settings& s = engine::Settings::instance();
    // The default of -1 differs from the expected 0, so a missing key fails as well. The default
    // of true for isAdShowing below does the same.
    EXPECT_EQ(s.getInt("cLevel", -1), 0) << "returning to the title points the map at hut 0";
    EXPECT_TRUE(s.getBool("bannerAllowed"));
    EXPECT_FALSE(s.getBool("isAdShowing", true));
    EXPECT_TRUE(s.getBool("isOnMain"));
    // Exactly one call to the host, on frame 0, so a second hideAd would fail here too.
    EXPECT_EQ(hostFrames("hideAd"), (std::vector<std::uint64_t>{0}));
    EXPECT_EQ(running()->children().front()->scaleY(), 1.0f);
}

TEST_F(MainMenuTest, IntroPlaysWelcomeThenMakesTheTitleTappable) {
    MainMenu* title = showTitle();
    // Frames 91 and 92 enclose the change, so a title that opens one frame early or late is
    // caught.
    stepTo(kTitleReady - 1);
    EXPECT_FALSE(title->isTitleReady());
    stepTo(kTitleReady);
    EXPECT_TRUE(title->isTitleReady());
    EXPECT_EQ(firstFrame("effect", "file", "sounds/welcome.mp3"), static_cast<long long>(kWelcome));
}

TEST_F(MainMenuTest, IntroBringsTheButtonsInThenKeepsPlayPulsing) {
    MainMenu* title = showTitle();
    // At frame 41 none of the three timelines may have started its entry, and at frame 42 all
    // three must have.
    stepTo(kButtonsIn - 1);
    for (engine::Timeline* t : {title->moreFunTimeline(), title->titleTimeline(), title->playTimeline()})
        EXPECT_NE(t->currentAnimation(), "inComing") << t->fileName() << " comes in too early";
    stepTo(kButtonsIn);
    for (engine::Timeline* t : {title->moreFunTimeline(), title->titleTimeline(), title->playTimeline()}) {
        EXPECT_EQ(t->currentAnimation(), "inComing") << t->fileName();
        EXPECT_FALSE(t->isLooping()) << t->fileName();
    }
    stepTo(kTitleReady);
    // Once the entry is over, play changes to an animation that loops, while "inComing" ran once.
    EXPECT_EQ(title->playTimeline()->currentAnimation(), "stay");
    EXPECT_TRUE(title->playTimeline()->isLooping());
}

TEST_F(MainMenuTest, PlaySendsItsButtonOutWithASparkle) {
    MainMenu* title = showTitle();
    // Play starts the change to the map, so this reference keeps the title alive for the checks
    // after the tap.
    engine::RefPtr<MainMenu> keep(title);
    stepTo(kTitleReady + 2);
    auto* sparkle = dynamic_cast<engine::ParticleSystem*>(find("Particle_2"));
    // Null means either no node of that name or a node that is not a particle system.
    ASSERT_NE(sparkle, nullptr) << "no particle system Particle_2";
    EXPECT_FALSE(sparkle->emitter().isEmitting()) << "stopped when built";
    tapNode("playBtn");
    EXPECT_TRUE(sparkle->emitter().isEmitting()) << "fired by play";
    EXPECT_EQ(title->playTimeline()->currentAnimation(), "outGoing");
    EXPECT_FALSE(title->playTimeline()->isLooping());
}

TEST_F(MainMenuTest, PlayWorksBeforeTheIntroEnds) {
    MainMenu* title = showTitle();
    engine::RefPtr<MainMenu> keep(title);  // the title leaves for the map; it is looked at afterwards
    // Frame 5 comes before the welcome voice at 30 and the buttons at 42, so no step of the intro
    // has run yet.
    stepTo(5);
    tapNode("playBtn");
    EXPECT_EQ(logsContaining("MainMenu: play: changing to GamePlaySceneSelection"), 1u);
    EXPECT_TRUE(title->isMenuBusy());
    // The title's listeners go before the change; the level map, built for it, has added its own two
    // (touch and accelerometer) since.
    EXPECT_EQ(engine::EventDispatcher::instance().listenerCount(), 2u) << "every listener goes before the change";
    // One tap on play gives this sound twice, so the count is 2 and not 1.
    EXPECT_EQ(effects("sounds/selection.mp3"), 2u);
    EXPECT_FALSE(engine::Settings::instance().getBool("firstLoad", true));
    EXPECT_FALSE(engine::Settings::instance().getBool("isOnMain", true));
    EXPECT_EQ(hostFrames("loadAdMobBanner"), (std::vector<std::uint64_t>{5})) << "the map's banner is requested";
    EXPECT_EQ(hostFrames("showAd"), (std::vector<std::uint64_t>{5}));
    // This runs to frame 125, past the end of the intro at 92. An intro that was still running
    // would by now have played its voice and made the title ready.
    steps(120);
    EXPECT_EQ(effects("sounds/welcome.mp3"), 0u) << "the intro stops with the scene's actions";
    EXPECT_FALSE(title->isTitleReady());
}

TEST_F(MainMenuTest, TitleTapWobblesOnceAndRestsForOneSecond) {
    showTitle();
    stepTo(kTitleReady);
    tapNode("title");
    EXPECT_EQ(effects("welcome.mp3"), 1u);
    // The second tap comes 28 frames after the first, still inside the 30 frames of rest.
    steps(framesFor(1.0) - 2);
    tapNode("title");
    EXPECT_EQ(effects("welcome.mp3"), 1u) << "a second tap within 1.0 s does nothing";
    // The third tap comes 31 frames after the first but only 3 after the refused one, so it also
    // proves that a refused tap does not start the rest again.
    steps(3);
    tapNode("title");
    EXPECT_EQ(effects("welcome.mp3"), 2u) << "after 1.0 s the title answers again";
}

TEST_F(MainMenuTest, TitleIgnoresTapsDuringTheIntro) {
    showTitle();
    // Frame 47 falls between the buttons' entry at 42 and the title's opening at 92: the title is
    // already coming in but must not answer.
    stepTo(kButtonsIn + 5);
    tapNode("title");
    EXPECT_EQ(effects("welcome.mp3"), 0u);
}

TEST_F(MainMenuTest, MoreFunOpensTheMakersAppsInTheStore) {
    showTitle();
    stepTo(kTitleReady);
    tapNode("moreFun");
    auto opened = eventsOf("url_open");
    // Checked with an ASSERT because the next line reads the first entry.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front()["url"].asString(), "market://search?q=pub:Quorvel+Studio");
    EXPECT_EQ(effects("sounds/selection.mp3"), 1u);
    EXPECT_EQ(logsContaining("changing to"), 0u) << "more fun is not play";
}

TEST_F(MainMenuTest, TouchesAreRefusedWhileThePopupIsUpOrTheGateIsClosed) {
    struct Case {
        const char* key;
        bool value;
    };
    showTitle();
    stepTo(kTitleReady);
    // Each row closes one of the two gates and leaves the other open, so each gate has to refuse
    // the taps on its own.
    for (const Case& c : {Case{"isAdShowing", true}, Case{"touchState", false}}) {
        engine::Settings::instance().setBool(c.key, c.value);
        tapNode("playBtn");
        tapNode("moreFun");
        tapNode("title");
        EXPECT_EQ(logsContaining("changing to"), 0u) << c.key;
        EXPECT_TRUE(eventsOf("url_open").empty()) << c.key;
        EXPECT_EQ(effects("welcome.mp3"), 0u) << c.key;
        // Puts the setting back before the next row. If isAdShowing stayed true, it would refuse
        // the touches by itself and hide a touchState that no longer worked.
        engine::Settings::instance().setBool(c.key, !c.value);
    }
}

TEST_F(MainMenuTest, WithMusicOffTheTitleStartsNoMusic) {
    // Stored before the title is shown. Nothing turns it on again here, since Policy is not part
    // of this test.
    engine::Settings::instance().setBool("soundState", false);
    showTitle();
    steps(10);
    EXPECT_TRUE(eventsOf("music").empty());
    EXPECT_EQ(engine::AudioEngine::instance().backgroundMusicVolume(), 0.0f);
}

// What a child sees of each button is where its box is, once the intro has brought it in.
TEST_F(MainMenuTest, ButtonsShowWhereTheyAreTapped) {
    showTitle();
    stepTo(kTitleReady + 5);
    for (const char* name : {"playBtn", "moreFun", "title"}) {
        engine::Node* root = find(name);
        ASSERT_NE(root, nullptr) << name;
        ASSERT_FALSE(root->children().empty()) << name;
        // The picture is the root's first child, and its bounding box is in the root's
        // coordinates, so the root converts the centre to world space.
        engine::Node* picture = root->children().front().get();
        engine::Vec2 seen = root->toWorldSpace(picture->boundingBox().center());
        // The same point that tapNode() taps, so the comparison covers the place the other tests
        // rely on.
        engine::Vec2 box = centreOf(root);
        EXPECT_NEAR(seen.x, box.x, 1.0f) << name;
        EXPECT_NEAR(seen.y, box.y, 1.0f) << name;
        // A picture shrunk to nothing could still have its centre in the right place, so its scale
        // is checked as well.
        EXPECT_GT(picture->scaleX(), 0.5f) << name << " is shown";
    }
    EXPECT_TRUE(warnings().empty()) << warnings().front();
}

// The looping animations really move something in each character and in the water.
TEST_F(MainMenuTest, CharactersAndWaterMove) {
    showTitle();
    const char* const roots[] = {"girl_0", "girl_1", "boy", "water"};
    // Position, rotation, scale and opacity of every node of the subtree.
    auto pose = [](const char* name) {
        std::vector<float> values;
        // An explicit stack walks the subtree in the same order each time, so two poses can be
        // compared value by value. A missing root puts a null on the stack, which is skipped and
        // leaves the result empty.
        std::vector<engine::Node*> stack{find(name)};
        while (!stack.empty()) {
            engine::Node* n = stack.back();
            stack.pop_back();
            if (!n) continue;
            // Six values per node, so a change in any one of them anywhere in the subtree counts
            // as movement.
            values.insert(values.end(), {n->position().x, n->position().y, n->rotation(), n->scaleX(), n->scaleY(),
                                         static_cast<float>(n->opacity())});
            for (const auto& c : n->children()) stack.push_back(c.get());
        }
        return values;
    };
    stepTo(40);
    std::vector<std::vector<float>> before;
    for (const char* r : roots) before.push_back(pose(r));
    steps(20);
    for (std::size_t i = 0; i < std::size(roots); ++i) {
        // Two empty poses would be equal and be reported as standing still, so a missing root is
        // named first.
        ASSERT_FALSE(before[i].empty()) << roots[i] << " is missing";
        EXPECT_NE(before[i], pose(roots[i])) << roots[i] << " stands still";
    }
}

}  // namespace
}  // namespace gametest
