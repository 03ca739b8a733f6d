// Level 4, shopping: the playthrough script from the entry to the overlay with the chain's key
// moments checked in the trace (a table of time from a moment, what happens), and the edge cases:
// the level's departures (no capture button or photo frame, its five particle systems, no tap
// burst), items dragged before their wish or out of turn, a release outside the basket, a second
// finger and a cancelled touch mid-drag, each shopper's falling item starting transparent and
// returning to its own place, the checkout's taps out of turn, the level's bursts, counter items
// and bobbing at their moments, next and home.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Trace.hpp"
#include "engine/input/EventDispatcher.hpp"
#include "levels/GamePlaySceneShopping.hpp"
#include "levels/TraceText.hpp"
#include "proj.linux/ScriptRunner.hpp"
#include "services/LevelUp.hpp"
#include "shell/LevelRegistry.hpp"
#include "shell/Navigation.hpp"
#include "tests/support/GameSceneFixture.hpp"

namespace {

using engine::Vec2;
using gametest::framesFor;
using Level = GamePlaySceneShopping;

// --- what the design says: the chain's key moments ---

// `seconds` after the moment `from`, the trace has `what`. A moment is "entry" (the entry transition
// finished) or the first event matching a description; a description is "log <text>", "effect
// <file>" ("*" at the end: any file with that beginning) or "anim <node> <animation>[ (loop)]", the
// node named from the scene root ("shopping" for the root itself).
struct KeyMoment {
    // Looked up as an exact key among the descriptions in the trace, so a `*` has no special
    // meaning here; the wildcard works in `what`.
    const char* from;
    // Turned into frames by framesFor and compared exactly, so an event one frame early or late
    // fails its row.
    double seconds;
    const char* what;
};
// Some rows share a span, and a change of one timeline moves them together. A counter item needs
// 1.16 s from inComing to ready, after the shopper stops (6.1 to 7.26) and after a scan (4.33 to
// 5.49); a bag needs 0.66 s (4.33 to 4.99 and 1.32 to 1.98). The `effect wrong_tap1.mp3` row needs
// the playthrough script to drop an item outside the basket at least once.
const std::vector<KeyMoment> kKeyMoments = {
    {"entry", 0, "effect play_3.mp3"},
    {"entry", 2.0, "anim popUpLayer ani"},
    {"entry", 2.5, "anim popUpLayer/girls talking_1"},
    {"entry", 2.5, "effect popups/popups_0.mp3"},
    {"entry", 4.5, "effect popups/popups_1.mp3"},
    {"entry", 6.5, "effect popups/popups_2.mp3"},
    {"entry", 9.5, "anim shopping inComing"},
    {"entry", 9.5, "anim girl_0 walking (loop)"},
    {"entry", 11.0, "anim girl_0 base"},
    {"entry", 11.5, "anim girl_0 getIdea"},
    {"entry", 11.5, "effect thought_bubble.mp3"},
    {"entry", 11.5, "log target ready: item 0_0"},
    {"log target tapped: item 0_0", 0, "anim indication ani_1 (loop)"},
    {"log target tapped: item 0_0", 0, "effect move_sound.mp3"},
    {"log item delivered: 0_0", 0, "anim indication base (loop)"},
    {"log item delivered: 0_0", 0, "effect sounds/success_*"},
    {"log item delivered: 0_0", 0, "effect sounds/mu_*"},
    {"log item delivered: 0_0", 0, "effect treatment_board.mp3"},
    {"log item delivered: 0_0", 0, "effect item-dragged-in-basket.mp3"},
    {"log item delivered: 0_0", 0, "effect jump_0.mp3"},
    {"log item delivered: 0_0", 0.7, "anim girl_0 outIdea"},
    {"log item delivered: 0_0", 0.7, "effect thought_bubble.mp3"},
    {"log item delivered: 0_0", 1.73, "anim girl_0 getIdea"},
    {"log item delivered: 0_0", 1.73, "log target ready: item 0_1"},
    {"effect wrong_tap1.mp3", 0, "anim indication base (loop)"},
    {"log item delivered: 0_3", 1.73, "anim shopping inComing_1"},
    {"log item delivered: 0_3", 1.73, "anim girl_0 walking (loop)"},
    {"log item delivered: 0_3", 1.73, "anim girl_1 walking (loop)"},
    {"anim shopping inComing_1", 6.5, "anim girl_1 base"},
    {"anim shopping inComing_1", 7.0, "anim girl_1 getIdea"},
    {"anim shopping inComing_1", 7.0, "log target ready: item 1_0"},
    {"log target tapped: item 1_0", 0, "effect move_sound.mp3"},
    {"log item delivered: 1_3", 1.73, "anim shopping outGoing"},
    {"log item delivered: 1_3", 1.73, "anim girl_1 walking (loop)"},
    {"log item delivered: 1_3", 1.73, "effect payment-time.mp3"},
    {"anim shopping outGoing", 5.6, "anim girl_1 base"},
    {"anim shopping outGoing", 6.1, "anim payment inComing"},
    {"anim shopping outGoing", 6.1, "effect item-come.mp3"},
    {"anim shopping outGoing", 7.26, "anim payment ready (loop)"},
    {"anim shopping outGoing", 7.26, "log target ready: scanner 0"},
    {"log target tapped: scanner 0", 0, "effect whule-weight.mp3"},
    {"log target tapped: scanner 0", 0, "anim payment scan"},
    {"log target tapped: scanner 0", 4.33, "anim payment inComing"},
    {"log target tapped: scanner 0", 4.33, "effect item-come.mp3"},
    {"log target tapped: scanner 0", 4.33, "effect treatment_board.mp3"},
    {"log target tapped: scanner 0", 5.49, "anim payment ready (loop)"},
    {"log target tapped: scanner 0", 5.49, "log target ready: scanner 1"},
    {"log target tapped: scanner 4", 5.49, "log target ready: scanner 5"},
    {"log target tapped: scanner 5", 4.33, "anim payment bagIn_0"},
    {"log target tapped: scanner 5", 4.99, "log target ready: bag 0"},
    {"log target tapped: bag 0", 0, "effect sounds/success_*"},
    {"log target tapped: bag 0", 0, "effect sounds/mu_*"},
    {"log target tapped: bag 0", 0, "anim payment bagOut_0"},
    {"log target tapped: bag 0", 0.66, "anim payment/girl getBag_0"},
    {"log target tapped: bag 0", 0.66, "effect item-dragged-in-basket.mp3"},
    {"log target tapped: bag 0", 1.32, "anim payment bagIn_1"},
    {"log target tapped: bag 0", 1.98, "log target ready: bag 1"},
    {"log target tapped: bag 1", 0, "anim payment bagOut_1"},
    {"log target tapped: bag 1", 0.66, "anim payment/girl getBag_1"},
    {"log target tapped: bag 1", 1.32, "anim payment/girl giveMoney"},
    {"log target tapped: bag 1", 1.32, "anim payment placeMoney"},
    {"log target tapped: bag 1", 2.82, "log target ready: money"},
    {"log target tapped: money", 0, "anim payment getMoney"},
    {"log target tapped: money", 2.0, "log level end: 4"},
    {"log target tapped: money", 2.0, "effect sounds/success_*"},
};

// --- reading the trace ---

const char* const kRootPath = "GamePlaySceneShopping/shopping";

// The trace event as the table describes it (empty for other kinds).
std::string describe(const engine::TraceEvent& e) {
    if (e.ev == "log") return "log " + e["text"].asString();
    // An effect's loop flag is left out here, while an animation's is part of its description and
    // must be written in the table.
    if (e.ev == "effect") return "effect " + e["file"].asString();
    if (e.ev != "anim") return "";
    std::string node = e["node"].asString();
    // The root itself becomes `shopping`, and a node below it loses the root path and its slash,
    // so `GamePlaySceneShopping/shopping/payment/girl` reads `payment/girl`. A node outside the
    // root keeps its full path.
    if (node == kRootPath)
        node = "shopping";
    else if (startsWith(node, std::string(kRootPath) + "/"))
        node = node.substr(std::string(kRootPath).size() + 1);
    return "anim " + node + " " + e["name"].asString() + (e["loop"].asBool() ? " (loop)" : "");
}

bool matches(const std::string& description, const std::string& pattern) {
    // The empty check comes first because back() on an empty string is undefined. `effect
    // sounds/success_*` accepts whichever success sound was played; without the star the whole
    // description must be equal.
    if (!pattern.empty() && pattern.back() == '*')
        return startsWith(description, pattern.substr(0, pattern.size() - 1));
    return description == pattern;
}

}  // namespace

// Runs the level from its entry and plays it through touches and the log: playTo waits for each
// `target ready` line, then drags or taps as a player would. The tests use it to reach a given
// step, then check the trace and the level's nodes from there.
class ShoppingTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        // Set before the scene is created, so the level finds the setting in place from its first
        // frame.
        settings().setBool("soundState", true);
        start(Level::createScene());
        level_ = runningLayer<Level>();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use level()
        // without a null check.
        ASSERT_NE(level_, nullptr) << "expected the level's layer in its scene";
        // The entry moment is the frame before the director's current one. The `entry` rows of the
        // table count from it, so a different offset here shifts all of them.
        entryFrame_ = director().frame() - 1;
    }

    Level& level() const { return *level_; }
    // ASSERT cannot be used in a function that returns a value, so a wrong path is recorded as a
    // failure and null is still returned to the caller.
    engine::Node* node(const std::string& path) const {
        engine::Node* found = level_->sceneRoot()->childByPath(path);
        EXPECT_NE(found, nullptr) << "expected a node " << path << " in shopping.csb";
        return found;
    }
    // This and the two helpers below look the node up at each call, so a touch goes to where the
    // node is now, even if a timeline has moved it.
    Vec2 at(const std::string& path) const { return onScreen(node(path)); }
    Vec2 shelf(int g, int i) const { return onScreen(level_->shelfItem(g, i)); }
    Vec2 basket() const { return at("touchLoc"); }

    // Finger down on `from`, moves towards `to` in `moves` steps (the last one on it), then up.
    void drag(Vec2 from, Vec2 to, int moves = 10) {
        // The cast makes the division a float one; as integers k / moves would be 0 up to the last
        // step. With 10 moves over 100 units the finger stops at 10, 20 and so on to 100. A wanted
        // item is delivered as soon as a move enters the basket, so the remaining moves and the
        // lift may come after the drop.
        touchDown(from);
        for (int k = 1; k <= moves; ++k) touchMove(from + (to - from) * (static_cast<float>(k) / moves));
        touchUp(to);
    }
    // Returns false so that playTo can record the failure and give up in one statement. The
    // failure is not fatal, so the calling test has to wrap playTo in ASSERT_TRUE to stop.
    static bool failedAt(const std::string& target) {
        ADD_FAILURE() << "expected \"target ready: " << target << "\", at " << now() << " s";
        return false;
    }
    // Searches the trace from its start, so it tells whether the line was ever written, not
    // whether it is recent.
    static bool logged(const std::string& text) { return !events("log", 0, "text", text).empty(); }
    // Steps until the log says `text` (false after `within` seconds).
    bool waitForLog(const std::string& text, double within) {
        // The check comes before the step, so a line already in the log returns at once without
        // advancing a frame. A limit of 3 s allows 90 steps.
        for (int f = 0; f < within * 30; ++f) {
            if (!events("log", 0, "text", text).empty()) return true;
            step();
        }
        // The loop ends right after its last step, so what that step logged still has to be looked
        // for.
        return !events("log", 0, "text", text).empty();
    }
    // Plays as a player would until `target` is ready: each wanted item into the basket, each
    // checkout target tapped.
    bool playTo(const std::string& target, double within = 120) {
        // Each call walks the whole chain from the first item and skips what the log shows as
        // done, so a test can call this again with a later target. It stops with the target ready
        // but not yet acted on. A target that was ready earlier returns true immediately, even if
        // it has been handled since. `within` limits each single wait, not the whole walk.
        for (int g = 0; g < Level::kShoppers; ++g)
            for (int i = 0; i < Level::kItems; ++i) {
                std::string name = "item " + std::to_string(g) + "_" + std::to_string(i);
                if (!waitForLog("target ready: " + name, within)) return failedAt(name);
                if (name == target) return true;
                // substr(5) drops the leading `item `, since the delivery line has the bare
                // numbers: `item 0_1` becomes `item delivered: 0_1`.
                if (!logged("item delivered: " + name.substr(5))) drag(shelf(g, i), basket());
            }
        // In the order the checkout asks for them. The six scans are taps on the same machine, so
        // the log line, not the node, tells them apart.
        const std::vector<std::pair<std::string, std::string>> checkout = {
            {"scanner 0", "payment/machine"}, {"scanner 1", "payment/machine"}, {"scanner 2", "payment/machine"},
            {"scanner 3", "payment/machine"}, {"scanner 4", "payment/machine"}, {"scanner 5", "payment/machine"},
            {"bag 0", "payment/bag_0"},       {"bag 1", "payment/bag_1"},       {"money", "payment/money"}};
        for (const auto& [name, path] : checkout) {
            if (!waitForLog("target ready: " + name, within)) return failedAt(name);
            if (name == target) return true;
            if (!logged("target tapped: " + name)) tap(at(path));
        }
        // `end` is no target in the lists: it means that everything was tapped and the level's end
        // was logged. An unknown name also gets this far, having played the whole level, and
        // returns false without a recorded failure.
        return target == "end" && waitForLog("level end: 4", within);
    }

    // Set once in SetUp and not renewed on a scene change, so it stands for the layer the test
    // started with.
    Level* level_ = nullptr;
    // Frame number on which the table's `entry` moment lies.
    std::uint64_t entryFrame_ = 0;
};

TEST_F(ShoppingTest, PlaythroughReachesTheOverlayWithTheChainsKeyMomentsOnTime) {
    host::ScriptRunner runner;
    ASSERT_TRUE(runner.loadFile(TESSALY_SOURCE_DIR "/levels/GamePlaySceneShopping.play.json")) << runner.error();
    // The budget is in frames: 200 s at 30 a second, so a script that gets stuck ends as a failure
    // instead of running on.
    ASSERT_EQ(runner.runToEnd(200 * 30), host::ScriptRunner::State::Passed) << runner.error();
    std::vector<std::string> warns = warningsSince(0);
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(warns.empty()) << "expected no warn, got " << warns.front();

    const auto& all = engine::Trace::instance().events();
    // The entry has no event of its own, so it is put in by hand; the loop below also needs it
    // there to skip what came before the entry.
    std::map<std::string, long long> moments = {{"entry", static_cast<long long>(entryFrame_)}};
    for (const engine::TraceEvent& e : all) {
        std::string d = describe(e);
        // emplace leaves an existing key alone, so each description keeps its first frame. `log
        // item delivered: 0_0` is unique, but `anim girl_0 walking (loop)` can recur, and then the
        // first one counts as the moment.
        if (!d.empty() && static_cast<long long>(e.frame) >= moments["entry"]) moments.emplace(d, e.frame);
    }
    for (const KeyMoment& m : kKeyMoments) {
        auto from = moments.find(m.from);
        ASSERT_NE(from, moments.end()) << "expected the moment \"" << m.from << "\" in the trace";
        const long long want = from->second + framesFor(m.seconds);
        // Distances in frames from the moment to every later match. All of them are kept because
        // an event can repeat: `anim payment inComing` comes again for each counter item, and a
        // row is met if any of them falls on its frame.
        std::vector<long long> seen;
        for (const engine::TraceEvent& e : all)
            if (matches(describe(e), m.what) && static_cast<long long>(e.frame) >= from->second)
                seen.push_back(static_cast<long long>(e.frame) - from->second);
        bool onTime = false;
        for (long long s : seen) onTime = onTime || s == want - from->second;
        // A first-seen value of -1 in the message means that the event did not occur at all from
        // the moment on.
        EXPECT_TRUE(onTime) << m.what << ": expected " << framesFor(m.seconds) << " frames after \"" << m.from
                            << "\", first seen " << (seen.empty() ? -1 : seen.front()) << " frames after it";
    }

    // The second shopper's picks do not point the hint hand at the basket; every item is in a
    // basket and off the shelf; six scans, each with a price picture.
    for (int i = 0; i < Level::kItems; ++i) {
        // at() throws when the pick is missing from the trace, so a pick that was never logged
        // cannot pass as one without a hint. The first shopper's pick does start this animation,
        // on the same frame, as the table requires.
        long long pick = moments.at("log target tapped: item 1_" + std::to_string(i));
        for (const engine::TraceEvent& e : all)
            EXPECT_FALSE(static_cast<long long>(e.frame) == pick && describe(e) == "anim indication ani_1 (loop)")
                << "shopper 1's item " << i << " pointed the hand at the basket";
        for (int g = 0; g < Level::kShoppers; ++g) {
            EXPECT_FALSE(level().shelfItem(g, i)->isVisible()) << "item " << g << "_" << i << " stays off the shelf";
            EXPECT_EQ(level().basketItem(g, i)->opacity(), 255) << "item " << g << "_" << i << " in the basket";
        }
    }
    EXPECT_EQ(events("effect", 0, "file", "whule-weight.mp3").size(), 6u);
    // The cast gives null both when there is no child of that name and when it is of another type,
    // so the one check below covers the two cases.
    auto* overlay = dynamic_cast<LevelUp*>(level().childByName("levelUp"));
    ASSERT_NE(overlay, nullptr) << "expected the end-of-level overlay over the scene";
}

TEST_F(ShoppingTest, TheLevelHasNoCaptureButtonNoPhotoFrameAndFiveParticleSystemsAtTheCentre) {
    EXPECT_EQ(level().captureButton(), nullptr);
    EXPECT_EQ(level().photoFrame(), nullptr);
    std::vector<engine::ParticleSystem*> systems = {level().particle(Fx::TapBurst), level().smallBurst(),
                                                    level().particle(Fx::MoveTrail), level().particle(Fx::ArrivalBurst),
                                                    level().screenChange()};
    // All five hang directly on the layer, at the same place and depth, and are idle after the
    // entry: they exist from the start and are fired later.
    for (engine::ParticleSystem* s : systems) {
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->parent(), &level());
        EXPECT_EQ(s->position(), (Vec2{480, 320}));
        EXPECT_EQ(s->localZ(), 6);
        EXPECT_FALSE(s->emitter().isEmitting()) << s->name();
    }
    // An effect the level does not have is given as null, not as an idle system, so code using
    // particle() here must expect null for these four.
    for (Fx fx : {Fx::StarTrail, Fx::StepBurst, Fx::HeartRain, Fx::ChangeBurst})
        EXPECT_EQ(level().particle(fx), nullptr);
    // A touch fires no tap burst.
    run(3.0);
    tap({700, 500});
    EXPECT_FALSE(level().particle(Fx::TapBurst)->emitter().isEmitting());
}

TEST_F(ShoppingTest, AnItemDraggedBeforeItsWishOrOutOfTurnStaysOnTheShelf) {
    run(5.0);  // the chat: nothing is wanted yet
    // Taken before the first drag, so the checks below cover all three: the one during the chat
    // and the two made once item 0_0 is wanted.
    const std::size_t from = mark();
    drag(shelf(0, 0), basket());
    ASSERT_TRUE(playTo("item 0_0"));
    // playTo stopped with item 0_0 ready and untouched, so these two items are refused because of
    // the turn and not because nothing is wanted.
    drag(shelf(0, 1), basket());  // wanted later
    drag(shelf(1, 0), basket());  // the other shopper's
    EXPECT_FALSE(played("move_sound.mp3", from)) << "no item was picked";
    EXPECT_TRUE(events("log", from, "text", "item delivered: 0_1").empty());
    EXPECT_TRUE(level().shelfItem(0, 1)->isVisible() && level().shelfItem(1, 0)->isVisible());
    EXPECT_FALSE(level().dumy()->isVisible());
    // The refused drags must not use up or advance the wish: the first item is still the wanted
    // one.
    EXPECT_TRUE(level().progress().wanted[0][0]);
    EXPECT_FALSE(level().progress().wanted[0][1]);
}

TEST_F(ShoppingTest, AReleaseOutsideTheBasketPutsTheItemBackStillWanted) {
    // Delivers item 0_0 on the way, so the release is tried on a later wish and not on the first.
    ASSERT_TRUE(playTo("item 0_1"));
    const std::size_t from = mark();
    touchDown(shelf(0, 1));
    EXPECT_TRUE(level().dragging(0, 1));
    step();  // the hint hand shows where the item goes
    EXPECT_TRUE(level().hintHand()->isVisible());
    EXPECT_TRUE(node("touchLoc")->boundingBox().containsPoint(level().hintHand()->position()))
        << "the hand taps on the basket";
    // From the pick to the release the shelf item is hidden and the proxy is shown in its place;
    // the release below must swap them back.
    EXPECT_FALSE(level().shelfItem(0, 1)->isVisible());
    EXPECT_TRUE(level().dumy()->isVisible());
    touchMove({450, 560});
    EXPECT_EQ(onScreen(level().dumy()), (Vec2{450, 560})) << "the proxy is under the finger";
    touchUp({450, 560});
    // The whole list is compared, so any delivery sound, or a second wrong tap, would fail here as
    // well.
    EXPECT_EQ(effectsSince(from), (std::vector<std::string>{"move_sound.mp3", "wrong_tap1.mp3"}));
    EXPECT_FALSE(level().dragging(0, 1));
    EXPECT_TRUE(level().shelfItem(0, 1)->isVisible());
    EXPECT_FALSE(level().dumy()->isVisible());
    EXPECT_TRUE(level().progress().wanted[0][1]) << "the item stays wanted";
    // `base` is the hint's resting animation; the pick had started the looping one that points at
    // the basket.
    EXPECT_EQ(level().hintTimeline()->currentAnimation(), "base");
    engine::Node* sparkle = node("bg/indiPart");
    EXPECT_EQ(sparkle->position(), level().shelfItem(0, 1)->position()) << "the sparkle is back on the item";
    EXPECT_TRUE(static_cast<engine::ParticleSystem*>(sparkle)->emitter().isEmitting());
    // Since the effects above rule out an earlier delivery, the line found after this drag must
    // come from the second try.
    drag(shelf(0, 1), basket());
    EXPECT_FALSE(events("log", from, "text", "item delivered: 0_1").empty()) << "it can be picked again";
}

TEST_F(ShoppingTest, TheDropComesAsTheFingerEntersTheBasketAndASecondFingerChangesNothing) {
    ASSERT_TRUE(playTo("item 0_0"));
    touchDown(shelf(0, 0));
    // The fixture's touch helpers take no finger number, so finger 2 goes straight to the
    // dispatcher. It is posted to the main queue, and the step() after it lets the touch take
    // effect before the checks.
    engine::MainQueue::instance().post(
        [this] { engine::EventDispatcher::instance().touchBegan(2, onScreen(level().homeButton())); });
    step();  // a second finger on home, mid-drag
    engine::MainQueue::instance().post(
        [this] { engine::EventDispatcher::instance().touchEnded(2, onScreen(level().homeButton())); });
    step();
    EXPECT_EQ(runningScene(), "GamePlaySceneShopping") << "home under a second finger does nothing";
    EXPECT_TRUE(level().dragging(0, 0));
    const std::size_t from = mark();
    // One move is enough: the drop depends on the finger's place, not on a lift. The delivery is
    // checked before touchUp for that reason.
    touchMove(basket() + Vec2{-60, 0});  // just inside the basket's box
    EXPECT_FALSE(events("log", from, "text", "item delivered: 0_0").empty()) << "delivered with the finger down";
    EXPECT_FALSE(level().isSceneTouchEnable()) << "the gate is closed while the item drops";
    touchUp(basket());
    // The drag ended with the drop, so the later lift must not be taken for a release outside the
    // basket, which would play the wrong-tap sound and put the item back.
    EXPECT_FALSE(played("wrong_tap1.mp3", from)) << "the lift after the drop is no release";
    tap(onScreen(level().homeButton()));
    EXPECT_EQ(runningScene(), "GamePlaySceneShopping") << "home is refused while the gate is closed";
}

TEST_F(ShoppingTest, LeavingForTheMapMidDragEndsTheDragWithTheScene) {
    ASSERT_TRUE(playTo("item 0_0"));
    touchDown(shelf(0, 0));
    // Marked after the pick, so its move_sound.mp3 is not among the effects compared below.
    const std::size_t from = mark();
    // Called directly because a second finger's touch on home is ignored during a drag, as the
    // test above shows.
    level().goHome();  // as the head does on a tap on home
    // The finger goes on into the basket while the scene is being left. In an ongoing drag this
    // move would deliver the item.
    touchMove(basket());
    touchUp(basket());
    EXPECT_TRUE(settleOn("GamePlaySceneSelection"));
    EXPECT_TRUE(events("log", from, "text", "item delivered: 0_0").empty()) << "no delivery after leaving";
    EXPECT_EQ(effectsSince(from), std::vector<std::string>{"sounds/selection.mp3"});
    EXPECT_TRUE(warningsSince(0).empty());
}

TEST_F(ShoppingTest, ACancelledTouchMidDragPutsTheItemBack) {
    ASSERT_TRUE(playTo("item 0_0"));
    touchDown(shelf(0, 0));
    touchMove({400, 400});
    const std::size_t from = mark();
    // Finger 1 is the one the touch helpers use, so this cancels the drag itself. The outcome is
    // that of a release outside the basket: the wrong-tap sound, the item back on the shelf and
    // still wanted.
    engine::MainQueue::instance().post([] { engine::EventDispatcher::instance().touchCancelled(1, {400, 400}); });
    step();
    EXPECT_EQ(effectsSince(from), std::vector<std::string>{"wrong_tap1.mp3"});
    EXPECT_TRUE(level().shelfItem(0, 0)->isVisible());
    EXPECT_TRUE(level().progress().wanted[0][0]);
    // A drag left half open would keep home from answering, so reaching the map shows that it was
    // fully ended.
    tap(onScreen(level().homeButton()));
    EXPECT_TRUE(settleOn("GamePlaySceneSelection")) << "home works again after the cancelled drag";
}

TEST_F(ShoppingTest, EachShoppersFallingItemStartsTransparentAndReturnsToItsOwnPlace) {
    for (int g = 0; g < Level::kShoppers; ++g) {
        EXPECT_EQ(level().fallItem(g)->opacity(), 0) << "shopper " << g << "'s falling item fades in";
        EXPECT_EQ(level().fallItem(g)->position(), level().fallHome(g));
    }
    // If both places were equal, the check further down could not tell whether shopper 1's item
    // had gone back to her own place or to shopper 0's.
    ASSERT_NE(level().fallHome(0), level().fallHome(1)) << "the shoppers' files place it differently";
    ASSERT_TRUE(playTo("item 0_0"));
    drag(shelf(0, 0), basket());
    EXPECT_LT(level().fallItem(0)->opacity(), 255) << "it fades in, it does not pop up";
    // This delivers the rest of shopper 0's items and then 1_0, so by now both falling items have
    // been used and have had to return.
    ASSERT_TRUE(playTo("item 1_1"));
    EXPECT_EQ(level().fallItem(1)->position(), level().fallHome(1)) << "back at her own place, not shopper 0's";
    EXPECT_EQ(level().fallItem(1)->opacity(), 0);
    EXPECT_EQ(level().fallItem(0)->position(), level().fallHome(0));
}

TEST_F(ShoppingTest, CheckoutTargetsAnswerOnlyInTurn) {
    ASSERT_TRUE(playTo("scanner 0"));
    // No target was tapped yet, so any effect after this mark would come from a bag or the money
    // answering early.
    const std::size_t from = mark();
    tap(at("payment/bag_0"));
    tap(at("payment/money"));
    EXPECT_TRUE(effectsSince(from).empty()) << "bags and money before their turn";
    tap(at("payment/machine"));
    tap(at("payment/machine"));  // the gate is closed during the scan
    // The next scan is ready only 5.49 s after the first, so the second tap falls within the scan
    // and must not start another.
    EXPECT_EQ(events("effect", from, "file", "whule-weight.mp3").size(), 1u);
    const std::string price = static_cast<engine::Sprite*>(node("payment/price"))->texture()->name();
    const std::size_t slash = price.find("payItem/price/m_");
    // The searched part has 16 characters and 5 more must end the name, as in `m_2.png`: one
    // character and the extension. A folder in front is allowed, since find gives the place where
    // the part begins.
    EXPECT_TRUE(slash != std::string::npos && price.size() == slash + 21)
        << "one of the four price pictures: " << price;
    // Finishes the scans and hands over bag 0, then stops with bag 1 ready, so the tap below falls
    // on a bag whose turn is over while another one waits.
    ASSERT_TRUE(playTo("bag 1"));
    const std::size_t bag = mark();
    tap(at("payment/bag_0"));  // handed over already
    EXPECT_TRUE(effectsSince(bag).empty()) << "a bag handed over does nothing";
    ASSERT_TRUE(playTo("end"));
    EXPECT_EQ(intWrites("cLevel"), std::vector<int>{}) << "the scene stores nothing itself";
}

// The level's bursts at their moments (none of them is in the trace): the small burst at the basket
// after each delivery, scan, bag and the money; the celebration as the first shopper leaves, as the
// money is placed and a frame after the overlay comes; the screen change as the second shopper
// stops at the checkout. The counter shows the six items in turn; the bags and the money bob by
// (0, 10) in 0.4 s while they wait.
TEST_F(ShoppingTest, TheLevelsBurstsTheCounterItemsAndTheBobbingComeAtTheirMoments) {
    engine::ParticleSystem* small = level().smallBurst();
    engine::ParticleSystem* change = level().screenChange();
    engine::ParticleSystem* party = level().particle(Fx::ArrivalBurst);
    // Exactly these of the three fire now; the small burst is at the basket.
    auto firing = [&](const std::string& when, std::vector<engine::ParticleSystem*> want) {
        // Checks all three systems each time, so a burst that should be silent fails just like one
        // that is missing.
        for (engine::ParticleSystem* s : {small, change, party}) {
            bool wanted = std::find(want.begin(), want.end(), s) != want.end();
            EXPECT_EQ(s->emitter().isEmitting(), wanted) << s->name() << " at " << when;
        }
        // The position counts only while the burst runs; at moments that do not want it there is
        // nothing to place.
        if (small->emitter().isEmitting()) {
            EXPECT_EQ(small->position(), node("touchLoc")->position()) << when;
        }
    };
    // Unlike waitForLog it looks only at what each new step adds, so an earlier event of the same
    // description does not count. It returns on the very frame of the event, which lets firing()
    // look at the bursts at that moment.
    auto until = [](const std::string& what, double within) {
        for (int f = 0; f < within * 30; ++f) {
            const std::size_t from = mark();
            step();
            const auto& all = engine::Trace::instance().events();
            for (std::size_t i = from; i < all.size(); ++i)
                if (matches(describe(all[i]), what)) return true;
        }
        ADD_FAILURE() << "expected \"" << what << "\" within " << within << " s";
        return false;
    };
    auto counterShows = [this](int n) {
        const std::string name = static_cast<engine::Sprite*>(node("payment/item"))->texture()->name();
        const std::string want = "payItem/" + std::to_string(n) + ".png";
        // Compares the end of the name; the length check comes first because the start position
        // would wrap around for a shorter name. The folder in `want` keeps `3.png` from matching a
        // name such as `13.png`.
        return name.size() >= want.size() && name.compare(name.size() - want.size(), want.size(), want) == 0;
    };
    // Must be called as soon as the target is ready: the position found then counts as the rest,
    // and 0.4 s later the node should be at the top of its bob.
    auto bobs = [this](const std::string& path) {
        const Vec2 rest = node(path)->position();
        run(0.4);
        EXPECT_NEAR(node(path)->position().y - rest.y, 10.0f, 0.5f) << path << " bobs up by 10 in 0.4 s";
        EXPECT_NEAR(node(path)->position().x, rest.x, 0.01f);
    };

    ASSERT_TRUE(playTo("item 0_1"));
    firing("the second wish", {small});
    ASSERT_TRUE(playTo("item 0_3"));
    // Dragged here and not through playTo, which would run on to the next ready target and past
    // the frame to be checked.
    drag(shelf(0, 3), basket());
    ASSERT_TRUE(until("anim shopping inComing_1", 3));
    firing("the first shopper leaving", {small, party});
    ASSERT_TRUE(playTo("item 1_3"));
    drag(shelf(1, 3), basket());
    // The limits leave room around the table's times: outGoing comes 1.73 s after the delivery,
    // and girl_1 stops 5.6 s after that.
    ASSERT_TRUE(until("anim shopping outGoing", 3) && until("anim girl_1 base", 6));
    firing("the second shopper at the checkout", {change});
    for (int n = 0; n < Level::kCounterItems; ++n) {
        // playTo skips the scans already tapped, so each round waits for just the next counter
        // item, and the picture is checked before the tap that scans it.
        ASSERT_TRUE(playTo("scanner " + std::to_string(n)));
        EXPECT_TRUE(counterShows(n)) << "counter item " << n;
        tap(at("payment/machine"));
        firing("scan " + std::to_string(n), {small});
    }
    ASSERT_TRUE(playTo("bag 0"));
    bobs("payment/bag_0");
    tap(at("payment/bag_0"));
    firing("bag 0 handed over", {small});
    ASSERT_TRUE(playTo("bag 1"));
    bobs("payment/bag_1");
    tap(at("payment/bag_1"));
    ASSERT_TRUE(until("anim payment placeMoney", 2));
    // placeMoney comes 1.32 s after bag 1's tap, and by then that tap's small burst must have
    // stopped.
    firing("the money placed", {party});
    ASSERT_TRUE(playTo("money"));
    bobs("payment/money");
    tap(at("payment/money"));
    firing("the money taken", {small});
    ASSERT_TRUE(until("log level end: 4", 3));
    step();
    EXPECT_TRUE(party->emitter().isEmitting()) << "the celebration with the overlay";
}

TEST_F(ShoppingTest, NextStoresTwoAndOpensThePoolLevel) {
    tap(onScreen(level().nextButton()));
    // Read before settling on the next scene, so the list holds just what the tap wrote.
    EXPECT_EQ(intWrites("cLevel"), std::vector<int>{2});
    const char* pool = "GamePlaySceneInauguration";
    EXPECT_TRUE(settleOn(pool)) << "expected " << pool << ", got " << runningScene();
    EXPECT_TRUE(events("music").empty()) << "next starts no music";
}
