// Touch dispatch: priority by scene-graph order, swallowing, phases, and changes during dispatch.
#include <gtest/gtest.h>

#include "engine/input/Menu.hpp"
#include "support/MisuseLogsOnly.hpp"
#include "tests/support/DirectorFixture.hpp"

namespace {
using namespace engine;
using enginetest::DirectorTest;

// Gathers the callbacks of several listeners in one log, so a test can check the order between
// listeners as well as the phases each one heard. The callbacks hold a pointer to the Recorder, so
// it must stay in place and alive while touches are dispatched to them.
struct Recorder {
    std::vector<std::string> log;
    TouchListener* listen(Node* node, const std::string& name, bool claim, bool swallow) {
        auto* l = TouchListener::create();
        l->swallowTouches = swallow;
        // The name and the claim are captured by copy because the parameters are gone once listen
        // returns. Returning claim from onBegan decides whether this listener hears the later
        // phases of the touch.
        l->onBegan = [this, name, claim](const Touch&) {
            log.push_back(name + ":began");
            return claim;
        };
        l->onMoved = [this, name](const Touch&) { log.push_back(name + ":moved"); };
        l->onEnded = [this, name](const Touch&) { log.push_back(name + ":ended"); };
        l->onCancelled = [this, name](const Touch&) { log.push_back(name + ":cancelled"); };
        EventDispatcher::instance().addTouchListener(l, node);
        return l;
    }
};

using TouchDispatch = DirectorTest;

EventDispatcher& events() { return EventDispatcher::instance(); }

TEST_F(TouchDispatch, FrontMostFirstAndSwallowingStopsTheRest) {
    Node* back = Node::create();
    Node* front = Node::create();
    // The front node is added first but with the higher z, so the expected order can't come from
    // the order of adding.
    scene->addChild(front, 5);
    scene->addChild(back, 1);
    Recorder r;
    // The back listener would claim the touch if it were asked. Its absence from the log is
    // therefore due to the front one swallowing.
    r.listen(back, "back", true, false);
    r.listen(front, "front", true, true);
    events().touchBegan(1, {1, 1});
    events().touchMoved(1, {2, 2});
    events().touchEnded(1, {2, 2});
    EXPECT_EQ(r.log, (std::vector<std::string>{"front:began", "front:moved", "front:ended"}));
}

TEST_F(TouchDispatch, UnclaimedOrNonSwallowingTouchesReachTheListenersBehind) {
    Node* back = Node::create();
    Node* front = Node::create();
    scene->addChild(back);
    scene->addChild(front);  // same z: added later is in front
    Recorder r;
    r.listen(back, "back", true, true);
    // This listener asks to swallow but does not claim. Swallowing takes effect with a claim, so
    // the touch goes on to the back listener, and the front one hears nothing of the cancel.
    r.listen(front, "front", false, true);
    events().touchBegan(1, {1, 1});
    events().touchCancelled(1, {1, 1});
    EXPECT_EQ(r.log, (std::vector<std::string>{"front:began", "back:began", "back:cancelled"}));
}

TEST_F(TouchDispatch, RemovingEveryListenerDuringDispatchIsSafe) {
    Node* a = Node::create();
    Node* b = Node::create();
    scene->addChild(a);
    scene->addChild(b);
    Recorder r;
    r.listen(a, "a", true, false);
    auto* remover = TouchListener::create();
    // Node b was added after a and so is in front: its handler runs before a's turn comes, and
    // removing the listeners there must keep a's listener from being called. The handler goes on
    // using its captures after the removal, so the running listener has to stay alive until it
    // returns.
    remover->onBegan = [&](const Touch&) {
        r.log.push_back("b:began");
        events().removeAllListeners();
        r.listen(a, "late", true, false);  // added during dispatch: hears the next touch only
        return true;
    };
    events().addTouchListener(remover, b);
    events().touchBegan(1, {1, 1});
    // Touch 1 began before the late listener was registered, so its end must not reach that
    // listener either; the log still holds the single entry.
    events().touchEnded(1, {1, 1});
    EXPECT_EQ(r.log, (std::vector<std::string>{"b:began"}));
    events().touchBegan(2, {1, 1});
    EXPECT_EQ(r.log.back(), "late:began");
}

TEST_F(TouchDispatch, ListenersOfNodesOffStageOrDestroyedHearNothing) {
    Recorder r;
    Node* detached = Node::create();
    // This node is not added to the scene, so its listener is registered but off stage.
    r.listen(detached, "detached", true, false);
    {
        Node* gone = Node::create();
        scene->addChild(gone);
        // Here the listener is registered while its node is on stage, so it is the removal that
        // has to silence it.
        r.listen(gone, "gone", true, false);
        gone->removeFromParent();
    }
    steps(1);
    events().touchBegan(1, {1, 1});
    events().touchEnded(1, {1, 1});
    EXPECT_TRUE(r.log.empty());
}

TEST_F(TouchDispatch, MenuActivatesTheItemUnderTheFingerOnRelease) {
    int activated = 0;
    Menu* menu = Menu::create();
    MenuItemImage* item = MenuItemImage::create("missing-button.png", "", [&](MenuItemImage*) { ++activated; });
    item->setPosition(100, 100);  // placeholder picture: 64 x 64 around (100, 100)
    menu->addItem(item);
    scene->addChild(menu);
    events().touchBegan(1, {100, 100});
    events().touchEnded(1, {100, 100});
    EXPECT_EQ(activated, 1);
    // The 64 x 64 item covers 68 to 132 on both axes. The touch begins inside, but its release at
    // (300, 300) is outside, so the count stays at 1.
    events().touchBegan(1, {100, 100});
    events().touchMoved(1, {300, 300});
    events().touchEnded(1, {300, 300});
    EXPECT_EQ(activated, 1) << "released away from the item";
    item->setEnabled(false);
    events().touchBegan(1, {100, 100});
    events().touchEnded(1, {100, 100});
    EXPECT_EQ(activated, 1) << "a disabled item does nothing";
}

TEST_F(TouchDispatch, BackKeyReachesKeyboardListenersOnStage) {
    int backs = 0;
    auto* k = KeyboardListener::create();
    // The comparison adds 1 for the back key and 0 for another key, so the count also shows that
    // the right key came through.
    k->onKeyReleased = [&](KeyCode key) { backs += key == KeyCode::Back; };
    events().addKeyboardListener(k, scene);
    events().keyReleased(KeyCode::Back);
    EXPECT_EQ(backs, 1);
}

// A listener belongs to a node and is registered once: anything else is misuse, refused.
TEST_F(TouchDispatch, AListenerRegisteredTwiceOrWithoutANodeIsRefused) {
    testsupport::MisuseLogsOnly logsOnly;
    Recorder r;
    Node* node = Node::create();
    scene->addChild(node);
    TouchListener* l = r.listen(node, "once", true, false);
    // Taken after the one valid registration; comparing it again below shows that the three
    // refused calls added nothing.
    std::size_t registered = events().listenerCount();
    // Cleared after the valid registration so that the lines gathered below come from the three
    // calls that follow, in their order: a repeat, a missing node and a missing listener.
    Trace::instance().clear();
    events().addTouchListener(l, node);
    events().addTouchListener(TouchListener::create(), nullptr);
    events().addKeyboardListener(nullptr, node);
    std::vector<std::string> lines;
    for (const TraceEvent& e : Trace::instance().events())
        if (e.ev == "log") lines.push_back(e["text"].asString());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("misuse: add listener: it is registered already"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("misuse: add listener: no node"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("misuse: add listener: no listener"), std::string::npos) << lines[2];
    EXPECT_EQ(events().listenerCount(), registered);
    events().touchBegan(1, {1, 1});
    events().touchEnded(1, {1, 1});
    EXPECT_EQ(r.log, (std::vector<std::string>{"once:began", "once:ended"}))
        << "registered twice, it would hear each touch twice";
}

}  // namespace
