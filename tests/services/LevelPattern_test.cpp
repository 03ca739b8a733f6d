// The pieces the levels share: the chain runner in both notations with its verbs (and home cutting
// a chain short), the hit rules, the tool strip, the rub task (held and dragged tools, zone by point
// and by boxes, one and two passes, a layer already at its end, release and the flight home) and the
// level registry's identity from the layout row. A small level on its own scene file stands in.
#include <cctype>
#include <string>
#include <vector>

#include "services/LevelScene.hpp"
#include "shell/LevelRegistry.hpp"
#include "support/MisuseLogsOnly.hpp"
#include "tests/support/GameSceneFixture.hpp"

namespace {

using engine::Vec2;
using namespace chain;

// Copies row 3 of the table and replaces just the class name and the scene file, so whatever else
// a row holds stays as in level 3. The static is built once, on the first call, and lives until
// the program ends, so the reference given to the LevelScene constructor can't dangle.
const LevelLayout& patternRow() {
    static const LevelLayout row = [] {
        LevelLayout r = levelLayout(3);
        r.className = "PatternLevel";
        r.sceneFile = TESSALY_SOURCE_DIR "/tests/fixtures/skeleton/patternLevel.csb";
        return r;
    }();
    return row;
}

// The test level: it does nothing by itself; the tests drive its pieces.
class PatternLevel : public LevelScene {
public:
    PatternLevel() : LevelScene(patternRow()) {}
    static PatternLevel* create() { return LevelScene::create<PatternLevel>(); }
    static engine::Scene* createScene() { return createSceneWithLayer<PatternLevel>("PatternLevel"); }

    // Opens need() to the tests, which look up the nodes of patternLevel.csb by path.
    engine::Node* node(const std::string& path) { return need<engine::Node>(path); }
    ToolStrip strip;
    RubTask rub;
    std::vector<Vec2> moves;

protected:
    // Takes the tool only while none is held and the finger is on the tool node. The answer is
    // true either way, so RubTest can put a finger down, call pickUp itself and still have its
    // moves reach rub.move.
    bool levelTouchBegan(const TouchPoint& at) override {
        if (!rub.held() && zoneHolds(rub.def().toolNode, at.layer)) rub.pickUp(at.layer);
        return true;
    }
    void levelTouchMoved(const TouchPoint& at) override { rub.move(at.layer); }
    // A finished task has already let go of its tool, so lifting the finger after it releases
    // nothing.
    void levelTouchEnded(const TouchPoint&) override {
        if (rub.held()) rub.release();
    }
};

class PatternTest : public GameSceneTest {
protected:
    // The mark comes last, so what the trace recorded while the scene was built stays out of the
    // counts that start at from_. The ASSERT ends the whole test when the layer is missing, since
    // Google Test skips the body after a fatal failure in SetUp.
    void SetUp() override {
        GameSceneTest::SetUp();
        start(PatternLevel::createScene());
        level_ = runningLayer<PatternLevel>();
        ASSERT_NE(level_, nullptr);
        from_ = mark();
    }
    PatternLevel& level() { return *level_; }
    // Frames since the mark of the effects with that file.
    std::vector<long long> effectFrames(const std::string& file) {
        // Both frames are made signed before the subtraction, so an effect before the mark would
        // give a negative number and not a huge one. With the mark at frame 100, an effect at
        // frame 115 gives 15. A file that never played gives an empty list, one that played twice
        // gives two entries.
        std::vector<long long> out;
        for (const engine::TraceEvent& e : events("effect", from_, "file", file))
            out.push_back(static_cast<long long>(e.frame) - static_cast<long long>(markFrame_));
        return out;
    }
    std::vector<std::string> logsSince(std::size_t from) {
        std::vector<std::string> out;
        for (const engine::TraceEvent& e : events("log", from)) out.push_back(e["text"].asString());
        return out;
    }

    PatternLevel* level_ = nullptr;
    // A position in the trace's event list; the verbs test uses it directly as an index.
    std::size_t from_ = 0;
    // Stays 0 until a test sets it. ChainTest does so just before runChain, and effectFrames
    // counts from there.
    std::uint64_t markFrame_ = 0;
};

// A null system counts as not emitting, so an EXPECT_FALSE on this also passes for a system that
// doesn't exist.
bool emitting(const engine::ParticleSystem* system) { return system && system->emitter().isEmitting(); }

// --- the chain runner ----------------------------------------------------------------------------

struct ChainCase {
    const char* name;
    // Waits counts a row's seconds from the row before it, FromStart counts them from the call.
    Timing timing;
    std::vector<double> seconds;  // one row each, playing "row<i>.mp3"
    std::vector<int> frames;      // the frame of each row's effect, from the call (0: inside the call)
};
// Times become frames at 30 a second, and a part of a frame moves the row to the next whole one.
// In the first case 0.5 s is frame 15, 0.83 s is 24.9 and so frame 25, 1.16 s is 34.8 and so 35,
// and 2.16 s is 64.8 and so 65. Counted from the start, 2.994 s is 89.82, so both rows with that
// time fall on frame 90.
const ChainCase kChains[] = {
    {"waits", Timing::Waits, {0.5, 0.33, 0.33, 1.0}, {15, 25, 35, 65}},
    {"from the start", Timing::FromStart, {0.66, 2.994, 2.994, 4.0}, {20, 90, 90, 120}},
    {"rows at 0 run inside the call", Timing::FromStart, {0, 0, 1.0}, {0, 0, 30}},
    {"a wait of 0 runs with the row before", Timing::Waits, {1.0, 0}, {30, 30}},
};

class ChainTest : public PatternTest, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(ChainTest, EachRowFallsDueOnItsFrame) {
    const ChainCase& c = GetParam();
    Chain rows;
    for (std::size_t i = 0; i < c.seconds.size(); ++i)
        rows.push_back({c.seconds[i], {effect("row" + std::to_string(i) + ".mp3")}});
    // Taken before the call, so that a row run inside runChain comes out as 0.
    markFrame_ = director().frame();
    level().runChain(c.timing, rows);
    // Goes 30 frames past the latest row of the table, at frame 120, so that a repeated play soon
    // after it would still be seen.
    step(150);
    // Comparing with a list of one entry asks for two things at once: the right frame, and a
    // single play.
    for (std::size_t i = 0; i < c.frames.size(); ++i)
        EXPECT_EQ(effectFrames("row" + std::to_string(i) + ".mp3"), std::vector<long long>{c.frames[i]}) << "row " << i;
}

// Google Test wants only letters, digits and underscores in these names. Spaces are the only other
// characters in kChains, so replacing them is enough; a case name with punctuation would need the
// wider rule used for RubTest below.
INSTANTIATE_TEST_SUITE_P(BothNotations, ChainTest, ::testing::ValuesIn(kChains),
                         [](const ::testing::TestParamInfo<ChainCase>& p) {
                             std::string n = p.param.name;
                             for (char& ch : n)
                                 if (ch == ' ') ch = '_';
                             return n;
                         });

// The shared verbs, each as the trace shows it.
TEST_F(PatternTest, TheSharedVerbsDoWhatTheirNamesSay) {
    engine::Timeline* tl = level().sceneTimelineA();
    // The verbs go in as one list without waits, and no frame is stepped before the trace is read,
    // so each verb has to leave its events during the call itself.
    level().perform({effect("a.mp3"), effectLoop("b.mp3"), praise(), praise(Praise::SuccessAndMu),
                     praise(Praise::VoiceAndSuccess), voice(), stopEffects(), play(tl, "inComing"),
                     playLoop(tl, "outGoing"), hint("base")});
    std::vector<std::string> seen;
    const auto& all = engine::Trace::instance().events();
    // Walks the raw list because the order across three kinds of event is under test, while
    // events() picks out one kind.
    for (std::size_t i = from_; i < all.size(); ++i) {
        const engine::TraceEvent& e = all[i];
        if (e.ev == "effect") {
            // For example "sounds/success_3.mp3" becomes "sounds/success_", while "a.mp3" has no
            // underscore and stays whole.
            std::string f = e["file"].asString();
            // A random pick keeps its stem only ("sounds/success_").
            if (f.find('_') != std::string::npos) f = f.substr(0, f.rfind('_') + 1);
            seen.push_back(f + (e["loop"].asBool() ? " loop" : ""));
        } else if (e.ev == "effect_stop_all") {
            seen.push_back("stop all");
        } else if (e.ev == "anim") {
            seen.push_back(e["name"].asString() + (e["loop"].asBool() ? " loop" : ""));
        }
    }
    // Some verbs leave two entries. Plain praise() gives one success sound, SuccessAndMu gives
    // success then mu, VoiceAndSuccess gives nEx then success, and voice() gives nEx alone. The
    // hint shows up as its animation played in a loop.
    const std::vector<std::string> expected = {"a.mp3",      "b.mp3 loop", "sounds/success_", "sounds/success_",
                                               "sounds/mu_", "nEx_",       "sounds/success_", "nEx_",
                                               "stop all",   "inComing",   "outGoing loop",   "base loop"};
    EXPECT_EQ(seen, expected);
}

TEST_F(PatternTest, HomeCutsAChainOnTheSceneShort) {
    level().runChain(Timing::Waits, {{1.0, {effect("early.mp3")}}, {2.0, {effect("late.mp3")}}});
    // The first row is due at 1.0 s and the second 2.0 s after it, at 3.0 s. The tap at 1.5 s
    // falls between them, and the 3.0 s that follow reach 4.5 s, well past the time the second row
    // would have played.
    run(1.5);
    tap(onScreen(level().homeButton()));
    run(3.0);
    EXPECT_TRUE(played("early.mp3", from_));
    EXPECT_FALSE(played("late.mp3", from_)) << "expected home to stop the chain";
}

// --- hit rules -----------------------------------------------------------------------------------

struct HitCase {
    const char* what;
    const char* node;
    Vec2 point;
    bool asGiven;
    // Expected of hitThroughParent, and also of hitInSpaceOf when it is given the node's own
    // parent: the two must agree.
    bool throughParent;
};
// "btns/grid/btn_0" shows at (200, 100) (its grid is moved by 100); "shelf/slot" at (640, 270)
// (the shelf is at (600, 250) with scale 2); "touchLoc" is invisible.
const HitCase kHits[] = {
    {"a button where it shows", "btns/grid/btn_0", {200, 100}, false, true},
    {"a button at its position value", "btns/grid/btn_0", {100, 100}, true, false},
    {"a scaled parent's child where it shows", "shelf/slot", {640, 270}, false, true},
    {"a hidden button at its own point", "hidden", {800, 100}, false, false},
    {"a button at scale 0 at its exact point", "flat", {900, 100}, false, false},
    {"an invisible node is no target", "touchLoc", {480, 400}, false, false},
};

TEST_F(PatternTest, EachHitRuleTakesThePointItsNameSays) {
    // hitAsGiven compares the point with the node's position value as it stands, while the other
    // two first bring the point into the parent's space. For the shelf's slot that is ((640 - 600)
    // / 2, (270 - 250) / 2) = (20, 10), so the shown point hits through the parent and misses as
    // given.
    for (const HitCase& h : kHits) {
        engine::Node* n = level().node(h.node);
        EXPECT_EQ(hitAsGiven(n, h.point), h.asGiven) << h.what << ": hitAsGiven";
        EXPECT_EQ(hitThroughParent(n, h.point), h.throughParent) << h.what << ": hitThroughParent";
        EXPECT_EQ(hitInSpaceOf(n, n->parent(), h.point), h.throughParent) << h.what << ": hitInSpaceOf(parent)";
    }
    // Zones follow other rules than buttons: touchLoc was refused as a button at this same point
    // because it is invisible, yet it works as a zone.
    EXPECT_TRUE(zoneHolds(level().node("touchLoc"), {480, 400})) << "expected a zone to hold whatever its visibility";
    EXPECT_FALSE(zoneHolds(level().node("flat"), {900, 100})) << "expected a zero-size zone to hold nothing";
    EXPECT_FALSE(boxesMeet(level().node("wiper"), level().node("water")));
    // The invisible touchLoc counts for the box test too.
    EXPECT_TRUE(boxesMeet(level().node("mask"), level().node("touchLoc")));
}

// --- the tool strip ------------------------------------------------------------------------------

TEST_F(PatternTest, StripButtonsAnswerOnlyWhileReadyAndRestAfterThePick) {
    ToolStrip& strip = level().strip;
    strip.build(level(), {.count = 3}, level().sceneTimelineA());
    // Both points of the touch are the same spot on button 1, so it doesn't matter here which of
    // them the strip reads.
    TouchPoint at{onScreen(strip.button(1)), onScreen(strip.button(1))};
    EXPECT_EQ(strip.hitReady(at), -1) << "expected no button before it is ready";
    EXPECT_FALSE(emitting(strip.sparkle(1)));

    strip.ready(1);
    EXPECT_EQ(strip.hitReady(at), 1);
    EXPECT_TRUE(emitting(strip.sparkle(1)));
    // Stops in the middle of the pulse, while the scale is under 1.
    run(1.9);
    EXPECT_LT(strip.button(1)->scaleX(), 1.0f) << "expected the ready button to pulse down to 0.9";

    // Set before the pick, because pick() puts the button at its rest scale at once: the value
    // read right after it, with no frame in between, is already 0.7.
    strip.setRestScale(1, 0.7f);
    strip.pick(1);
    EXPECT_FALSE(strip.isReady(1));
    EXPECT_EQ(strip.hitReady(at), -1);
    EXPECT_FALSE(emitting(strip.sparkle(1)));
    float rest = strip.button(1)->scaleX();
    run(1.2);
    EXPECT_EQ(strip.button(1)->scaleX(), rest) << "expected the pulse to end at the pick";
    EXPECT_EQ(rest, 0.7f);
    EXPECT_TRUE(played("pick.mp3", from_));
    // The list is compared whole, so building the strip and the hitReady calls must log nothing of
    // their own.
    EXPECT_EQ(logsSince(from_), (std::vector<std::string>{"target ready: tool 1", "target tapped: tool 1"}));

    strip.readyStill(2);
    EXPECT_TRUE(emitting(strip.sparkle(2)));
    // The same 1.9 s after which the pulsing button 1 was below full size.
    run(1.9);
    EXPECT_EQ(strip.button(2)->scaleX(), 1.0f) << "expected a still button not to pulse";
    EXPECT_TRUE(strip.isReady(2));
}

// --- the rub task --------------------------------------------------------------------------------

struct RubCase {
    const char* name;
    int startOpacity;
    // Each phase is the opacity step per move and the threshold that ends the pass once it is
    // crossed.
    std::vector<RubTask::Phase> phases;
    std::vector<int> movesPerPass;  // qualifying moves until each pass ends
    int endOpacity;
};
// A pass ends when the opacity is strictly past its threshold, and the layer then jumps to the
// full end value. From 255 by -1, 245 moves give 10, which is not yet below 10, and move 246 gives
// 9. With two passes from 200, 23 moves give 246, above 245, and the jump to 255 makes the second
// pass need 121 moves: 255 - 240 = 15 is not below 15, 255 - 242 = 13 is. A layer already at its
// end still needs one move.
const RubCase kRubs[] = {
    {"lowered by 1 below 10", 255, {{-1, 10}}, {246}, 0},
    {"raised by 1 above 245", 0, {{+1, 245}}, {246}, 255},
    {"lowered by 1 below 15 from 100", 100, {{-1, 15}}, {86}, 0},
    {"already at its end (0)", 0, {{-1, 10}}, {1}, 0},
    {"already at its end (255)", 255, {{+1, 245}}, {1}, 255},
    {"already past the threshold", 5, {{-1, 10}}, {1}, 0},
    {"two passes, up by 2 then down by 2", 200, {{+2, 245}, {-2, 15}}, {23, 121}, 0},
    {"two passes, starting at 255", 255, {{+2, 245}, {-2, 15}}, {1, 121}, 0},
};

class RubTest : public PatternTest, public ::testing::WithParamInterface<RubCase> {};

TEST_P(RubTest, EachPassEndsOnItsMove) {
    const RubCase& c = GetParam();
    PatternLevel& l = level();
    engine::Node* mask = l.node("mask");
    mask->setOpacity(static_cast<std::uint8_t>(c.startOpacity));
    std::vector<int> ended;
    int rubs = 0;
    // onPhaseDone packs the move count and the phase into one number, which works while the phase
    // is a single digit. The count must already include the move that ends the pass, so the task
    // has to call onRub before onPhaseDone.
    l.rub.setup(l, {.toolNode = l.node("dumy"),
                    .picture = "home.png",
                    .area = l.node("touchLoc"),
                    .layer = mask,
                    .phases = c.phases,
                    .homePoint = {50, 50},
                    .onRub = [&rubs](int) { ++rubs; },
                    .onPhaseDone = [&ended, &rubs](int phase) { ended.push_back(rubs * 10 + phase); }});
    touchDown({480, 400});  // the level leaves the pick-up to the test
    l.rub.pickUp({480, 400});
    EXPECT_TRUE(l.node("dumy")->isVisible());
    // No zone rule is given in this setup, so the finger's point decides, and this one lies
    // outside touchLoc.
    Vec2 outside{100, 300};
    for (int i = 0; i < 5; ++i) touchMove(outside);
    EXPECT_EQ(rubs, 0) << "expected moves outside the zone to count nothing";
    EXPECT_EQ(l.node("dumy")->position(), outside) << "expected the tool to follow the finger";
    int total = 0;
    std::vector<int> expected;
    for (std::size_t pass = 0; pass < c.movesPerPass.size(); ++pass) {
        total += c.movesPerPass[pass];
        // The totals run on across passes: 23 and 121 moves give 230 for pass 0 and 144 * 10 + 1 =
        // 1441 for pass 1.
        expected.push_back(total * 10 + static_cast<int>(pass));
    }
    // Sends three moves more than needed, to show that a finished task stops counting. x stays
    // between 480 and 484, inside the zone.
    for (int i = 0; i < total + 3; ++i) touchMove({480.0f + static_cast<float>(i % 5), 400});
    EXPECT_EQ(ended, expected) << "(moves * 10 + pass) at the end of each pass";
    EXPECT_EQ(mask->opacity(), c.endOpacity);
    EXPECT_TRUE(l.rub.done());
    EXPECT_FALSE(l.rub.held());
    EXPECT_EQ(rubs, total) << "expected no counting once the task is done";
}

INSTANTIATE_TEST_SUITE_P(Passes, RubTest, ::testing::ValuesIn(kRubs), [](const ::testing::TestParamInfo<RubCase>& p) {
    std::string n = p.param.name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

// A dragged tool counts where its box meets the zone's; let go, it flies home and keeps the progress.
TEST_F(PatternTest, DraggedToolRubsByBoxesAndFliesHomeOnRelease) {
    PatternLevel& l = level();
    engine::Node* wiper = l.node("wiper");
    engine::Node* water = l.node("water");
    bool landed = false;
    // The water is both the zone and the layer that fades. The callbacks and the picture are left
    // out, so the task has to work without them.
    l.rub.setup(l, {.tool = RubTask::Tool::Dragged,
                    .toolNode = wiper,
                    .zone = RubTask::Zone::Boxes,
                    .area = water,
                    .layer = water,
                    .phases = {{-1, 10}},
                    .homePoint = {130, 153}});
    // Here the level's own levelTouchBegan picks the tool up, because the finger lands on the
    // wiper.
    touchDown(onScreen(wiper));
    ASSERT_TRUE(l.rub.held());
    touchMove({400, 200});
    EXPECT_EQ(water->opacity(), 255) << "expected no count while the boxes are apart";
    // Ten moves to one and the same point count as ten, since each move event counts and not the
    // distance: 255 - 10 = 245, far from the threshold, so the task stays open.
    for (int i = 0; i < 10; ++i) touchMove({790, 500});
    EXPECT_EQ(water->opacity(), 245);
    // The tool counts as let go at once, while the callback waits for the landing.
    l.rub.release([&landed] { landed = true; });
    EXPECT_FALSE(l.rub.held());
    step(3);
    l.rub.pickUp({790, 500});  // taken again in flight: the flight is dropped
    // Longer than the 0.3 s in which the second release below lands, so a flight that was still
    // alive would have arrived by now. This has to be checked before that release, because both
    // callbacks set the same flag.
    run(0.4);
    EXPECT_FALSE(landed) << "expected the flight dropped by the new pick";
    EXPECT_NE(wiper->position(), (Vec2{130, 153})) << "expected the wiper to stop where it was taken";
    l.rub.release([&landed] { landed = true; });
    run(0.3);
    EXPECT_TRUE(landed);
    EXPECT_EQ(wiper->position(), (Vec2{130, 153}));
    EXPECT_TRUE(wiper->isVisible()) << "expected a dragged tool to stay on show";
    EXPECT_EQ(water->opacity(), 245) << "expected the progress kept";
}

// --- identity ------------------------------------------------------------------------------------

TEST(LevelIdentity, EveryRegisteredLevelTakesItsClassNameFromItsRow) {
    for (int level = 1; level <= kLevelCount; ++level) {
        EXPECT_STREQ(levelClassName(level), levelLayout(level).className);
        // findLevel gives null for a level that isn't registered, and the loop skips it. The
        // checks for levels 1 and 2 below keep the test from passing with an empty registry.
        if (const LevelEntry* entry = findLevel(level)) {
            EXPECT_STREQ(entry->className, levelLayout(level).className);
        }
    }
    EXPECT_NE(findLevel(1), nullptr) << "expected level 1 registered by its own file alone";
    EXPECT_NE(findLevel(2), nullptr);
    EXPECT_EQ(levelLayout(10).ending, LevelEnd::DayEnd);
    EXPECT_EQ(levelLayout(8).ending, LevelEnd::OwnEnd);
    EXPECT_EQ(levelLayout(1).ending, LevelEnd::Overlay);
}

// The game's own faults are caught where they happen; a release build logs them and goes on with a
// safe value (a debug build stops).
TEST_F(PatternTest, ALayoutRowOutsideTheTableIsMisuseAndGivesTheMapsRow) {
    // Has to exist before the first bad call, or a build that stops on misuse would stop there.
    testsupport::MisuseLogsOnly logsOnly;
    // One number below the table, the first one past level 10, and one far outside.
    for (int number : {-1, 11, 99}) {
        SCOPED_TRACE(number);
        // Cleared each round, so the single expected log belongs to this number alone. The
        // addresses are compared below, which asks for the very row 0 and not an equal copy.
        engine::Trace::instance().clear();
        EXPECT_EQ(&levelLayout(number), &levelLayout(0));
        EXPECT_EQ(logsContaining("misuse: levelLayout(" + std::to_string(number) + ")"), 1u);
    }
}

}  // namespace

// A level's own systems ("particles/littleExp.plist" and the like) stand where the shared ones do:
// at (480, 320) on the layer at z 6, stopped until the level fires them; one added after the scene
// is on stage is placed at once.
TEST_F(PatternTest, ALevelsOwnParticleSystemIsPlacedAsTheSharedOnesAre) {
    engine::ParticleSystem* shared = level().particle(Fx::MoveTrail);
    ASSERT_NE(shared, nullptr);
    engine::ParticleSystem* own = level().addParticles("particles/littleExp.plist");
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->parent(), shared->parent()) << "on the scene layer, beside the shared systems";
    EXPECT_EQ(own->position(), (Vec2{480, 320}));
    EXPECT_EQ(own->localZ(), shared->localZ());
    EXPECT_EQ(own->localZ(), 6);
    EXPECT_FALSE(emitting(own)) << "stopped until the level fires it";
    level().fire(Fx::MoveTrail);
    // fire() is given one of the shared Fx values, so the level's own system is started directly.
    own->resetSystem();
    step(2);
    EXPECT_TRUE(emitting(own));
    // Counts from the beginning of the trace, so a warning from loading the scene or the plist
    // would fail the test too.
    EXPECT_TRUE(warningsSince(0).empty());
}
