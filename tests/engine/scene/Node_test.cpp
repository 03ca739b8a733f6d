// Node transforms, bounding boxes, space conversions, lookups, and the tree's refusals of misuse.
#include <gtest/gtest.h>

#include <functional>

#include "engine/base/Misuse.hpp"
#include "engine/render/RenderQueue.hpp"
#include "engine/scene/Sprite.hpp"
#include "support/MisuseLogsOnly.hpp"
#include "tests/support/DirectorFixture.hpp"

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

// For points that come out of float transforms, where exact equality would be too strict.
void expectNear(Vec2 got, Vec2 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-3) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3) << what;
}

TEST_F(NodeTransform, BoundingBoxIsInTheParentsSpace) {
    RefPtr<Node> n(Node::create());
    n->setContentSize({100, 50});
    n->setAnchor({0.5f, 0.5f});
    // The anchor is the middle of the box, so its corner lies half a size back: 200 - 50 = 150 and
    // 100 - 25 = 75. At scale 2 the half sizes double as well, which gives 100 and 50.
    n->setPosition(200, 100);
    EXPECT_EQ(n->boundingBox(), (Rect{150, 75, 100, 50}));
    n->setScale(2.0f);
    EXPECT_EQ(n->boundingBox(), (Rect{100, 50, 200, 100}));
    n->setScale(1.0f);
    // Compared with a tolerance, because the sine and cosine of a right angle are not exact in
    // floats.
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
    // Different scales on the two axes show a swap. The child's origin lands at 100 + 10 * 2 = 120
    // and 100 + 10 * 0.5 = 105.
    parent->setScale(2.0f, 0.5f);
    child->setPosition(10, 10);
    expectNear(child->toWorldSpace({0, 0}), {120, 105}, "child origin in world");
    expectNear(child->toNodeSpace({120, 105}), {0, 0}, "back again");
    // The way back subtracts the position and then divides by the scale: 20 / 2 = 10 and 5 / 0.5 =
    // 10.
    expectNear(parent->toNodeSpace({120, 105}), {10, 10}, "in the parent's space");
}

TEST_F(NodeTransform, LayerScalesAboutItsCentreWithItsCornerAtItsPosition) {
    RefPtr<Layer> layer(Layer::create());
    expectNear(layer->toWorldSpace({0, 0}), {0, 0}, "unscaled corner");
    // The layer is 960 × 640 with its centre at (480, 320). Halved about that centre, the corner's
    // y becomes 320 - 320 * 0.5 = 160, and x stays as it was.
    layer->setScaleY(0.5f);
    expectNear(layer->toWorldSpace({480, 320}), {480, 320}, "centre stays");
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
    // Each part of the path is a direct child of the one before, starting below the root; one part
    // that is not found makes the whole result null.
    EXPECT_EQ(root->childByPath("btns/grid/btn_0"), btn0);
    EXPECT_EQ(root->childByPath("btns/nothing"), nullptr);
    // Unlike childByName(), this goes down the levels: btn_0 lies three below the root.
    EXPECT_EQ(root->findDescendant("btn_0"), btn0);
    EXPECT_EQ(root->findDescendant("nothing"), nullptr);
}

TEST_F(NodeTree, ChildrenDrawInZThenArrivalOrder) {
    RefPtr<Node> root(Node::create());
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    root->addChild(a, 2);
    root->addChild(b, -1);
    root->addChild(c, 2);
    std::vector<const Node*> order;
    root->collectDrawOrder(order);
    // The root takes its own place in the order: children below z 0 come before it, the others
    // after. Both a and c have z 2, so the one added first is drawn first.
    EXPECT_EQ(order, (std::vector<const Node*>{b, root.get(), a, c}));
}

TEST_F(SpritePicture, MissingPictureIsAPlaceholderAndAWarn) {
    Trace::instance().clear();
    Trace::instance().setRecording(true);
    RefPtr<Sprite> s(Sprite::create("no/such/picture.png"));
    ASSERT_TRUE(s->texture());
    EXPECT_TRUE(s->texture()->isPlaceholder());
    EXPECT_EQ(s->contentSize(), (Size{64, 64}));
    ASSERT_EQ(Trace::instance().warningCount(), 1u);
    EXPECT_EQ(Trace::instance().events().back()["name"].asString(), "no/such/picture.png");
    // The base fixture drains the pool but leaves the trace alone, so the test puts it back
    // itself.
    Trace::instance().setRecording(false);
    Trace::instance().clear();
}

// --- misuse: refused with a log line (release), stopped (debug) ---

std::vector<std::string> misuseLines() {
    std::vector<std::string> out;
    for (const TraceEvent& e : Trace::instance().events())
        if (e.ev == "log" && e["text"].asString().rfind("misuse: ", 0) == 0) out.push_back(e["text"].asString());
    return out;
}

class NodeMisuse : public PoolDrained {
protected:
    void SetUp() override {
        Trace::instance().clear();
        Trace::instance().setRecording(true);
    }
    void TearDown() override {
        // Recording stops before the base drains the pool, so what happens while the nodes die is
        // not kept for the next test.
        Trace::instance().setRecording(false);
        Trace::instance().clear();
        PoolDrained::TearDown();
    }
};

TEST_F(NodeMisuse, AChildThatCannotBeAddedIsRefusedAndNamed) {
    testsupport::MisuseLogsOnly logsOnly;
    struct Case {
        const char* what;
        // Picks the node to add from the tree built for the case, since the nodes don't exist yet
        // when the table is written.
        std::function<Node*(Node& root, Node& a, Node& b)> child;  // added to `a`
        const char* expected;                                      // in the log line
    };
    // A node added to itself is reported as having a parent already, because `a` sits under the
    // root and that check speaks first. Reaching the ancestor message takes a node without a
    // parent, which here is the root.
    const Case cases[] = {
        {"a child of it already", [](Node&, Node&, Node& b) { return &b; }, "\"b\" is a child of it already"},
        {"a child of another", [](Node& root, Node&, Node&) { return root.childByName("c"); },
         "\"c\" already has a parent"},
        {"itself", [](Node&, Node& a, Node&) { return &a; }, "\"a\" already has a parent"},
        {"its parentless root", [](Node& root, Node&, Node&) { return &root; },
         "is the node itself or one of its ancestors"},
        {"nothing", [](Node&, Node&, Node&) { return nullptr; }, "no node"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Trace::instance().clear();
        // A fresh tree for each case: the root holds `a` and `c`, and `a` holds `b`.
        RefPtr<Node> root(Node::create());
        root->setName("root");
        Node* a = Node::create();
        a->setName("a");
        Node* b = Node::create();
        b->setName("b");
        Node* other = Node::create();
        other->setName("c");
        root->addChild(a);
        root->addChild(other);
        a->addChild(b);
        Node* child = c.child(*root, *a, *b);
        // Kept before the call, so that a refused child can be shown to sit where it sat. The
        // "nothing" case has no child to ask.
        Node* parentBefore = child ? child->parent() : nullptr;
        // A z other than the 0 the nodes have, so one stored before the refusal would show.
        a->addChild(child, 5);
        ASSERT_EQ(misuseLines().size(), 1u);
        EXPECT_NE(misuseLines()[0].find("addChild to \"a\": "), std::string::npos) << misuseLines()[0];
        EXPECT_NE(misuseLines()[0].find(c.expected), std::string::npos) << misuseLines()[0];
        EXPECT_EQ(a->children().size(), 1u) << "the tree changed";
        if (child) {
            EXPECT_EQ(child->parent(), parentBefore);
            EXPECT_EQ(child->localZ(), 0) << "a refused child keeps its z";
        }
    }
}

TEST_F(NodeMisuse, AddingAChildTwiceStopsWhereMisuseStops) {
    // The setting is global, so the old value is kept here and put back at the end.
    bool was = misuseStops();
    setMisuseStops(true);
    RefPtr<Node> root(Node::create());
    Node* child = Node::create();
    root->addChild(child);
    // The statement runs in a child process, which is the one that stops; the tree in this process
    // does not change. The parentheses are escaped because the text is a regular expression.
    EXPECT_DEATH(root->addChild(child), "misuse: addChild to \\(unnamed\\): \\(unnamed\\) is a child of it already");
    setMisuseStops(was);
}

// A node whose draw removes another node, as a careless custom draw might.
class Remover : public Node {
public:
    std::function<void()> onDraw;
    void draw(RenderQueue&, const Affine&, float, Color3B) override {
        // May be empty, in which case the node draws nothing and does nothing.
        if (onDraw) onDraw();
    }
};

TEST_F(NodeMisuse, RemovingChildrenOfANodeWhileItDrawsThemIsRefused) {
    testsupport::MisuseLogsOnly logsOnly;
    RefPtr<Node> root(Node::create());
    root->setName("root");
    auto* remover = make<Remover>();
    Node* sibling = Node::create();
    root->addChild(remover, 0);
    root->addChild(sibling, 1);  // drawn after the remover
    RenderQueue queue;
    // Four ways to take a child away: a later sibling through the parent, the same sibling by
    // itself, the drawing node by itself, and all of them at once. Removing one would change the
    // list of children that visit() is walking.
    for (const auto& remove :
         std::vector<std::function<void()>>{[&] { root->removeChild(sibling); }, [&] { sibling->removeFromParent(); },
                                            [&] { remover->removeFromParent(); }, [&] { root->removeAllChildren(); }}) {
        Trace::instance().clear();
        remover->onDraw = remove;
        // The walk reaches the remover's draw(), which runs the removal while the root is still in
        // the middle of its children.
        root->visit(queue, Affine{}, 1.0f, Color3B{255, 255, 255});
        EXPECT_EQ(misuseLines().size(), 1u);
        EXPECT_EQ(root->children().size(), 2u) << "a child went while its parent drew it";
    }
    // Without this the next visit would try the last removal again and log another refusal.
    remover->onDraw = nullptr;
    root->visit(queue, Affine{}, 1.0f, Color3B{255, 255, 255});
    root->removeChild(sibling);
    EXPECT_EQ(root->children().size(), 1u) << "once drawing is over, removal works again";
    // Still the one line from the last round of the loop: neither the plain visit nor the allowed
    // removal added to it.
    EXPECT_EQ(misuseLines().size(), 1u);
}

// A node that leaves its parent from its own onEnter, while the parent passes onEnter on to its
// children: it would be freed under its own hook.
class LeavesOnEnter : public Node {
public:
    void onEnter() override {
        // The node enters properly first and then asks to leave, still inside the parent's walk.
        Node::onEnter();
        removeFromParent();
    }
};

TEST_F(NodeMisuse, RemovingAChildWhileItsParentPassesOnAHookIsRefused) {
    testsupport::MisuseLogsOnly logsOnly;
    RefPtr<Node> root(Node::create());
    root->setName("root");
    auto* leaver = make<LeavesOnEnter>();
    leaver->setName("leaver");
    Node* after = Node::create();
    root->addChild(leaver);
    root->addChild(after);
    // Called by hand, because no director runs this tree. It is matched by onExit() at the end, so
    // the nodes are not left running when they are freed.
    root->onEnter();
    ASSERT_EQ(misuseLines().size(), 1u);
    // The line names both the child and the parent whose walk is under way, so the place of the
    // mistake can be found from the log.
    EXPECT_NE(misuseLines()[0].find("removeChild \"leaver\" while \"root\" walks its children"), std::string::npos)
        << misuseLines()[0];
    EXPECT_EQ(leaver->parent(), root.get());
    // The refused removal did not cut the walk short or make it skip the next child.
    EXPECT_TRUE(after->isRunning()) << "the sibling after it still entered";
    root->onExit();
}

TEST_F(NodeMisuse, RunningNoActionIsRefused) {
    testsupport::MisuseLogsOnly logsOnly;
    RefPtr<Node> node(Node::create());
    node->setName("n");
    // The refusal is passed back as null, so a caller that uses the result has to be ready for
    // that.
    EXPECT_EQ(node->runAction(nullptr), nullptr);
    ASSERT_EQ(misuseLines().size(), 1u);
    EXPECT_NE(misuseLines()[0].find("runAction on \"n\": no action"), std::string::npos);
}

}  // namespace
