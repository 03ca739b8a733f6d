// The script runner on a small scene built here: taps land on the centre of the node's on-screen
// box, drags and rubs deliver their moves, waits keep exact time, an until sees events caused by
// the step before it, and every step that cannot be done fails the run with a message naming it.
#include <gtest/gtest.h>

#include "engine/actions/Actions.hpp"
#include "engine/base/Trace.hpp"
#include "engine/input/EventDispatcher.hpp"
#include "engine/scene/Director.hpp"
#include "engine/scene/Scene.hpp"
#include "proj.linux/ScriptRunner.hpp"

namespace {

using engine::Director;
using engine::Vec2;
using host::ScriptRunner;

// The tests feed JSON scripts to a ScriptRunner and compare what reaches the scene with what the
// script asked for. The fixture builds a small node tree and puts listeners on it that note each
// touch with its place and frame; run() loads a script and drives it to its end. Tests then read
// the touches, the runner's state and error, the Director's frame count and the Trace. Director,
// Trace and EventDispatcher are shared by the process, so SetUp starts from a reset Director and
// an empty trace. Some tests call advance() and step() themselves, to change the scene while a
// script waits.
struct TouchRecord {
    enum Phase { Began, Moved, Ended } phase;
    Vec2 at;
    std::uint64_t frame;
};

// Holds the scene, the record of its touches and one runner. The node pointers do not own
// anything: the tree does, so they are of no use once the scene has been replaced or the Director
// reset.
class ScriptRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::instance().reset();
        engine::Trace::instance().clear();
        engine::Trace::instance().setRecording(true);
        scene_ = engine::Scene::create("TestScene");
        // panel at (300, 100) scaled 2: its child "btn" at (10, 10), 20×10, shows at (320, 120)–(360, 140).
        engine::Node* btns = addNode(scene_, "btns", {0, 0}, {960, 640});
        engine::Node* panel = addNode(btns, "panel", {300, 100}, {100, 100});
        panel->setScale(2);
        button_ = addNode(panel, "btn", {10, 10}, {20, 10});
        // Its centre is (700, 350), the target of the drag and rub tests.
        surface_ = addNode(scene_, "surface", {600, 300}, {200, 100});
        // Its centre is (120, 520), where drags and rubs from "tool" go down.
        tool_ = addNode(scene_, "tool", {100, 500}, {40, 40});
        // Builds layer/deep/a/b for the node path test. The nodes have no size, since they are
        // looked up and never touched.
        engine::Node* deep = addNode(addNode(scene_, "layer", {0, 0}, {0, 0}), "deep", {0, 0}, {0, 0});
        addNode(addNode(deep, "a", {0, 0}, {0, 0}), "b", {0, 0}, {0, 0});
        listenEverywhere(scene_);
        Director::instance().runWithScene(scene_);
    }
    void TearDown() override {
        Director::instance().reset();
        engine::Trace::instance().setRecording(false);
        engine::Trace::instance().clear();
    }

    // Hands the new node to its parent and returns a plain pointer into the tree, so calls can be
    // nested to build a chain from the outside in.
    static engine::Node* addNode(engine::Node* parent, const char* name, Vec2 position, engine::Size size) {
        engine::Node* n = engine::Node::create();
        n->setContentSize(size);
        n->setPosition(position);
        parent->addChild(n, 0, name);
        return n;
    }

    // One listener that claims every touch and records it; an "effect" trace event on each end, as
    // a game's sound would be.
    void listenEverywhere(engine::Node* owner) {
        engine::TouchListener* l = engine::TouchListener::create();
        l->swallowTouches = true;
        // Copied into each handler below, and it holds the fixture's this, so the listeners must
        // not be called after the fixture is gone.
        auto record = [this](TouchRecord::Phase p, const engine::Touch& t) {
            touches_.push_back({p, t.location, Director::instance().frame()});
        };
        l->onBegan = [record](const engine::Touch& t) {
            record(TouchRecord::Began, t);
            // Claims the touch; without this its moves and its end would not be delivered to this
            // listener.
            return true;
        };
        l->onMoved = [record](const engine::Touch& t) { record(TouchRecord::Moved, t); };
        l->onEnded = [record](const engine::Touch& t) {
            record(TouchRecord::Ended, t);
            engine::Trace::instance().emit("effect", {{"file", "pop.mp3"}, {"loop", false}, {"id", 1}});
        };
        engine::EventDispatcher::instance().addTouchListener(l, owner);
        engine::KeyboardListener* k = engine::KeyboardListener::create();
        // Adds 1 for a released Back key and 0 for another key. Presses are not counted.
        k->onKeyReleased = [this](engine::KeyCode code) { backReleased_ += code == engine::KeyCode::Back; };
        engine::EventDispatcher::instance().addKeyboardListener(k, owner);
    }

    // May be called more than once in a test, since loading a new script starts runner_ afresh. At
    // 30 frames a second the default limit of 600 frames is 20 s of virtual time, which keeps a
    // script that never ends from hanging the test.
    ScriptRunner::State run(const std::string& json, std::uint64_t maxFrames = 600) {
        EXPECT_TRUE(runner_.loadText(json, "test.json")) << runner_.error();
        return runner_.runToEnd(maxFrames);
    }

    std::size_t count(TouchRecord::Phase p) const {
        std::size_t n = 0;
        for (const auto& t : touches_) n += t.phase == p;
        return n;
    }

    engine::Scene* scene_ = nullptr;
    engine::Node* button_ = nullptr;
    engine::Node* surface_ = nullptr;
    engine::Node* tool_ = nullptr;
    std::vector<TouchRecord> touches_;
    int backReleased_ = 0;
    ScriptRunner runner_;
};

// The box on screen runs from (320, 120) to (360, 140), so its centre is (340, 130). Using the
// button's own position or size without the panel's offset and scale would miss it.
TEST_F(ScriptRunnerTest, TapGoesDownAndUpAtTheCentreOfTheNodesOnScreenBox) {
    ASSERT_EQ(run(R"([{"tap": "btns/panel/btn"}])"), ScriptRunner::State::Passed) << runner_.error();
    ASSERT_EQ(touches_.size(), 2u) << "expected a down and an up";
    EXPECT_EQ(touches_[0].phase, TouchRecord::Began);
    EXPECT_EQ(touches_[1].phase, TouchRecord::Ended);
    for (const auto& t : touches_) {
        EXPECT_FLOAT_EQ(t.at.x, 340) << "expected x 340, got " << t.at.x;
        EXPECT_FLOAT_EQ(t.at.y, 130) << "expected y 130, got " << t.at.y;
    }
    // The up comes one frame later, so the scene gets a step in which the button is held down.
    EXPECT_EQ(touches_[1].frame, touches_[0].frame + 1) << "expected a frame step between down and up";
}

TEST_F(ScriptRunnerTest, TapAtAPointUsesDesignSpaceAsGiven) {
    ASSERT_EQ(run(R"([{"tap": [480, 320]}])"), ScriptRunner::State::Passed) << runner_.error();
    ASSERT_EQ(touches_.size(), 2u);
    EXPECT_EQ(touches_[0].at, Vec2(480, 320));
}

TEST_F(ScriptRunnerTest, DragMovesInEvenStepsFromTheFirstNodeToTheSecond) {
    ASSERT_EQ(run(R"([{"drag": "tool", "to": "surface", "steps": 4}])"), ScriptRunner::State::Passed)
        << runner_.error();
    ASSERT_EQ(touches_.size(), 6u) << "expected down, 4 moves, up";
    EXPECT_EQ(touches_.front().at, Vec2(120, 520));
    EXPECT_EQ(count(TouchRecord::Moved), 4u);
    // The first of four moves covers a quarter of the way: 120 + 580 * 0.25 = 265. The down itself
    // is not one of the steps.
    EXPECT_FLOAT_EQ(touches_[1].at.x, 120 + (700 - 120) * 0.25f);
    EXPECT_EQ(touches_[4].at, Vec2(700, 350)) << "the last move reaches the target's centre";
    EXPECT_EQ(touches_.back().phase, TouchRecord::Ended);
    EXPECT_EQ(touches_.back().at, Vec2(700, 350));
}

// The touch starts on one node and works on another, as when a tool is picked up and rubbed over a
// surface.
TEST_F(ScriptRunnerTest, RubGoesDownOnFromAndMovesOnlyInsideTheTarget) {
    ASSERT_EQ(run(R"([{"rub": "surface", "from": "tool", "moves": 50}])"), ScriptRunner::State::Passed)
        << runner_.error();
    ASSERT_EQ(count(TouchRecord::Moved), 50u);
    EXPECT_EQ(touches_.front().at, Vec2(120, 520)) << "down at the centre of \"from\"";
    engine::Rect box{600, 300, 200, 100};
    float minX = 1e9f, maxX = -1e9f;
    for (const auto& t : touches_) {
        // The down is on the tool, outside the surface, so it is left out. The up is checked along
        // with the moves.
        if (t.phase == TouchRecord::Began) continue;
        EXPECT_TRUE(box.containsPoint(t.at)) << "move at (" << t.at.x << ", " << t.at.y << ") is outside the target";
        minX = std::min(minX, t.at.x);
        maxX = std::max(maxX, t.at.x);
    }
    // The surface is 200 wide, so the rub has to cover more than half of it; moves that stay near
    // one spot would pass the box check alone.
    EXPECT_GT(maxX - minX, 100) << "expected the rub to sweep across the surface, got a width of " << maxX - minX;
}

// The "at" numbers count from the frame the step starts on, one for the down, one for each path
// point and one for the up. The drag starts on frame 3, so [0, 1, 1, 4, 4] gives 3, 4, 4, 7, 7.
// The tap starts on the frame of the drag's last touch, so its [0, 0] gives 7 and 7.
TEST_F(ScriptRunnerTest, TimedStepsDeliverEachTouchOnItsFrameAndTheNextStepMayShareTheLast) {
    ASSERT_EQ(run(R"([{"frames": 3},
                     {"drag": [100, 100], "path": [[110, 100], [120, 101], [130, 102]], "to": [131, 90],
                      "at": [0, 1, 1, 4, 4]},
                     {"tap": [5, 6], "at": [0, 0]},
                     {"frames": 2}])"),
              ScriptRunner::State::Passed)
        << runner_.error();
    // The frame a touch is seen in is the count before its step: down on 3, two moves on 4, the
    // last move and the up on 7, the tap's down and up on 7 as well.
    std::vector<std::pair<TouchRecord::Phase, std::uint64_t>> got;
    // The handlers run inside a step, when the Director's count has already gone up, so 1 is taken
    // off to get the frame the script meant.
    for (const TouchRecord& t : touches_) got.emplace_back(t.phase, t.frame - 1);
    std::vector<std::pair<TouchRecord::Phase, std::uint64_t>> want = {
        {TouchRecord::Began, 3}, {TouchRecord::Moved, 4}, {TouchRecord::Moved, 4}, {TouchRecord::Moved, 7},
        {TouchRecord::Ended, 7}, {TouchRecord::Began, 7}, {TouchRecord::Ended, 7}};
    EXPECT_EQ(got, want);
    ASSERT_EQ(touches_.size(), 7u);
    EXPECT_EQ(touches_[3].at, Vec2(130, 102));
    EXPECT_EQ(touches_[4].at, Vec2(131, 90)) << "the up is at \"to\", not at the last move";
    // The drag and the tap end on frame 7 and the last step adds 2. A frame spent between steps
    // would show up here.
    EXPECT_EQ(Director::instance().frame(), 9u) << "the last {\"frames\": 2} ends on frame 9";
}

TEST_F(ScriptRunnerTest, TimedStepsDoNotWaitForAFadeAndTheKeyKeepsItsLength) {
    // From here on scene_ is on its way out, so this test taps a point instead of one of the
    // fixture's nodes.
    Director::instance().replaceScene(engine::Scene::create("NextScene"), engine::secondsToMicros(0.5));
    // The change of scene takes effect in a step, so inTransition() is true only after this one.
    Director::instance().step();
    ASSERT_TRUE(Director::instance().inTransition());
    std::uint64_t start = Director::instance().frame();
    ASSERT_EQ(run(R"([{"tap": [5, 6], "at": [0, 1]}])"), ScriptRunner::State::Passed) << runner_.error();
    // Offsets 0 and 1 take two frames, while the fade needs 15 (0.5 s at 30 a second), so it must
    // still be running afterwards.
    EXPECT_EQ(Director::instance().frame() - start, 2u) << "posted on its own frames, not after the fade";
    EXPECT_TRUE(Director::instance().inTransition());
    while (Director::instance().inTransition()) Director::instance().step();

    int pressed = 0, released = 0;
    std::uint64_t pressedAt = 0, releasedAt = 0;
    engine::KeyboardListener* k = engine::KeyboardListener::create();
    k->onKeyPressed = [&](engine::KeyCode) { pressedAt = Director::instance().frame(), ++pressed; };
    k->onKeyReleased = [&](engine::KeyCode) { releasedAt = Director::instance().frame(), ++released; };
    // Owned by the scene now running, because the fixture's keyboard listener belongs to the scene
    // that was replaced.
    engine::EventDispatcher::instance().addKeyboardListener(k, Director::instance().runningScene());
    ASSERT_EQ(run(R"([{"key": "back", "at": [0, 3]}])"), ScriptRunner::State::Passed) << runner_.error();
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(released, 1);
    // The difference is compared, not the frames themselves, since the fade has already used up a
    // number of them.
    EXPECT_EQ(releasedAt - pressedAt, 3u) << "released three frames after the press";
}

// 0.1 s is 3 frames at 30 a second, so ten waits make 30. If each wait began by losing a frame or
// a rounding rest, the ten would end later than the single wait of 1 s.
TEST_F(ScriptRunnerTest, TenShortWaitsEndOnTheSameFrameAsOneLongWait) {
    std::string ten = "[";
    for (int i = 0; i < 10; ++i) ten += std::string(i ? "," : "") + R"({"wait": 0.1})";
    ten += "]";
    ASSERT_EQ(run(ten), ScriptRunner::State::Passed);
    std::uint64_t tenFrames = Director::instance().frame();
    // Sets the frame count back to 0, so both runs are measured from the same start. No scene is
    // running after this, and a plain wait does not need one.
    Director::instance().reset();
    ScriptRunner one;
    ASSERT_TRUE(one.loadText(R"([{"wait": 1.0}])"));
    ASSERT_EQ(one.runToEnd(600), ScriptRunner::State::Passed);
    EXPECT_EQ(tenFrames, Director::instance().frame()) << "expected both to take 30 frames";
    EXPECT_EQ(tenFrames, 30u);
}

// The tap's up emits the "effect" event before the until has begun. A search that started only
// with the until itself would miss it and time out after 0.1 s, or 3 frames.
TEST_F(ScriptRunnerTest, UntilSeesTheEventThatTheStepBeforeCaused) {
    EXPECT_EQ(run(R"([{"tap": "tool"}, {"until": "effect", "file": "pop.mp3", "within": 0.1}])"),
              ScriptRunner::State::Passed)
        << runner_.error();
}

// A condition is looked at before any frame is stepped, so one that is already true costs no time.
TEST_F(ScriptRunnerTest, UntilTheRunningSceneHoldsAtOnce) {
    EXPECT_EQ(run(R"([{"until": "scene", "is": "TestScene", "within": 0.1}])"), ScriptRunner::State::Passed);
    EXPECT_EQ(Director::instance().frame(), 0u) << "expected no frame to pass";
}

// Steps are numbered from 1 in messages. The wait of 0.2 s and the limit of 0.5 s add up to 0.7 s,
// 700000 microseconds or 21 frames, so the limit counts from the start of the until and not from
// the start of the script.
TEST_F(ScriptRunnerTest, UntilThatTimesOutFailsNamingTheStep) {
    ASSERT_EQ(run(R"([{"wait": 0.2}, {"until": "effect", "file": "never.mp3", "within": 0.5}])"),
              ScriptRunner::State::Failed);
    const std::string& e = runner_.error();
    EXPECT_NE(e.find("test.json: step 2"), std::string::npos) << "got: " << e;
    EXPECT_NE(e.find("time-out"), std::string::npos) << "got: " << e;
    EXPECT_EQ(Director::instance().time(), 700000) << "expected the failure at 0.7 s of virtual time";
    bool logged = false;
    for (const auto& ev : engine::Trace::instance().events())
        logged = logged || (ev.ev == "log" && ev["text"].asString().find("script failed") == 0);
    EXPECT_TRUE(logged) << "expected a `log` trace line for the failure";
}

// "btns" exists and "nothing" does not, so the message has to name the part of the path that
// failed, while the warn carries the whole path. The run stops at step 2, and the last wait is not
// reached.
TEST_F(ScriptRunnerTest, AStepNamingNoNodeFailsWithAWarn) {
    ASSERT_EQ(run(R"([{"wait": 0.1}, {"tap": "btns/nothing/btn"}, {"wait": 1}])"), ScriptRunner::State::Failed);
    EXPECT_NE(runner_.error().find("step 2"), std::string::npos) << runner_.error();
    EXPECT_NE(runner_.error().find("no child \"nothing\" under \"btns\""), std::string::npos) << runner_.error();
    EXPECT_TRUE(touches_.empty()) << "nothing may be touched";
    std::size_t warns = 0;
    for (const auto& ev : engine::Trace::instance().events())
        warns += ev.ev == "warn" && ev["name"].asString() == "btns/nothing/btn";
    EXPECT_EQ(warns, 1u);
    // Stays on the step that failed, counted from 1 as in the message.
    EXPECT_EQ(runner_.currentStep(), 2u);
}

TEST_F(ScriptRunnerTest, KeyBackReachesTheKeyboardListener) {
    ASSERT_EQ(run(R"([{"key": "back"}])"), ScriptRunner::State::Passed);
    EXPECT_EQ(backReleased_, 1);
}

// An object is written out as compact JSON with its keys in the order of the script, "b" before
// "a" here. A string is passed on without being parsed, so a script can also send text that is not
// JSON.
TEST_F(ScriptRunnerTest, HostStepsSendTheObjectAsJsonTextAndRawTextAsGiven) {
    ASSERT_EQ(run(R"([{"host": {"calling_method_name": "onCloseReturn", "calling_method_params": {"b": 1, "a": "x"}}},
                     {"host": "{not json"}])"),
              ScriptRunner::State::Passed);
    std::vector<std::string> in;
    for (const auto& ev : engine::Trace::instance().events())
        if (ev.ev == "host_in") in.push_back(ev["json"].asString());
    ASSERT_EQ(in.size(), 2u);
    EXPECT_EQ(in[0], R"({"calling_method_name":"onCloseReturn","calling_method_params":{"b":1,"a":"x"}})");
    EXPECT_EQ(in[1], "{not json");
}

TEST_F(ScriptRunnerTest, ScreenshotStepsCallTheHandlerWithTheName) {
    std::vector<std::string> names;
    // The handler refers to a local of this test, so runner_ must not run another script once the
    // test body has ended.
    runner_.setScreenshotHandler([&](const std::string& n) { names.push_back(n); });
    ASSERT_EQ(run(R"([{"screenshot": "first"}, {"screenshot": "second"}])"), ScriptRunner::State::Passed);
    EXPECT_EQ(names, (std::vector<std::string>{"first", "second"}));
}

// Each case pairs a script with a part of the message it must give. Checks cover the whole script
// at load, so a bad second step is refused before the first one runs.
TEST_F(ScriptRunnerTest, MalformedScriptsAreRefusedBeforeAnythingRuns) {
    struct Case {
        const char* json;
        const char* messagePart;
    };
    // Times are limited to a day, 86400 s, and frame offsets to the same day: 86400 * 30 =
    // 2592000. Huge values such as 9.3e12 s must be refused before conversion, since 9.3e18
    // microseconds do not fit in a signed 64-bit number. 86401e-70 begins with digits above the
    // limit but is almost zero, so it has to fail at the lower end. A drag with one path point
    // needs three "at" numbers: down, move and up.
    const Case cases[] = {
        {"[{\"tap\": ", "not valid JSON"},
        {"{\"tap\": \"a\"}", "a JSON array of steps"},
        {"[{\"tap\": 5}]", "step 1"},
        {"[{\"wait\": 1}, {\"wait\": -1}]", "step 2"},
        {"[{\"drag\": \"a\"}]", "needs \"to\""},
        {"[{\"tap\": \"a\", \"wait\": 1}]", "does one thing"},
        {"[{\"key\": \"home\"}]", "\"key\" must be \"back\""},
        {"[{\"tap\": \"a//b\"}]", "node path"},
        {"[{\"tap\": [1]}]", "node path or a point"},
        {"[{\"until\": \"node\"}]", "\"is\": a node path"},
        {"[{\"until\": \"settled\", \"is\": \"TestScene\"}]", "takes only \"within\""},
        {"[{\"until\": \"scene\", \"within\": 0}]", "within"},
        {"[{\"wait\": 1e300}]", "from 0 to 86400"},
        {"[{\"wait\": 86400.5}]", "from 0 to 86400"},
        {"[{\"wait\": 1}, {\"wait\": 9.3e12}]", "step 2"},
        {"[{\"until\": \"scene\", \"within\": 1e300}]", "to 86400"},
        {"[{\"until\": \"scene\", \"within\": 86401}]", "to 86400"},
        {"[{\"until\": \"scene\", \"within\": 86401e-70}]", "from 0.000001"},
        {"[{\"rub\": \"a\", \"from\": \"b\", \"moves\": 0}]", "moves"},
        {"[{\"tap\": \"a\", \"stpes\": 3}]", "unexpected key \"stpes\""},
        {"[{\"jump\": 1}]", "no step kind"},
        {"[{\"wait\": 1, \"wait\": 2}]", "not valid JSON"},
        {"[{\"frames\": 0}]", "whole number of frames from 1"},
        {"[{\"frames\": 1.5}]", "whole number of frames from 1"},
        {"[{\"tap\": [1, 2], \"at\": [0]}]", "\"at\" must list 2 whole frame numbers"},
        {"[{\"tap\": [1, 2], \"at\": [1, 2]}]", "from 0"},
        {"[{\"tap\": [1, 2], \"at\": [0, 3, 2]}]", "must list 2"},
        {"[{\"key\": \"back\", \"at\": [0, 5, 4]}]", "never going back"},
        {"[{\"key\": \"back\", \"at\": [0, 2592001]}]", "at most 2592000"},
        {"[{\"drag\": [1, 2], \"to\": [3, 4], \"path\": [[1, 2]], \"steps\": 3}]", "not both"},
        {"[{\"drag\": [1, 2], \"to\": [3, 4], \"path\": [\"a\"]}]", "list of points"},
        {"[{\"drag\": [1, 2], \"to\": [3, 4], \"path\": [[1, 2]], \"at\": [0, 1]}]", "must list 3"},
        {"[{\"rub\": \"a\", \"from\": \"b\", \"at\": [0, 1]}]", "unexpected key \"at\""},
    };
    for (const Case& c : cases) {
        // A fresh runner for each case, so that a Failed state or message cannot be left over from
        // the case before.
        ScriptRunner r;
        EXPECT_FALSE(r.loadText(c.json, "bad.json")) << c.json << ": expected a refusal";
        EXPECT_EQ(r.state(), ScriptRunner::State::Failed) << c.json;
        EXPECT_NE(r.error().find(c.messagePart), std::string::npos)
            << c.json << ": expected \"" << c.messagePart << "\" in the message, got \"" << r.error() << "\"";
    }
    EXPECT_TRUE(touches_.empty());
    // The limits themselves are allowed: 86400 is accepted for both a wait and a "within". The
    // script is only loaded, not run.
    ScriptRunner longest;
    EXPECT_TRUE(longest.loadText(R"([{"wait": 86400}, {"until": "scene", "within": 86400}])", "day.json"))
        << "a day is the longest wait allowed: " << longest.error();
}

// A file that cannot be read is reported through the return value and error(), as a malformed
// script is.
TEST_F(ScriptRunnerTest, AMissingScriptFileFails) {
    EXPECT_FALSE(runner_.loadFile("/nonexistent/script.json"));
    EXPECT_NE(runner_.error().find("cannot read"), std::string::npos) << runner_.error();
}

TEST_F(ScriptRunnerTest, UntilNodeWaitsForTheNodeToAppear) {
    // Loaded without run(), because the test has to add the node while the script is waiting.
    ASSERT_TRUE(runner_.loadText(R"([{"until": "node", "is": "overlay/next", "within": 2}])"));
    for (int i = 0; i < 10; ++i) {
        // The runner goes first and the scene is stepped after it, once for each frame. Ten frames
        // are a third of a second, well within the limit of 2 s.
        runner_.advance();
        Director::instance().step();
    }
    EXPECT_EQ(runner_.state(), ScriptRunner::State::Running);
    // Added below "tool", not directly below the scene: the first name of a path is searched for
    // at any depth.
    addNode(addNode(tool_, "overlay", {0, 0}, {0, 0}), "next", {0, 0}, {0, 0});
    // One look is enough, with no step of the Director in between.
    runner_.advance();
    EXPECT_EQ(runner_.state(), ScriptRunner::State::Passed);
}

// Settled: no fade running, no ad overlay ("adLoading") anywhere in the running scene, and the
// scene's entrance over (no action that ends by itself on its layers).
TEST_F(ScriptRunnerTest, UntilSettledWaitsForTheAdOverlayToGo) {
    constexpr std::uint64_t kOverlayFrames = 10;
    // Placed under "tool" to show that the overlay is found however deep it sits in the scene.
    engine::Node* overlay = addNode(tool_, "adLoading", {0, 0}, {960, 640});
    ASSERT_TRUE(runner_.loadText(R"([{"until": "settled", "within": 2}])"));
    for (std::uint64_t i = 0; i < kOverlayFrames; ++i) {
        runner_.advance();
        Director::instance().step();
    }
    EXPECT_EQ(runner_.state(), ScriptRunner::State::Running) << "expected a wait while the ad overlay is up";
    overlay->removeFromParent();
    runner_.advance();
    EXPECT_EQ(runner_.state(), ScriptRunner::State::Passed) << runner_.error();
    // The ten waiting frames and no more: the script passes on the first look after the overlay
    // has gone.
    EXPECT_EQ(Director::instance().frame(), kOverlayFrames);
}

// A scene change: settled once its 0.5 s fade is over (15 frames at 30 a second).
TEST_F(ScriptRunnerTest, UntilSettledHoldsOnTheFrameTheFadeEnds) {
    engine::Scene* next = engine::Scene::create("NextScene");
    Director::instance().replaceScene(next, engine::secondsToMicros(0.5));
    Director::instance().step();  // the fade starts after the frame's actions, as after a tap
    ASSERT_TRUE(Director::instance().inTransition());
    // Taken after the step that started the fade, so that step is not part of the 15 frames
    // counted below.
    std::uint64_t changedAt = Director::instance().frame();
    EXPECT_EQ(run(R"([{"until": "settled", "within": 2}])"), ScriptRunner::State::Passed) << runner_.error();
    EXPECT_FALSE(Director::instance().inTransition());
    EXPECT_EQ(Director::instance().frame() - changedAt, 15u) << "expected it to hold on the frame the fade ends";
}

// An overlay that never goes fails the run with the reason.
TEST_F(ScriptRunnerTest, UntilSettledFailsWithTheReasonWhenTheAdOverlayStays) {
    addNode(tool_, "adLoading", {0, 0}, {960, 640});
    // The limit is well below the 600 frames run() allows, so the failure comes from the until and
    // its own message.
    ASSERT_EQ(run(R"([{"until": "settled", "within": 0.5}])"), ScriptRunner::State::Failed);
    EXPECT_NE(runner_.error().find("not settled within 0.500 s: the ad overlay is still up"), std::string::npos)
        << runner_.error();
}

// The entrance: an action of the scene's layer that ends by itself holds it up; a repeat does not,
// and an entrance that lasts fails the run with the reason.
TEST_F(ScriptRunnerTest, UntilSettledWaitsForTheScenesEntranceToEnd) {
    engine::Node* layer = addNode(scene_, "entrance", {0, 0}, {960, 640});
    // A repeat that counted as part of the entrance would keep the scene unsettled for good, and
    // the script would time out after 2 s.
    layer->runAction(engine::repeatForever(engine::delay(0.2)));
    layer->runAction(engine::delay(0.5));
    EXPECT_EQ(run(R"([{"until": "settled", "within": 2}])"), ScriptRunner::State::Passed) << runner_.error();
    EXPECT_EQ(Director::instance().frame(), 15u) << "expected it to hold as the 0.5 s entrance ends";

    // Outlasts the limit of 0.5 s by far. It goes on the same layer after the first entrance has
    // ended, so it alone holds the scene up.
    layer->runAction(engine::delay(60));
    ScriptRunner entering;
    ASSERT_TRUE(entering.loadText(R"([{"until": "settled", "within": 0.5}])"));
    ASSERT_EQ(entering.runToEnd(600), ScriptRunner::State::Failed);
    EXPECT_NE(entering.error().find("not settled within 0.500 s: its entrance still runs"), std::string::npos)
        << entering.error();
}

// "a/b" is found because "a" may lie at any depth and "b" is its direct child. "deep/b" is not, as
// "b" is a grandchild of "deep", and "layer/a" fails for the same reason.
TEST_F(ScriptRunnerTest, NodePathsSearchTheFirstNameDeepAndTheRestAsDirectChildren) {
    struct Case {
        const char* path;
        const char* expected;  // name of the node found, or null
    };
    const Case cases[] = {
        {"deep", "deep"},    {"a/b", "b"},         {"deep/a/b", "b"},    {"btn", "btn"},
        {"deep/b", nullptr}, {"layer/a", nullptr}, {"missing", nullptr},
    };
    for (const Case& c : cases) {
        std::string problem;
        engine::Node* n = host::resolveNodePath(scene_, c.path, &problem);
        if (c.expected) {
            ASSERT_NE(n, nullptr) << c.path << ": expected " << c.expected << ", got nothing (" << problem << ")";
            EXPECT_EQ(n->name(), c.expected) << c.path;
        } else {
            // The text after << is only evaluated when the check fails, so n->name() is not called
            // on a null node.
            EXPECT_EQ(n, nullptr) << c.path << ": expected nothing, got " << n->name();
            // A failed lookup must also fill in problem, the text a maintainer gets to see when a
            // path is wrong.
            EXPECT_FALSE(problem.empty()) << c.path << ": expected a reason";
        }
    }
}

}  // namespace
