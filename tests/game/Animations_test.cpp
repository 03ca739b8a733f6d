// The scene utilities every scene inherits: the touch gate, the scene change, the geometry helpers,
// the random opaque point and a few of the node animations.
#include <cstdint>
#include <vector>

#include "GameFixture.hpp"
#include "engine/scene/Sprite.hpp"

namespace gametest {
namespace {

// Puts a probe layer in a running scene, calls one scene helper on it and reads the outcome from
// node state, the return value, the settings, the log or the trace. Tests of timed or layer-bound
// helpers begin with stage(), then step a counted number of frames, so the expected frames below
// depend on the steps taken before a call. Pictures for the pixel tests are built in memory by
// halfOpaqueSprite(), so their alpha is known exactly. The geometry helpers are static and are
// called without a probe.
class AnimationsTest : public GameTest {
protected:
    // A probe layer on stage in a running scene.
    ProbeScene* stage() {
        engine::Scene* scene = engine::Scene::create("ProbeScene");
        ProbeScene* probe = ProbeScene::create();
        scene->addChild(probe);
        engine::Director::instance().runWithScene(scene);
        return probe;
    }
    // A picture whose left half is opaque and right half fully transparent (or all transparent).
    static engine::Sprite* halfOpaqueSprite(int w, int h, bool anyOpaque) {
        // Zero bytes are transparent black, so only the opaque half needs writing.
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w * h * 4), 0);
        // With anyOpaque false the loop ends at once and the whole picture stays clear.
        for (int y = 0; y < h && anyOpaque; ++y)
            for (int x = 0; x < w / 2; ++x) {
                // Rows follow each other, four bytes a pixel: in a picture 100 wide, x 0 of row 1
                // starts at byte 400.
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
    // Building the probe opens the gate in the settings; this second reset takes that value away
    // again, so the next check reads a key that is really missing.
    engine::Settings::instance().reset();
    EXPECT_TRUE(probe->isSceneTouchEnable()) << "a missing key reads as open";
    probe->disableSceneTouch();
    EXPECT_FALSE(probe->isSceneTouchEnable());
    // A gate closed by one scene does not survive the next scene's construction.
    ProbeScene::create();
    // The gate is shared through the settings, not held by a scene object: building a second probe
    // opens it for the first one too.
    EXPECT_TRUE(probe->isSceneTouchEnable());
}

TEST_F(AnimationsTest, RunSceneFadesForHalfASecond) {
    ProbeScene* probe = stage();
    // Three steps are taken first, so the change enters on frame 4. The 0.5 s fade is 15 frames at
    // 30 fps, which puts the ready event on frame 19, within the 20 steps that follow.
    steps(3);
    probe->runScene(engine::Scene::create("Next"));
    steps(20);
    EXPECT_EQ(firstFrame("scene", "name", "Next"), 4);
    EXPECT_EQ(firstFrame("scene_ready", "name", "Next"), 4 + 15);
}

TEST(AnimationsGeometry, QuadrantOfAPointAroundAnother) {
    struct Case {
        engine::Vec2 a, b;
        int expected;
    };
    // y grows upwards: 1 is below left of b, 2 below right, 3 above right, 4 above left. A point
    // sharing b's x or y, or both, lies in no quadrant and gives 0.
    const Case cases[] = {
        {{0, 0}, {1, 1}, 1}, {{2, 0}, {1, 1}, 2}, {{2, 2}, {1, 1}, 3}, {{0, 2}, {1, 1}, 4},
        {{1, 1}, {1, 5}, 0}, {{3, 5}, {1, 5}, 0}, {{1, 1}, {1, 1}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Animations::getQuardent(c.a, c.b), c.expected)
            << "(" << c.a.x << ", " << c.a.y << ") around (" << c.b.x << ", " << c.b.y << ")";
}

// A is 90 + θ, θ being the slope of the line from the centre. At 45° that equals 180 − θ, so the
// last case tells the two apart: 173.2 across and 100 up is θ = 30, A = 120, and right and above
// gives 120 + 180 = 300.
TEST_F(AnimationsTest, AngleAroundTheScreenCentre) {
    struct Case {
        engine::Vec2 p;
        float expected;
    };
    // 45° from the centre (480, 320) gives θ = 45, A = 135.
    const Case cases[] = {
        {{580, 420}, 315},  // right and above: A + 180
        {{580, 220}, -135}, // right and below: −A
        {{380, 420}, 405},  // left and above: 540 − A
        {{380, 220}, 135},  // left and below: A
        {{480, 100}, 0},    {{100, 320}, 0}, {{480, 320}, 0},  // on an axis through the centre
        {{480 + 100 * 1.7320508f, 420}, 300},  // θ = 30
    };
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
    // The parent's scale applies to the child's offset: 100 + 10 × 2 = 120 and 50 + 10 × 2 = 70.
    EXPECT_EQ(r.origin, (engine::Vec2{120, 70}));
    EXPECT_EQ(r.size, (engine::Size{40, 30})) << "the size is not scaled";
}

TEST_F(AnimationsTest, RandomPointLandsOnOpaquePixels) {
    ProbeScene* probe = stage();
    engine::Sprite* sprite = halfOpaqueSprite(100, 60, true);
    sprite->setPosition(300, 200);
    probe->addChild(sprite);
    engine::Rect box = sprite->boundingBox();
    // The point is random, so one draw proves little: a pick that ignored alpha would have to hit
    // the left half 40 times running. The box spans x 250 to 350, so the points must stay below
    // 301; the small margins allow for rounding to pixels.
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
    // The search has to end though no pixel qualifies; it falls back to the sprite's position and
    // logs that once.
    EXPECT_EQ(probe->randomPoint(sprite), (engine::Vec2{200, 100}));
    EXPECT_EQ(logsContaining("no opaque pixel"), 1u);
}

TEST_F(AnimationsTest, RemovedNodeSlidesOutAndJumpsAway) {
    ProbeScene* probe = stage();
    engine::Node* node = engine::Node::create();
    node->setPosition(100, 100);
    probe->addChild(node);
    // The node is already shaking when it is removed, so the exact place checked at the end also
    // shows that the shake no longer moves it.
    probe->shakeNode(node, 5, 0, 0.1f);
    probe->removeNodeFromScreen(node, 0.5f);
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
    node->setColor({10, 20, 30});
    // Ten frames put the scaling under way, so the reset has a running action to stop as well as a
    // colour to restore.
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
    // Half a cycle is 0.3 s, 9 frames: the node is then at its full offset, (50 + 10, 50 + 4).
    // With the 27 frames below it has run 36, two cycles of 18.
    steps(framesFor(0.3));
    EXPECT_NEAR(node->position().x, 60, 1e-3);
    EXPECT_NEAR(node->position().y, 54, 1e-3);
    steps(framesFor(0.3) * 3);
    EXPECT_NEAR(node->position().x, 50, 1e-3) << "after two whole cycles";
    EXPECT_EQ(node->runningActionCount(), 1u) << "it goes on";
}

}  // namespace
}  // namespace gametest
