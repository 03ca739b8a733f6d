// From launch to the title: the application object, Policy's settings, the splash and its timers.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "shell/AppDelegate.hpp"
#include "shell/MainMenu.hpp"
#include "shell/Splash.hpp"
#include "tests/support/GameFixture.hpp"

namespace gametest {
namespace {

// Frames of the launch at 30 fps. Policy runs at once on frame 0; a scene requested on frame k
// (with no fade running) enters on frame k, and its 0.5 s fade ends 15 frames later.
constexpr std::uint64_t kSplashEnters = 12;  // 0.4 s
// With the enter frame at 12 the constants work out as 27 for the splash ready, 57 for the jingle,
// 192 for the title entering, 207 for the title ready and 237 for the welcome voice. Each builds
// on the one before, so a changed delay moves what follows it.
constexpr std::uint64_t kSplashReady = kSplashEnters + 15;
constexpr std::uint64_t kJingle = kSplashReady + 30;              // 1.0 s after the fade-in
constexpr std::uint64_t kTitleEnters = kSplashEnters + 150 + 30;  // 5.0 s on stage, then 1.0 s
constexpr std::uint64_t kTitleReady = kTitleEnters + 15;
constexpr std::uint64_t kWelcome = kTitleReady + 30;

class LaunchTest : public GameTest {
protected:
    // An ASSERT that fails in here returns from this helper only. The failure is recorded, but the
    // calling test goes on stepping.
    void launch() {
        // The application adds the search paths itself.
        engine::FileUtils::instance().clearSearchPaths();
        // The context attributes are requested before the application starts, and
        // ApplicationSetsTheDesignSpaceAndSearchPathsInOrder reads them back after the same call.
        app.initGLContextAttrs();
        ASSERT_TRUE(app.applicationDidFinishLaunching());
    }
    AppDelegate app;
};

TEST_F(LaunchTest, ScenesFollowEachOtherAtTheirTimes) {
    launch();
    // Five frames past the last expected event, so that a scene event coming just after the title
    // is ready would also be counted.
    stepTo(kTitleReady + 5);
    struct Expected {
        const char* ev;
        const char* scene;
        std::uint64_t frame;
    };
    const Expected expected[] = {
        {"scene", "Policy", 0},
        {"scene_ready", "Policy", 0},
        {"scene", "Splash", kSplashEnters},
        {"scene_ready", "Splash", kSplashReady},
        {"scene", "MainMenu", kTitleEnters},
        {"scene_ready", "MainMenu", kTitleReady},
    };
    // Both kinds of event go into one list in trace order, so the test also proves that a scene is
    // ready before the next one enters.
    std::vector<engine::TraceEvent> flow;
    for (const auto& e : trace())
        if (e.ev == "scene" || e.ev == "scene_ready") flow.push_back(e);
    // The sizes must match before the loop, which uses one index for both lists.
    ASSERT_EQ(flow.size(), std::size(expected));
    for (std::size_t i = 0; i < flow.size(); ++i) {
        EXPECT_EQ(flow[i].ev, expected[i].ev) << "event " << i;
        EXPECT_EQ(flow[i]["name"].asString(), expected[i].scene) << "event " << i;
        EXPECT_EQ(flow[i].frame, expected[i].frame) << expected[i].ev << " " << expected[i].scene << ": expected frame "
                                                    << expected[i].frame << ", got " << flow[i].frame;
    }
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(warnings().empty()) << "first warning: " << warnings().front();
}

TEST_F(LaunchTest, PolicyWritesTheTenLaunchSettingsBeforeIsAdLoaded) {
    launch();
    // These are ten settings and then isAdLoaded, eleven strings in all. They must form one
    // unbroken run, because std::search does not skip over a foreign write between two of them.
    const std::vector<std::string> launchSettings = {
        "scaleY=false",    "adData=0",        "soundState=true",     "effectState=true",
        "firstStart=true", "touchState=true", "bannerAllowed=false", "useCase=2",
        "load=5",          "show=1",          "isAdLoaded=false",
    };
    std::vector<std::string> writes = settingWrites();
    auto at = std::search(writes.begin(), writes.end(), launchSettings.begin(), launchSettings.end());
    ASSERT_NE(at, writes.end()) << "the launch settings in order, then isAdLoaded, not found among " << writes.size()
                                << " writes";
    // No frame has been stepped since launch(), so the list ends with what the launch itself
    // wrote. The run found must reach exactly that end.
    EXPECT_EQ(at + static_cast<long>(launchSettings.size()), writes.end())
        << "isAdLoaded must be the last write before the first frame";
    for (const auto& e : eventsOf("setting")) EXPECT_EQ(e.frame, 0u) << e.json;
}

TEST_F(LaunchTest, SplashClearsThePromotionCacheMarkersWhileBuilt) {
    launch();
    stepTo(kSplashEnters);
    // The keys are compared letter for letter, so their spelling here has to stay the same as in
    // the code that writes them.
    const std::vector<std::string> markers = {
        "rulesMetaResponce=NULL",
        "rulesExitMetaResponce=NULL",
        "exitImagePath=NULL",
        "adImagePath=NULL",
        "newImagePath=NULL",
        "laodingImages=true",
        "downloadAdImageComplete=false",
        "downloadExitImageComplete=false",
        "downloadThumbImageComplete=false",
    };
    std::vector<std::string> all = settingWrites();
    auto at = std::search(all.begin(), all.end(), markers.begin(), markers.end());
    ASSERT_NE(at, all.end()) << "the nine marker writes in order were not found";
    auto settings = eventsOf("setting");
    // The position found among the writes is used as an index into the setting events. This holds
    // only while settingWrites() gives one entry per setting event, in the same order. The frame
    // checked is that of the first marker.
    EXPECT_EQ(settings[static_cast<std::size_t>(at - all.begin())].frame, kSplashEnters)
        << "the splash is built on the frame Policy asks for it";
}

TEST_F(LaunchTest, JingleAndTitleSoundsComeAtTheirMoments) {
    launch();
    // Two frames past the last of the three sounds, so the run ends at frame 239.
    stepTo(kWelcome + 2);
    EXPECT_EQ(firstFrame("effect", "file", "allPubSounds/quorvel-studio.mp3"), static_cast<long long>(kJingle));
    EXPECT_EQ(firstFrame("music", "file", "bg.mp3"), static_cast<long long>(kTitleEnters));
    EXPECT_EQ(firstFrame("effect", "file", "sounds/welcome.mp3"), static_cast<long long>(kWelcome));
    auto music = eventsWith("music", "file", "bg.mp3");
    ASSERT_FALSE(music.empty());
    EXPECT_TRUE(music.front()["loop"].asBool()) << "the title's music loops";
}

TEST_F(LaunchTest, SoundSwitchedOffInAnEarlierRunIsOnAgain) {
    // The value is stored before the launch, as an earlier run would leave it. Policy writes
    // soundState=true on frame 0, and without that write the title would start no music.
    engine::Settings::instance().setBool("soundState", false);
    launch();
    stepTo(kTitleEnters);
    EXPECT_EQ(firstFrame("music", "file", "bg.mp3"), static_cast<long long>(kTitleEnters));
}

TEST_F(LaunchTest, BackgroundFreezesTheSplashTimer) {
    launch();
    // Frame 100 lies between the splash's entry at 12 and the title's at 192, so the splash's 5.0
    // s wait is running when the application goes to the background.
    stepTo(100);
    app.applicationDidEnterBackground();
    steps(300);
    app.applicationWillEnterForeground();
    // The frame count goes on in the background while the timer stands still, so the title comes
    // at 192 + 300 = 492. A timer that kept running would bring it at 192.
    stepTo(kTitleEnters + 300 + 1);
    EXPECT_EQ(firstFrame("scene", "name", "MainMenu"), static_cast<long long>(kTitleEnters + 300));
}

TEST_F(LaunchTest, ApplicationSetsTheDesignSpaceAndSearchPathsInOrder) {
    // A wrong size is set first, so the 960 by 640 found afterwards must come from the application
    // and not from the fixture.
    engine::Director::instance().setDesignSize({100, 100});
    launch();
    EXPECT_EQ(engine::Director::instance().designSize(), (engine::Size{960, 640}));
    EXPECT_EQ(engine::Director::instance().framesPerSecond(), 30);
    const std::vector<std::string> expected = {"Armatures", "misc", "scenes", "sounds", "starsPop", "promotion"};
    std::vector<std::string> got;
    for (const std::string& p : engine::FileUtils::instance().searchPaths()) {
        std::string name = p;
        while (!name.empty() && name.back() == '/') name.pop_back();
        // Keeps the last folder name: "/a/misc/" has lost its slash by now and gives "misc". For a
        // path without a slash, npos + 1 wraps to 0 and the whole name is kept.
        got.push_back(name.substr(name.find_last_of('/') + 1));
    }
    EXPECT_EQ(got, expected);
    const GLContextAttrs& gl = requestedGLContextAttrs();
    EXPECT_EQ((std::vector<int>{gl.redBits, gl.greenBits, gl.blueBits, gl.alphaBits, gl.depthBits, gl.stencilBits}),
              (std::vector<int>{8, 8, 8, 8, 24, 8}));
}

TEST_F(LaunchTest, SplashAnimatesOnceFadedInAndFiresThePodiumWithTheJingle) {
    launch();
    stepTo(kSplashReady);
    // The splash layer is expected as the first child of the running scene. The cast gives null if
    // another kind of node stands there.
    auto* splash = dynamic_cast<Splash*>(running()->children().front().get());
    ASSERT_NE(splash, nullptr);
    EXPECT_FALSE(splash->splashTimeline()->isPlaying()) << "held at frame 0 through the fade-in";
    EXPECT_EQ(splash->splashTimeline()->currentFrame(), 0);
    // The animation starts one frame after the fade ends, at frame 28, so the checks on frame 27
    // still see it held.
    stepTo(kSplashReady + 1);
    EXPECT_TRUE(splash->splashTimeline()->isPlaying());
    EXPECT_EQ(splash->splashTimeline()->currentAnimation(), "timeLineSN");
    EXPECT_FALSE(splash->splashTimeline()->isLooping());
    EXPECT_EQ(splash->podiumParticles()->position(), (engine::Vec2{480, 270}));
    // Frames 56 and 57 enclose the moment of the jingle, which pins the particles to that exact
    // frame.
    stepTo(kJingle - 1);
    EXPECT_FALSE(splash->podiumParticles()->emitter().isEmitting()) << "the podium waits for the jingle";
    stepTo(kJingle);
    EXPECT_TRUE(splash->podiumParticles()->emitter().isEmitting()) << "fired with the jingle";
}

// A server that takes connections and never answers.
class SilentServer {
public:
    // The address is zeroed, so the port asked for is 0 and the system picks a free one, which
    // getsockname() then reads back. accept() is not called: the system completes the connection
    // from the listen queue and the client waits for an answer.
    SilentServer() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(fd_, 4) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            return;
        // Reached only when every call succeeded. After a failure the port stays 0, which the test
        // checks before it goes on.
        port_ = ntohs(addr.sin_port);
    }
    ~SilentServer() {
        // The descriptor can be open even when bind() or listen() failed, so closing depends on it
        // and not on the port.
        if (fd_ >= 0) close(fd_);
    }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

TEST_F(LaunchTest, SplashAbandonsRequestsStillPendingFiveSecondsAfterItEntered) {
    // Lives until the end of the test. If the socket closed earlier, the request could end by
    // itself before the splash abandons it.
    SilentServer server;
    ASSERT_NE(server.port(), 0) << "no local socket";
    launch();
    stepTo(kSplashEnters + 1);
    bool answered = false;
    engine::HttpRequest request;
    request.url = "http://127.0.0.1:" + std::to_string(server.port()) + "/slow";
    // The flag is captured by reference and still false at the end, which shows that abandoning a
    // request does not call its completion.
    request.onComplete = [&answered](const engine::HttpResponse&) { answered = true; };
    engine::HttpClient::shared()->send(std::move(request));
    // Frame 161 is the last one before the 5 s mark and frame 162 is the mark itself, so the two
    // counts show the request dropped on that frame.
    stepTo(kSplashEnters + 149);
    EXPECT_EQ(engine::HttpClient::shared()->pendingCount(), 1u) << "the request waits for its answer";
    stepTo(kSplashEnters + 150);
    EXPECT_EQ(engine::HttpClient::shared()->pendingCount(), 0u) << "expected the request abandoned at the 5 s mark";
    EXPECT_EQ(logsContaining("Splash: loading the next scene"), 1u);
    EXPECT_FALSE(answered);
}

// The splash alone, to request the title twice.
TEST_F(GameTest, SplashLeavesForTheTitleOnlyOnce) {
    engine::Director::instance().runWithScene(Splash::createScene());
    auto* splash = static_cast<Splash*>(running()->children().front().get());
    splash->loadNextScene();
    splash->loadNextScene();
    EXPECT_TRUE(splash->isNextSceneRequested());
    // Long enough for the splash's own 5.0 s timer and the 1.0 s after it, so a later request from
    // the timer would show as a second title too.
    steps(framesFor(5.0) + framesFor(1.0) + 20);
    EXPECT_EQ(eventsWith("scene", "name", "MainMenu").size(), 1u);
    EXPECT_EQ(logsContaining("Splash: loading the next scene"), 1u);
}

}  // namespace
}  // namespace gametest
