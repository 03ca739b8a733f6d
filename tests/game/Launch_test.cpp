// From launch to the title: the application object, Policy's settings, the splash and its timers.
#include <algorithm>

#include "GameFixture.hpp"
#include "shell/AppDelegate.hpp"
#include "shell/MainMenu.hpp"
#include "shell/Splash.hpp"

namespace gametest {
namespace {

// Frames of the launch at 30 fps. Policy runs at once on frame 0; a scene requested on frame k
// (with no fade running) enters on frame k, and its 0.5 s fade ends 15 frames later.
constexpr std::uint64_t kSplashEnters = 12;                          // 0.4 s
// 12 + 15 = 27. The constants build on one another, so a change to one moves all that follow.
constexpr std::uint64_t kSplashReady = kSplashEnters + 15;
constexpr std::uint64_t kJingle = kSplashReady + 30;                 // 1.0 s after the fade-in
// 12 + 150 + 30 = 192: the 5 s count from the splash's entry, not from the end of its fade.
constexpr std::uint64_t kTitleEnters = kSplashEnters + 150 + 30;     // 5.0 s on stage, then 1.0 s
constexpr std::uint64_t kTitleReady = kTitleEnters + 15;
// 192 + 15 + 30 = 237, one second after the title has faded in.
constexpr std::uint64_t kWelcome = kTitleReady + 30;

// Holds the application object for the whole test, so a test can launch it, step frames, and still
// send it background and foreground calls.
class LaunchTest : public GameTest {
protected:
    void launch() {
        // The application adds the search paths itself.
        engine::FileUtils::instance().clearSearchPaths();
        app.initGLContextAttrs();
        // launch() has to return void, because gtest's ASSERT macros leave the function they stand
        // in with a plain return.
        ASSERT_TRUE(app.applicationDidFinishLaunching());
    }
    AppDelegate app;
};

TEST_F(LaunchTest, ScenesFollowEachOtherAtTheirTimes) {
    launch();
    // Five frames beyond the last expected event, so that a scene event following it closely would
    // show in the count.
    stepTo(kTitleReady + 5);
    struct Expected {
        const char* ev;
        const char* scene;
        std::uint64_t frame;
    };
    const Expected expected[] = {
        {"scene", "Policy", 0},          {"scene_ready", "Policy", 0},       {"scene", "Splash", kSplashEnters},
        {"scene_ready", "Splash", kSplashReady}, {"scene", "MainMenu", kTitleEnters}, {"scene_ready", "MainMenu", kTitleReady},
    };
    std::vector<engine::TraceEvent> flow;
    for (const auto& e : trace())
        if (e.ev == "scene" || e.ev == "scene_ready") flow.push_back(e);
    // The sizes must agree before the loop, which uses one index for both lists.
    ASSERT_EQ(flow.size(), std::size(expected));
    for (std::size_t i = 0; i < flow.size(); ++i) {
        EXPECT_EQ(flow[i].ev, expected[i].ev) << "event " << i;
        EXPECT_EQ(flow[i]["name"].asString(), expected[i].scene) << "event " << i;
        EXPECT_EQ(flow[i].frame, expected[i].frame)
            << expected[i].ev << " " << expected[i].scene << ": expected frame " << expected[i].frame << ", got " << flow[i].frame;
    }
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(warnings().empty()) << "first warning: " << warnings().front();
}

TEST_F(LaunchTest, PolicyWritesTheTenLaunchSettingsBeforeIsAdLoaded) {
    launch();
    const std::vector<std::string> launchSettings = {
        "scaleY=false",     "adData=0",          "soundState=true", "effectState=true", "firstStart=true",
        "touchState=true",  "bannerAllowed=false", "useCase=2",     "load=5",           "show=1",
        "isAdLoaded=false",
    };
    std::vector<std::string> writes = settingWrites();
    // std::search wants an unbroken run: another write among these, or two of them swapped, makes
    // it fail.
    auto at = std::search(writes.begin(), writes.end(), launchSettings.begin(), launchSettings.end());
    ASSERT_NE(at, writes.end()) << "the launch settings in order, then isAdLoaded, not found among " << writes.size()
                                << " writes";
    EXPECT_EQ(at + static_cast<long>(launchSettings.size()), writes.end()) << "isAdLoaded must be the last write before the first frame";
    // No step has been taken since launch(), so all the writes belong to frame 0.
    for (const auto& e : eventsOf("setting")) EXPECT_EQ(e.frame, 0u) << e.json;
}

TEST_F(LaunchTest, SplashClearsThePromotionCacheMarkersWhileBuilt) {
    launch();
    stepTo(kSplashEnters);
    const std::vector<std::string> markers = {
        "rulesMetaResponce=NULL", "rulesExitMetaResponce=NULL", "exitImagePath=NULL",
        "adImagePath=NULL",       "newImagePath=NULL",          "laodingImages=true",
        "downloadAdImageComplete=false", "downloadExitImageComplete=false", "downloadThumbImageComplete=false",
    };
    std::vector<std::string> all = settingWrites();
    // Writes of the launch come before this run and others may follow it, so it is looked for
    // anywhere in the list, but still unbroken and in order.
    auto at = std::search(all.begin(), all.end(), markers.begin(), markers.end());
    ASSERT_NE(at, all.end()) << "the nine marker writes in order were not found";
    auto settings = eventsOf("setting");
    // Both lists hold the setting events in trace order, so the position found in one is valid in
    // the other.
    EXPECT_EQ(settings[static_cast<std::size_t>(at - all.begin())].frame, kSplashEnters)
        << "the splash is built on the frame Policy asks for it";
}

TEST_F(LaunchTest, JingleAndTitleSoundsComeAtTheirMoments) {
    launch();
    stepTo(kWelcome + 2);
    EXPECT_EQ(firstFrame("effect", "file", "allPubSounds/quorvel-studio.mp3"), static_cast<long long>(kJingle));
    // The music starts as the title enters, on frame 192, while the welcome waits for the fade and
    // one second more, frame 237.
    EXPECT_EQ(firstFrame("music", "file", "bg.mp3"), static_cast<long long>(kTitleEnters));
    EXPECT_EQ(firstFrame("effect", "file", "sounds/welcome.mp3"), static_cast<long long>(kWelcome));
    auto music = eventsWith("music", "file", "bg.mp3");
    ASSERT_FALSE(music.empty());
    EXPECT_TRUE(music.front()["loop"].asBool()) << "the title's music loops";
}

TEST_F(LaunchTest, SoundSwitchedOffInAnEarlierRunIsOnAgain) {
    // Stored before the launch, as an earlier run would leave it; Policy then writes
    // soundState=true, and the title's music starts on its usual frame.
    engine::Settings::instance().setBool("soundState", false);
    launch();
    stepTo(kTitleEnters);
    EXPECT_EQ(firstFrame("music", "file", "bg.mp3"), static_cast<long long>(kTitleEnters));
}

TEST_F(LaunchTest, BackgroundFreezesTheSplashTimer) {
    launch();
    // Frame 100 lies within the splash's 5 s wait, which runs from frame 12 to 162.
    stepTo(100);
    app.applicationDidEnterBackground();
    // The frame counter goes on in the background but the splash's timer does not, so the title
    // moves by exactly these 300 frames, from 192 to 492.
    steps(300);
    app.applicationWillEnterForeground();
    stepTo(kTitleEnters + 300 + 1);
    EXPECT_EQ(firstFrame("scene", "name", "MainMenu"), static_cast<long long>(kTitleEnters + 300));
}

TEST_F(LaunchTest, ApplicationSetsTheDesignSpaceAndSearchPathsInOrder) {
    // A wrong size is set first, so the 960 × 640 below can only come from the launch.
    engine::Director::instance().setDesignSize({100, 100});
    launch();
    EXPECT_EQ(engine::Director::instance().designSize(), (engine::Size{960, 640}));
    EXPECT_EQ(engine::Director::instance().framesPerSecond(), 30);
    const std::vector<std::string> expected = {"Armatures", "misc", "scenes", "sounds", "starsPop", "promotion"};
    std::vector<std::string> got;
    for (const std::string& p : engine::FileUtils::instance().searchPaths()) {
        // Each path is cut to its last folder, so the check does not depend on where the resources
        // lie. Trailing slashes go first, or the last part would be empty; a name without a slash
        // is kept whole, since npos + 1 is 0.
        std::string name = p;
        while (!name.empty() && name.back() == '/') name.pop_back();
        got.push_back(name.substr(name.find_last_of('/') + 1));
    }
    EXPECT_EQ(got, expected);
    const GLContextAttrs& gl = requestedGLContextAttrs();
    EXPECT_EQ((std::vector<int>{gl.redBits, gl.greenBits, gl.blueBits, gl.alphaBits, gl.depthBits, gl.stencilBits}),
              (std::vector<int>{8, 8, 8, 8, 24, 8}));
}

// The splash alone, to request the title twice.
TEST_F(GameTest, SplashLeavesForTheTitleOnlyOnce) {
    engine::Director::instance().runWithScene(Splash::createScene());
    // The cast relies on the splash layer being the first child of the scene that createScene()
    // builds.
    auto* splash = static_cast<Splash*>(running()->children().front().get());
    splash->loadNextScene();
    splash->loadNextScene();
    EXPECT_TRUE(splash->isNextSceneRequested());
    // 150 + 30 + 20 = 200 frames also cover the splash's own 5 s timer, a third request that must
    // not add a second title or log line.
    steps(framesFor(5.0) + framesFor(1.0) + 20);
    EXPECT_EQ(eventsWith("scene", "name", "MainMenu").size(), 1u);
    EXPECT_EQ(logsContaining("Splash: loading the next scene"), 1u);
}

}  // namespace
}  // namespace gametest
