// The scene utilities every scene inherits: the touch gate, the scene change, the node animations,
// the geometry helpers, the random opaque point, the sparkles, the random expression, the frame
// animation and the blur shader.
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/render/ProgramState.hpp"
#include "engine/scene/Sprite.hpp"
#include "tests/support/GameFixture.hpp"

namespace gametest {
namespace {

class AnimationsTest : public GameTest {
protected:
    // A probe layer on stage in a running scene.
    ProbeScene* stage() {
        // The probe is a child of a plain scene, not the running scene itself. Each call makes a
        // new scene and runs it, so nodes of an earlier stage() are no longer on show.
        engine::Scene* scene = engine::Scene::create("ProbeScene");
        ProbeScene* probe = ProbeScene::create();
        scene->addChild(probe);
        engine::Director::instance().runWithScene(scene);
        return probe;
    }
    // A picture whose left half is opaque and right half fully transparent (or all transparent).
    static engine::Sprite* halfOpaqueSprite(int w, int h, bool anyOpaque) {
        // Zero-filled pixels are fully transparent, so with anyOpaque false the loop below has
        // nothing to do and the picture stays clear.
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w * h * 4), 0);
        for (int y = 0; y < h && anyOpaque; ++y)
            for (int x = 0; x < w / 2; ++x) {
                // Rows follow one another with four bytes a pixel: in a picture 100 wide, pixel
                // (3, 2) starts at byte (2 * 100 + 3) * 4 = 812. The fourth byte, the alpha, is
                // what makes the left half opaque.
                std::uint8_t* p = &rgba[static_cast<std::size_t>((y * w + x) * 4)];
                p[0] = 255, p[1] = 0, p[2] = 0, p[3] = 255;
            }
        auto* texture = engine::make<engine::Texture>("probe", w, h, std::move(rgba), false);
        return engine::Sprite::createWithTexture(texture);
    }
};

TEST_F(AnimationsTest, GateIsOpenOnAFreshInstallAndEverySceneReopensIt) {
    EXPECT_TRUE(engine::Settings::instance().getBool("touchState", true));
    engine::Settings::instance().reset();  // key absent
    ProbeScene* probe = stage();
    // Building the probe opens the gate, so the settings are emptied again after stage().
    // Otherwise the check below could read a stored value and not the default for a missing key.
    engine::Settings::instance().reset();
    EXPECT_TRUE(probe->isSceneTouchEnable()) << "a missing key reads as open";
    probe->disableSceneTouch();
    EXPECT_FALSE(probe->isSceneTouchEnable());
    // A gate closed by one scene does not survive the next scene's construction.
    ProbeScene::create();
    EXPECT_TRUE(probe->isSceneTouchEnable());
}

TEST_F(AnimationsTest, BothSceneChangesFadeForHalfASecond) {
    using Change = void (Animations::*)(engine::Scene*);
    for (Change change : {&Animations::runScene, &Animations::runWithInterScene}) {
        // The test framework runs SetUp() once per test, not once per loop round. Calling it here
        // starts each round afresh, which the absolute frame numbers below rely on; the other
        // tests that loop over cases do the same.
        SetUp();
        ProbeScene* probe = stage();
        steps(3);
        (probe->*change)(engine::Scene::create("Next"));
        steps(20);
        // Three frames have run when the change is asked for, so the new scene appears on frame 4.
        // Half a second at 30 frames a second is 15 frames, so it is ready on frame 19, and the 20
        // steps reach frame 23.
        EXPECT_EQ(firstFrame("scene", "name", "Next"), 4);
        EXPECT_EQ(firstFrame("scene_ready", "name", "Next"), 4 + 15);
    }
}

TEST(AnimationsGeometry, QuadrantOfAPointAroundAnother) {
    struct Case {
        engine::Vec2 a, b;
        int expected;
    };
    // Numbering starts with a below and to the left of b and goes round by below right, above
    // right and above left: (2, 0) lies right of and below (1, 1), which gives 2. Sharing an x or
    // a y with b gives 0, and so does the same point.
    const Case cases[] = {
        {{0, 0}, {1, 1}, 1}, {{2, 0}, {1, 1}, 2}, {{2, 2}, {1, 1}, 3}, {{0, 2}, {1, 1}, 4},
        {{1, 1}, {1, 5}, 0}, {{3, 5}, {1, 5}, 0}, {{1, 1}, {1, 1}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Animations::getQuardent(c.a, c.b), c.expected)
            << "(" << c.a.x << ", " << c.a.y << ") around (" << c.b.x << ", " << c.b.y << ")";
}

TEST_F(AnimationsTest, AngleAroundTheScreenCentre) {
    struct Case {
        engine::Vec2 p;
        float expected;
    };
    // 45° from the centre (480, 320) gives θ = 45, A = 135.
    const Case cases[] = {
        {{580, 420}, 315},   // right and above: A + 180
        {{580, 220}, -135},  // right and below: −A
        {{380, 420}, 405},   // left and above: 540 − A
        {{380, 220}, 135},   // left and below: A
        {{480, 100}, 0},
        {{100, 320}, 0},
        {{480, 320}, 0},                       // on an axis through the centre
        {{480 + 100 * 1.7320508f, 420}, 300},  // θ = 30
    };
    // The last case is the one that fixes how A follows from θ. Its offsets are 173.2 and 100, so
    // θ = 30, A = 90 + 30 = 120 and the result is 120 + 180 = 300. At 45° the formulas 90 + θ and
    // 180 − θ both give 135 and could not be told apart.
    for (const Case& c : cases)
        EXPECT_NEAR(Animations::getAngle(c.p), c.expected, 1e-3) << "(" << c.p.x << ", " << c.p.y << ")";
}

TEST_F(AnimationsTest, ChildRectMapsOnlyTheOrigin) {
    engine::Node* parent = engine::Node::create();
    parent->setPosition(100, 50);
    parent->setScale(2.0f);
    engine::Node* child = engine::Node::create();
    child->setContentSize({40, 30});
    child->setPosition(10, 10);
    parent->addChild(child);
    engine::Rect r = Animations::getChildRect(parent, child);
    // The child's position goes through the parent's transform: 100 + 2 * 10 = 120 and 50 + 2 * 10
    // = 70. Its size is taken as it is, so it stays 40 by 30 although it covers 80 by 60 on
    // screen.
    EXPECT_EQ(r.origin, (engine::Vec2{120, 70}));
    EXPECT_EQ(r.size, (engine::Size{40, 30})) << "the size is not scaled";
}

TEST_F(AnimationsTest, RandomPointLandsOnOpaquePixels) {
    ProbeScene* probe = stage();
    engine::Sprite* sprite = halfOpaqueSprite(100, 60, true);
    sprite->setPosition(300, 200);
    probe->addChild(sprite);
    engine::Rect box = sprite->boundingBox();
    // The box spans x 250 to 350 and y 170 to 230, with the opaque half left of x 300; the bounds
    // allow a pixel or two of rounding. One draw that ignored transparency would pass by luck half
    // the time, but forty in a row practically never would.
    for (int i = 0; i < 40; ++i) {
        engine::Vec2 p = probe->randomPoint(sprite);
        EXPECT_LT(p.x, box.midX() + 1) << "picked a transparent pixel at x " << p.x;
        EXPECT_GE(p.x, box.minX() - 2);
        EXPECT_GE(p.y, box.minY() - 2);
        EXPECT_LE(p.y, box.maxY());
    }
}

TEST_F(AnimationsTest, RandomPointOnAClearSpriteGivesUpAtItsCentre) {
    ProbeScene* probe = stage();
    engine::Sprite* sprite = halfOpaqueSprite(50, 50, false);
    sprite->setPosition(200, 100);
    probe->addChild(sprite);
    // With no opaque pixel to find, the search has to end by itself. It answers the sprite's
    // centre, which is its position, and leaves one log line.
    EXPECT_EQ(probe->randomPoint(sprite), (engine::Vec2{200, 100}));
    EXPECT_EQ(logsContaining("no opaque pixel"), 1u);
}

TEST_F(AnimationsTest, RemovedNodeSlidesOutAndJumpsAway) {
    ProbeScene* probe = stage();
    engine::Node* node = engine::Node::create();
    node->setPosition(100, 100);
    probe->addChild(node);
    // A repeating shake is already running when the removal starts, so the exact end position
    // checked below also shows that the shake no longer shifts the node.
    probe->shakeNode(node, 5, 0, 0.1f);
    probe->removeNodeFromScreen(node, 0.5f);
    // One frame short of two 0.5 s spans the node is still right of its start. The two steps after
    // that go past the end, where it is parked off screen and made invisible.
    steps(framesFor(0.5) + framesFor(0.5) - 1);
    EXPECT_GT(node->position().x, 100) << "still sliding";
    steps(2);
    EXPECT_EQ(node->position(), (engine::Vec2{-1000, 960}));
    EXPECT_EQ(node->opacity(), 0);
}

TEST_F(AnimationsTest, ResetNodeStopsItsAnimationsAndRestoresIt) {
    ProbeScene* probe = stage();
    engine::Node* node = engine::Node::create();
    probe->addChild(node);
    probe->scaleUpDown(node, 0.2f, 1.2f, 0.9f);
    // Colour is changed by hand and scale by the running animation, so the reset has to restore
    // both as well as stop the action.
    node->setColor({10, 20, 30});
    steps(10);
    probe->reSetNode(node);
    EXPECT_EQ(node->runningActionCount(), 0u);
    EXPECT_EQ(node->scaleX(), 1.0f);
    EXPECT_EQ(node->color(), engine::Color3B::white());
}

TEST_F(AnimationsTest, ShakeReturnsToItsPlaceAfterEachCycle) {
    ProbeScene* probe = stage();
    engine::Node* node = engine::Node::create();
    node->setPosition(50, 50);
    probe->addChild(node);
    probe->shakeNodeEase(node, 10, 4, 0.3f);
    steps(framesFor(0.3));
    EXPECT_NEAR(node->position().x, 60, 1e-3);
    EXPECT_NEAR(node->position().y, 54, 1e-3);
    // A cycle is 0.3 s out and 0.3 s back. The first 0.3 s reached the far point, 50 + 10 and 50 +
    // 4, and three more make 1.2 s, which is two whole cycles.
    steps(framesFor(0.3) * 3);
    EXPECT_NEAR(node->position().x, 50, 1e-3) << "after two whole cycles";
    EXPECT_EQ(node->runningActionCount(), 1u) << "it goes on";
}

class AnimationsOps : public AnimationsTest {
protected:
    // A node on a probe layer at the origin, with no size, so its box is its position.
    engine::Node* nodeAt(engine::Vec2 p) {
        // Puts a new scene on stage at each call, so a node from an earlier call is no longer in
        // the running scene.
        probe_ = stage();
        engine::Node* node = engine::Node::create();
        node->setPosition(p);
        probe_->addChild(node);
        return node;
    }
    // The places the sparkle takes, one a cycle (0.2 s grow and turn, 0.2 s shrink, 0.2 s wait).
    static std::vector<engine::Vec2> sparklePlaces(engine::Sprite* sparkle, int cycles) {
        // The starting place is included, so 20 cycles give 21 places. A cycle is 0.6 s, 18
        // frames, so each sample falls at the same point of the cycle as the first one.
        std::vector<engine::Vec2> places{sparkle->position()};
        for (int i = 0; i < cycles; ++i) {
            steps(18);
            places.push_back(sparkle->position());
        }
        return places;
    }
    // Null until nodeAt() has run. Tests that call stage() themselves keep the probe in a local
    // variable.
    ProbeScene* probe_ = nullptr;
};

// What a repeating animation shows at chosen frames of its cycle (30 frames a second from its start).
TEST_F(AnimationsOps, RepeatingAnimationsKeepTheirCycles) {
    struct Sample {
        std::uint64_t frame;
        float value;
    };
    // start sets the animation going, read takes the one value it changes, and samples must be in
    // rising frame order because the test only steps forward.
    struct Case {
        const char* what;
        std::function<void(Animations&, engine::Node&)> start;
        std::function<float(const engine::Node&)> read;
        std::vector<Sample> samples;
    };
    auto x = [](const engine::Node& n) { return n.position().x; };
    // The samples catch both the turning points and the repeat. In shakeNodeRandom the shake takes
    // 30 frames and the rest 90, a cycle of 120: frames 60 and 119 fall in the rest, and the
    // second peak comes on 120 + 15 = 135. In scaleUpDown the cycle is 60 frames, so frame 90
    // shows the same scale as frame 30.
    const Case cases[] = {
        {"shakeNode 10 px in 0.5 s and back",
         [](Animations& a, engine::Node& n) { a.shakeNode(&n, 10, 0, 0.5f); },
         x,
         {{15, 110}, {30, 100}, {45, 110}, {60, 100}}},
        {"shakeNodeRandom rests 3 s after each shake",
         [](Animations& a, engine::Node& n) { a.shakeNodeRandom(&n, 10, 0, 0.5f); },
         x,
         {{15, 110}, {30, 100}, {60, 100}, {119, 100}, {135, 110}, {150, 100}}},
        {"eyeBlink shows for 0.05 + 0.5 s, hides for 5 s",
         [](Animations& a, engine::Node& n) {
             // Starting invisible makes the first 255 the work of eyeBlink and not the node's
             // default.
             n.setOpacity(0);
             a.eyeBlink(&n, 0.5f);
         },
         [](const engine::Node& n) { return static_cast<float>(n.opacity()); },
         {{2, 255}, {16, 255}, {18, 0}, {100, 0}, {167, 0}, {170, 255}, {184, 255}, {186, 0}}},
        {"scaleUpDown reaches s1 at half its cycle and s2 at its end",
         [](Animations& a, engine::Node& n) { a.scaleUpDown(&n, 0.5f, 1.2f, 0.8f); },
         [](const engine::Node& n) { return n.scaleX(); },
         {{30, 1.2f}, {60, 0.8f}, {90, 1.2f}, {120, 0.8f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        engine::Node* node = nodeAt({100, 100});
        c.start(*probe_, *node);
        for (const Sample& s : c.samples) {
            stepTo(s.frame);
            EXPECT_NEAR(c.read(*node), s.value, 1e-2) << "on frame " << s.frame << ": expected " << s.value;
        }
        EXPECT_EQ(node->runningActionCount(), 1u) << "it goes on";
    }
}

TEST_F(AnimationsOps, IMoverPullsTheNodeFromItsRestTowardsTheTarget) {
    struct Case {
        const char* what;
        engine::Vec2 at, target, expected;
    };
    // The node's position is taken through its own transform: a node at (100, 100) on a layer at
    // the origin answers (200, 200).
    const Case cases[] = {
        {"target above right", {100, 100}, {600, 400}, {50 + 10 * 400 / 760.0f, 50 + 10 * 200 / 440.0f}},
        {"target below left", {100, 100}, {0, 0}, {50 + 10 * -200 / 760.0f, 50 + 10 * -200 / 440.0f}},
        {"target on the same vertical: the node is put at that point", {100, 100}, {200, 500}, {200, 200}},
        {"target on the same horizontal", {100, 100}, {20, 200}, {200, 200}},
        {"at the right edge the rest x is kept", {480, 100}, {100, 600}, {50, 50 + 10 * 400 / 440.0f}},
    };
    // The step from the rest is 10 * (target − position) / (distance from the position to the
    // right or top edge). For the first case the position reads as (200, 200), so the distances
    // are 960 − 200 = 760 and 640 − 200 = 440, and the node lands near (55.26, 54.55). In the last
    // case the position reads as x 960, the distance is 0, and x stays at its rest of 50.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        engine::Node* node = nodeAt(c.at);
        // Gives iMover a running action to stop; without it the count of 0 below would prove
        // nothing.
        probe_->shakeNode(node, 5, 5, 0.2f);
        probe_->iMover(10, node, {50, 50}, c.target);
        EXPECT_EQ(node->runningActionCount(), 0u) << "its actions are stopped";
        EXPECT_NEAR(node->position().x, c.expected.x, 1e-3);
        EXPECT_NEAR(node->position().y, c.expected.y, 1e-3);
    }
}

TEST_F(AnimationsOps, CollisionIsTheOverlapOfTheTwoBoxes) {
    ProbeScene* probe = stage();
    engine::Sprite* a = halfOpaqueSprite(40, 40, true);
    engine::Sprite* b = halfOpaqueSprite(40, 40, true);
    probe->addChild(a);
    probe->addChild(b);
    struct Case {
        engine::Vec2 b;
        bool expected;
    };
    // Each box is 40 wide around its position, so a covers 80 to 120 both ways. With b at (130,
    // 110) they overlap by 10 and 30 pixels. At x 141 b begins at 121, one pixel past a, and at y
    // 30 it ends at 50, well below a.
    for (const Case& c :
         {Case{{130, 110}, true}, Case{{100, 100}, true}, Case{{141, 100}, false}, Case{{100, 30}, false}}) {
        a->setPosition(100, 100);
        b->setPosition(c.b);
        EXPECT_EQ(Animations::checkCollosion(a, b), c.expected) << "b at (" << c.b.x << ", " << c.b.y << ")";
    }
}

TEST_F(AnimationsOps, SparkleTwinklesAtRandomScreenPlacesForever) {
    ProbeScene* probe = stage();
    engine::Sprite* sparkle = halfOpaqueSprite(8, 8, true);
    probe->addChild(sparkle);
    probe->randomSparkle(sparkle);
    steps(6);
    EXPECT_NEAR(sparkle->scaleX(), 1.1f, 1e-3) << "grown after 0.2 s";
    EXPECT_NEAR(sparkle->rotation(), 180.0f, 1e-2) << "turned half round";
    steps(6);
    EXPECT_NEAR(sparkle->scaleX(), 0.0f, 1e-3) << "gone after 0.4 s";
    // Waits out the last 0.2 s so that sparklePlaces() begins on a whole cycle, 18 frames from the
    // start.
    steps(6);
    std::vector<engine::Vec2> places = sparklePlaces(sparkle, 20);
    std::set<std::pair<float, float>> distinct;
    for (engine::Vec2 p : places) {
        EXPECT_GE(p.x, 50);
        EXPECT_LT(p.x, 50 + 860);
        EXPECT_GE(p.y, 75);
        EXPECT_LT(p.y, 75 + 540);
        distinct.insert({p.x, p.y});
    }
    // The threshold leaves room for a few repeats among the 21 places while still failing a
    // sparkle that stays put or moves between a handful of spots.
    EXPECT_GT(distinct.size(), 15u) << "a new place each cycle";
    EXPECT_EQ(sparkle->runningActionCount(), 1u);
}

TEST_F(AnimationsOps, SparkleOnASpriteStaysOnItsOpaquePart) {
    ProbeScene* probe = stage();
    engine::Sprite* area = halfOpaqueSprite(100, 60, true);
    area->setPosition(300, 200);
    probe->addChild(area);
    engine::Sprite* sparkle = halfOpaqueSprite(8, 8, true);
    probe->addChild(sparkle);
    probe->randomSparkleOnSprite(sparkle, area);
    engine::Rect box = area->boundingBox();
    // No frame has run yet, so the first place read is the one randomSparkleOnSprite itself gave
    // the sparkle. It must already lie on the opaque half.
    std::vector<engine::Vec2> places = sparklePlaces(sparkle, 20);
    std::set<std::pair<float, float>> distinct;
    for (engine::Vec2 p : places) {
        EXPECT_LT(p.x, box.midX() + 1) << "a transparent place at x " << p.x;
        EXPECT_GE(p.x, box.minX() - 2);
        EXPECT_GE(p.y, box.minY() - 2);
        EXPECT_LE(p.y, box.maxY());
        distinct.insert({p.x, p.y});
    }
    EXPECT_GT(distinct.size(), 15u);
}

TEST_F(AnimationsOps, RandomExpressionSaysOneOfFourSoundsAThirdOfTheTime) {
    ProbeScene* probe = stage();
    constexpr int kCalls = 300;
    // All calls are made before the first step, so their waits start together and the sounds can
    // fall on two frames only. The five extra steps below leave a margin after the 1 s wait.
    for (int i = 0; i < kCalls; ++i) probe->playRandomExpression(probe);
    steps(framesFor(1.0) + 5);
    std::set<std::string> names;
    std::set<std::uint64_t> frames;
    auto played = eventsOf("effect");
    for (const auto& e : played) {
        names.insert(e["file"].asString());
        frames.insert(e.frame);
        EXPECT_FALSE(e["loop"].asBool());
    }
    EXPECT_EQ(names,
              (std::set<std::string>{"sounds/ex_1.mp3", "sounds/ex_2.mp3", "sounds/ex_3.mp3", "sounds/ex_4.mp3"}));
    EXPECT_EQ(frames, (std::set<std::uint64_t>{1, static_cast<std::uint64_t>(framesFor(1.0))}))
        << "after no wait or after 1 s";
    // A third of 300 is 100, with a standard deviation of about 8. The limits of 60 and 140 lie
    // almost five deviations away, so chance alone will hardly ever fail the test.
    EXPECT_GT(played.size(), 60u) << "expected about " << kCalls / 3 << " of " << kCalls;
    EXPECT_LT(played.size(), 140u) << "expected about " << kCalls / 3 << " of " << kCalls;
    // Two more seconds, longer than the longest wait, would bring out a call that plays again.
    steps(60);
    EXPECT_EQ(eventsOf("effect").size(), played.size()) << "each call plays once at most";
}

TEST_F(AnimationsOps, FrameAnimationShowsEachPictureInTurnAndStops) {
    struct Case {
        bool reverse;
        std::vector<int> shown;  // the picture on frames 2, 5, 8 of each repeat
    };
    for (const Case& c : {Case{false, {0, 1, 2, 0, 1, 2}}, Case{true, {2, 1, 0, 2, 1, 0}}}) {
        SCOPED_TRACE(c.reverse ? "reverse" : "forward");
        SetUp();
        ProbeScene* probe = stage();
        // The sprite starts with a picture that is not in the animation, so the match on frame 2
        // shows that the first picture was really set.
        engine::Sprite* sprite = engine::Sprite::create("home.png");
        probe->addChild(sprite);
        probe->playAnimation(sprite, 3, "dressUp/item_0/", 0.1f, 2, c.reverse);
        // Each picture stays for 0.1 s, 3 frames, so a round takes 9 and the samples sit inside
        // each picture's time, away from the changes. The second round repeats them 9 frames
        // later: 2, 5, 8 become 11, 14, 17. Both rounds are over by frame 18, and frame 20 checks
        // the stop.
        const std::uint64_t sampleFrames[] = {2, 5, 8, 11, 14, 17};
        for (std::size_t i = 0; i < std::size(sampleFrames); ++i) {
            stepTo(sampleFrames[i]);
            std::string expected = "dressUp/item_0/" + std::to_string(c.shown[i]) + ".png";
            // Textures are compared by pointer, so the sprite must show the very object the cache
            // holds under that name.
            EXPECT_EQ(sprite->texture(), engine::TextureCache::instance().get(expected))
                << "on frame " << sampleFrames[i] << ": expected " << expected << ", got " << sprite->texture()->name();
        }
        stepTo(20);
        EXPECT_EQ(sprite->runningActionCount(), 0u) << "two rounds, then it stops";
        // The message is evaluated only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(warnings().empty()) << warnings().front();
    }
}

TEST_F(AnimationsOps, BlurGivesTheSpriteTheBlurShaderAndItsUniforms) {
    struct Case {
        const char* what;
        bool strong;
        float blurRadius;
    };
    // makeNodeBlur is given 3 and still expected to set 10; initGLProgram takes no radius and sets
    // 1.
    for (const Case& c : {Case{"initGLProgram", false, 1.0f}, Case{"makeNodeBlur", true, 10.0f}}) {
        SCOPED_TRACE(c.what);
        SetUp();
        ProbeScene* probe = stage();
        engine::Sprite* sprite = engine::Sprite::create("home.png");
        probe->addChild(sprite);
        if (c.strong)
            probe->makeNodeBlur(sprite, 3.0f);
        else
            probe->initGLProgram(sprite);
        auto* state = sprite->programState();
        ASSERT_NE(state, nullptr);
        ASSERT_NE(state->program(), nullptr);
        EXPECT_EQ(state->program()->name(), "Shaders/Blur.fsh") << "the blur shader, not the standard one";
        const engine::ProgramState::Uniform* resolution = state->uniform("resolution");
        const engine::ProgramState::Uniform* radius = state->uniform("blurRadius");
        const engine::ProgramState::Uniform* samples = state->uniform("sampleNum");
        // Each uniform is looked up by name and may be absent, so the pointers are checked before
        // their values are read. A failed ASSERT leaves the whole test, including the remaining
        // case.
        ASSERT_TRUE(resolution && radius && samples);
        EXPECT_EQ(resolution->values[0], sprite->contentSize().width);
        EXPECT_EQ(resolution->values[1], sprite->contentSize().height);
        EXPECT_EQ(radius->values[0], c.blurRadius) << "the radius argument is not used";
        EXPECT_EQ(samples->values[0], 7.0f);
        EXPECT_TRUE(warnings().empty()) << warnings().front();
    }
}

}  // namespace
}  // namespace gametest
