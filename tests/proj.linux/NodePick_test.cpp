// Picking the nodes under a point and naming them as a script does: front-most first, hidden
// subtrees and empty boxes left out, rotated and scaled boxes taken through their transform, and
// the shortest path that resolves back to the very node (names found earlier in the depth-first
// search shadow later ones).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Director.hpp"
#include "engine/scene/Scene.hpp"
#include "proj.linux/NodePick.hpp"
#include "proj.linux/ScriptRunner.hpp"

namespace {

using engine::Vec2;

class NodePickTest : public ::testing::Test {
protected:
    // scene
    //   bg        0,0 960×640
    //   btns
    //     grid    at 100,100
    //       btn_0 at 0,0 100×50          -> 100..200 × 100..150
    //       btn_1 at 0,60 100×50 z 1     -> 100..200 × 160..210
    //   panel     at 100,100, added after btns, so drawn in front of it
    //     btn_0   at 0,0 100×50 (its name is shadowed by btns/grid/btn_0)
    //   (unnamed) at 600,100
    //     leaf    0,0 40×40              -> 600..640 × 100..140
    //   ghost     hidden, 0,0 960×640
    //   spin      at 800,400 100×20, anchor centre, rotated 90°: covers 790..810 × 350..450
    //   flat      at 300,300 scale 0: a degenerate box
    void SetUp() override {
        engine::Director::instance().reset();
        scene_ = engine::Scene::create("TestScene");
        scene_->setContentSize({960, 640});
        add(scene_, "bg", {0, 0}, {960, 640});
        engine::Node* grid = add(add(scene_, "btns", {0, 0}, {0, 0}), "grid", {100, 100}, {0, 0});
        btn0_ = add(grid, "btn_0", {0, 0}, {100, 50});
        add(grid, "btn_1", {0, 60}, {100, 50})->setLocalZ(1);
        panelBtn_ = add(add(scene_, "panel", {100, 100}, {0, 0}), "btn_0", {0, 0}, {100, 50});
        leaf_ = add(add(scene_, "", {600, 100}, {0, 0}), "leaf", {0, 0}, {40, 40});
        add(scene_, "ghost", {0, 0}, {960, 640})->setVisible(false);
        engine::Node* spin = add(scene_, "spin", {800, 400}, {100, 20});
        spin->setAnchor({0.5f, 0.5f});
        spin->setRotation(90);
        add(scene_, "flat", {300, 300}, {100, 100})->setScale(0);
        engine::Director::instance().runWithScene(scene_);
    }
    void TearDown() override { engine::Director::instance().reset(); }

    static engine::Node* add(engine::Node* parent, const char* name, Vec2 at, engine::Size size) {
        engine::Node* n = engine::Node::create();
        n->setPosition(at);
        n->setContentSize(size);
        parent->addChild(n, 0, name);
        return n;
    }
    std::vector<std::string> labelsAt(Vec2 p) const {
        std::vector<std::string> out;
        for (const host::PickedNode& n : host::nodesAt(scene_, p, 10)) out.push_back(n.label);
        return out;
    }

    engine::Scene* scene_ = nullptr;
    engine::Node* btn0_ = nullptr;
    engine::Node* panelBtn_ = nullptr;
    engine::Node* leaf_ = nullptr;
};

TEST_F(NodePickTest, ListsTheNodesUnderAPointFrontMostFirstByTheirScriptPaths) {
    struct Case {
        Vec2 point;
        std::vector<std::string> labels;
        const char* what;
    };
    const std::vector<Case> cases = {
        {{150, 120},
         {"panel/btn_0", "btn_0", "bg"},
         "a shadowed name is named through its parent; the later sibling is in front"},
        {{150, 180}, {"btn_1", "bg"}, "a child with a higher z"},
        {{100, 100}, {"panel/btn_0", "btn_0", "bg"}, "the box's corner counts"},
        {{620, 120}, {"leaf", "bg"}, "a named node under an unnamed parent"},
        {{800, 440}, {"spin", "bg"}, "a rotated box: 20 wide and 100 high on screen"},
        {{840, 400}, {"bg"}, "outside the rotated box, inside its unrotated one"},
        {{300, 300}, {"bg"}, "a box scaled to nothing is left out; the hidden cover too"},
        {{-5, 10}, {}, "off the screen"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(labelsAt(c.point), c.labels) << c.what << " at " << c.point.x << "," << c.point.y;
}

TEST_F(NodePickTest, EveryPathItGivesResolvesToTheNodeItNames) {
    for (Vec2 p : {Vec2{150, 120}, Vec2{150, 180}, Vec2{620, 120}, Vec2{800, 440}}) {
        for (const host::PickedNode& n : host::nodesAt(scene_, p, 10)) {
            std::string path = host::scriptPathOf(scene_, n.node);
            ASSERT_FALSE(path.empty()) << n.label;
            EXPECT_EQ(host::resolveNodePath(scene_, path), n.node) << path;
        }
    }
}

TEST_F(NodePickTest, NodesNoPathReachesAreDescribedInsteadOfNamed) {
    engine::Node* unnamed = leaf_->parent();
    engine::Node* shadowedUnderUnnamed = add(unnamed, "bg", {0, 0}, {10, 10});
    engine::Node* stray = engine::Node::create();
    stray->setName("stray");
    struct Case {
        const engine::Node* node;
        std::string path, label;
    };
    const std::vector<Case> cases = {
        {unnamed, "", "(unnamed)"},
        {shadowedUnderUnnamed, "", "bg (shadowed) in (unnamed)"},
        {stray, "", "stray (not in the scene)"},
        {scene_, "", "(unnamed)"},
        {panelBtn_, "panel/btn_0", "panel/btn_0"},
        {btn0_, "btn_0", "btn_0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host::scriptPathOf(scene_, c.node), c.path) << c.label;
        EXPECT_EQ(host::nodeLabel(scene_, c.node), c.label);
    }
}

TEST_F(NodePickTest, GivesTheBoxCornersOnScreenAndKeepsToTheLimit) {
    std::vector<host::PickedNode> spin = host::nodesAt(scene_, {800, 440}, 1);
    ASSERT_EQ(spin.size(), 1u);
    EXPECT_EQ(spin[0].label, "spin");
    // Rotated 90° clockwise about its centre: the bottom-left corner goes to the top left.
    EXPECT_NEAR(spin[0].corners[0].x, 790, 1e-3);
    EXPECT_NEAR(spin[0].corners[0].y, 450, 1e-3);
    EXPECT_NEAR(spin[0].corners[3].x, 810, 1e-3);
    EXPECT_NEAR(spin[0].corners[3].y, 350, 1e-3);
    EXPECT_TRUE(host::nodesAt(nullptr, {1, 1}, 5).empty());
}

}  // namespace
