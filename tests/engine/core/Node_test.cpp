// Node transforms, bounding boxes, space conversions and lookups.
#include <gtest/gtest.h>

#include "CoreFixture.hpp"
#include "engine/scene/Sprite.hpp"

namespace {
using namespace engine;

// Objects made here belong to the release pool until retained; drain it so nothing outlives a test.
class PoolDrained : public ::testing::Test {
protected:
    void TearDown() override { ReleasePool::drain(); }
};
using NodeTransform = PoolDrained;
using NodeLookup = PoolDrained;
using NodeTree = PoolDrained;
using SpritePicture = PoolDrained;

// Rotations and scales go through floating point, so points are compared within 0.001 rather than
// exactly; the text in what tells which conversion failed.
void expectNear(Vec2 got, Vec2 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-3) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3) << what;
}

TEST_F(NodeTransform, BoundingBoxIsInTheParentsSpace) {
    RefPtr<Node> n(Node::create());
    n->setContentSize({100, 50});
    n->setAnchor({0.5f, 0.5f});
    n->setPosition(200, 100);
    // Half of 100 x 50 is (50, 25), and the anchor puts that point of the node at (200, 100). The
    // box's corner is therefore (200 - 50, 100 - 25) = (150, 75).
    EXPECT_EQ(n->boundingBox(), (Rect{150, 75, 100, 50}));
    n->setScale(2.0f);
    // Scaling keeps the anchor point fixed: the box grows to 200 x 100 and its corner moves to
    // (200 - 100, 100 - 50) = (100, 50).
    EXPECT_EQ(n->boundingBox(), (Rect{100, 50, 200, 100}));
    // Undo the scale first, or the turned box would measure 100 x 200 instead of 50 x 100.
    n->setScale(1.0f);
    n->setRotation(90);  // clockwise: the box turns on its side
    Rect r = n->boundingBox();
    EXPECT_NEAR(r.size.width, 50, 1e-3);
    EXPECT_NEAR(r.size.height, 100, 1e-3);
}

TEST_F(NodeTransform, WorldAndNodeSpacesConvertBothWays) {
    RefPtr<Node> root(Node::create());
    Node* parent = Node::create();
    Node* child = Node::create();
    root->addChild(parent);
    parent->addChild(child);
    parent->setPosition(100, 100);
    parent->setScale(2.0f, 0.5f);
    child->setPosition(10, 10);
    // The child's position is scaled by the parent and then shifted: x = 100 + 2 * 10 = 120, y =
    // 100 + 0.5 * 10 = 105.
    expectNear(child->toWorldSpace({0, 0}), {120, 105}, "child origin in world");
    expectNear(child->toNodeSpace({120, 105}), {0, 0}, "back again");
    // The same world point taken one level up gives the child's position: (120 - 100) / 2 = 10 and
    // (105 - 100) / 0.5 = 10.
    expectNear(parent->toNodeSpace({120, 105}), {10, 10}, "in the parent's space");
}

TEST_F(NodeTransform, LayerScalesAboutItsCentreWithItsCornerAtItsPosition) {
    RefPtr<Layer> layer(Layer::create());
    expectNear(layer->toWorldSpace({0, 0}), {0, 0}, "unscaled corner");
    layer->setScaleY(0.5f);
    expectNear(layer->toWorldSpace({480, 320}), {480, 320}, "centre stays");
    // With the centre fixed at y = 320, the corner lies 320 * 0.5 = 160 below it, so it lands at y
    // = 320 - 160 = 160, while x is unscaled.
    expectNear(layer->toWorldSpace({0, 0}), {0, 160}, "corner moves toward the centre");
}

TEST_F(NodeLookup, ByNameByPathAndDepthFirst) {
    RefPtr<Node> root(Node::create());
    Node* btns = Node::create();
    Node* grid = Node::create();
    Node* btn0 = Node::create();
    root->addChild(btns, 0, "btns");
    btns->addChild(grid, 0, "grid");
    grid->addChild(btn0, 0, "btn_0");
    EXPECT_EQ(root->childByName("btns"), btns);
    EXPECT_EQ(root->childByName("grid"), nullptr) << "childByName looks at direct children only";
    EXPECT_EQ(root->childByPath("btns/grid/btn_0"), btn0);
    EXPECT_EQ(root->childByPath("btns/nothing"), nullptr);
    EXPECT_EQ(root->findDescendant("btn_0"), btn0);
    EXPECT_EQ(root->findDescendant("nothing"), nullptr);
}

TEST_F(NodeTree, ChildrenDrawInZThenArrivalOrder) {
    RefPtr<Node> root(Node::create());
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    // Two children share z 2, so arrival decides between them, and the one at -1 has to come out
    // before the parent itself, which sits in the list between negative and positive children.
    root->addChild(a, 2);
    root->addChild(b, -1);
    root->addChild(c, 2);
    std::vector<const Node*> order;
    root->collectDrawOrder(order);
    EXPECT_EQ(order, (std::vector<const Node*>{b, root.get(), a, c}));
}

TEST_F(SpritePicture, MissingPictureIsAPlaceholderAndAWarn) {
    // The trace is one shared instance, so it is emptied before the sprite is made; otherwise the
    // count of one warning could include an earlier test's.
    Trace::instance().clear();
    Trace::instance().setRecording(true);
    RefPtr<Sprite> s(Sprite::create("no/such/picture.png"));
    ASSERT_TRUE(s->texture());
    EXPECT_TRUE(s->texture()->isPlaceholder());
    EXPECT_EQ(s->contentSize(), (Size{64, 64}));
    ASSERT_EQ(Trace::instance().warningCount(), 1u);
    EXPECT_EQ(Trace::instance().events().back()["name"].asString(), "no/such/picture.png");
    Trace::instance().setRecording(false);
    Trace::instance().clear();
}

}  // namespace
