// Level 3, meeting friends: the playthrough script from the entry to the overlay, with the state
// table (the time from each tap to its next target), the chain's key moments (sounds and animations
// at their time from the tap), the order in which the girls eat and drink, where the hint hand
// points, and no warn; and the edge cases: touches before the walk is on, each girl shown only by
// her own button, taps on anything but the current target (the note pad out of order), the two menu
// choices on one page, the table under a banner squash, next and home cutting the chain short.
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Trace.hpp"
#include "levels/BurstLog.hpp"
#include "levels/GamePlaySceneMeeting.hpp"
#include "levels/TraceText.hpp"
#include "proj.linux/ScriptRunner.hpp"
#include "services/LevelUp.hpp"
#include "shell/Navigation.hpp"
#include "tests/support/GameSceneFixture.hpp"

namespace {

using gametest::framesFor;

using engine::Vec2;
using Level = GamePlaySceneMeeting;

// --- what the design says ---

// The current target after each tap, and how long after the tap it becomes the target.
struct Transition {
    const char* from;
    const char* to;
    double seconds;
};
const std::vector<Transition> kStateTable = {
    {"entry", "girl 0", 2.0},       {"girl 0", "girl 1", 0.66},     {"girl 1", "girl 2", 0.66},
    {"girl 2", "menu", 0.66},       {"menu", "pizza", 1.0},         {"pizza", "juices", 0.33},
    {"juices", "note 0", 9.32},     {"note 0", "note 1", 3.83},     {"note 1", "note 2", 3.83},
    {"note 2", "order call", 5.42}, {"order call", "table 0", 1.0}, {"table 0", "table 1", 2.33},
    {"table 1", "table 2", 2.33},   {"table 2", "table 3", 4.32},   {"table 3", "table 4", 2.0},
    {"table 4", "table 5", 2.0},    {"table 5", "table 6", 2.0},    {"table 6", "table 7", 3.0},
    {"table 7", "table 8", 3.0},    {"table 8", "level end", 5.0},
};

// Key moments of the chain: after `from` (a tap, or the entry), at `seconds`, the trace has this
// sound ("effect <file>", "praise" for any success sound, "star" for any star sound, "(stop all)")
// or this animation ("anim <who> <name>", "(loop)" when looping; who is the last name of the node
// running the timeline).
struct Moment {
    const char* from;
    double seconds;
    const char* what;
};
const std::vector<Moment> kMoments = {
    {"entry", 0, "effect play_2.mp3"},
    {"entry", 1.0, "anim btns inComing"},
    {"entry", 1.33, "effect move_sound.mp3"},
    {"entry", 1.99, "effect move_sound.mp3"},
    {"girl 0", 0, "effect pick.mp3"},
    {"girl 0", 0, "star"},
    {"girl 2", 0.66, "anim btns outGoing"},
    {"girl 2", 0.66, "anim menuLayer ready (loop)"},
    {"girl 2", 0.66, "effect menu-clicked.mp3"},
    {"menu", 0, "anim menuLayer inComing"},
    {"menu", 0, "effect jump_0.mp3"},
    {"menu", 1.0, "anim menuLayer ready_0"},
    {"pizza", 0, "anim menuLayer click_0"},
    {"pizza", 0, "effect click-on-pizza-on-menu.mp3"},
    {"pizza", 0.33, "anim menuLayer ready_1"},
    {"juices", 0, "effect click-on-juices-on-menu.mp3"},
    {"juices", 0.66, "anim menuLayer outGoing"},
    {"juices", 4.16, "anim girl_0 getIdea"},
    {"juices", 4.16, "anim girl_2 getIdea"},
    {"juices", 4.16, "effect write-all-items.mp3"},
    {"juices", 8.32, "anim note inComing"},
    {"juices", 9.32, "anim note ready_0 (loop)"},
    {"note 0", 0, "anim note click_0"},
    {"note 0", 0, "anim girl_0 writing"},
    {"note 0", 0.66, "effect penSound.mp3 (loop)"},
    {"note 0", 3.83, "(stop all)"},
    {"note 0", 3.83, "anim note ready_1 (loop)"},
    {"note 2", 4.26, "anim note outGoing"},
    {"note 2", 4.26, "praise"},
    {"note 2", 4.76, "anim menuLayer inComing_1"},
    {"order call", 0, "anim menuLayer click_2"},
    {"order call", 0, "anim table inComing"},
    {"order call", 0, "praise"},
    {"table 0", 0, "anim table click_0"},
    {"table 0", 0.33, "effect Pizza-dragged.mp3"},
    {"table 2", 2.33, "anim table glassIn"},
    {"table 2", 2.99, "effect move_sound.mp3"},
    {"table 2", 4.32, "anim table ready_3 (loop)"},
    {"table 3", 0.33, "effect eat_1.mp3 (loop)"},
    {"table 3", 2.0, "(stop all)"},
    {"table 4", 0.33, "effect while-eating (2).mp3"},
    {"table 6", 0.33, "effect drink.mp3 (loop)"},
    {"table 8", 3.0, "anim girl_1 breathing (loop)"},
    {"table 8", 5.0, "praise"},
};

// Where the hint hand is when each target becomes ready (the rest: no change, see the test).
const std::map<std::string, std::string> kHints = {
    {"note 0", "base"},    {"note 1", "base"},    {"note 2", "base"},    {"order call", "ani_19"},
    {"table 0", "ani_20"}, {"table 1", "ani_20"}, {"table 2", "ani_20"}, {"table 3", "ani_21"},
    {"table 4", "base"},   {"table 5", "base"},   {"table 6", "ani_25"}, {"table 7", "ani_29"},
    {"table 8", "ani_30"},
};

// The shared bursts of the chain, each `seconds` after its tap; the end's celebration runs on the
// scene, a frame after the level end. No others fire (the move trail and the hearts not at all).
constexpr double kNextFrame = 1.0 / 30;
const std::vector<BurstRow> kBursts = {
    {"girl 2", 0.66, "ArrivalBurst"},
    {"menu", 1.0, "ChangeBurst"},
    {"pizza", 0.33, "ChangeBurst"},
    {"juices", 0.33, "ChangeBurst"},
    {"note 0", 3.83, "StepBurst"},
    {"note 0", 3.83, "ChangeBurst"},
    {"note 1", 3.83, "StepBurst"},
    {"note 1", 3.83, "ChangeBurst"},
    {"note 2", 4.76, "ArrivalBurst"},
    {"order call", 1.0, "ChangeBurst"},
    {"table 5", 2.0, "ArrivalBurst"},
    {"table 8", 3.0, "ArrivalBurst"},
    {"table 8", 5.0 + kNextFrame, "ArrivalBurst"},
};

// --- reading the trace ---

struct Mark {
    std::string target;  // "entry", a tapped target, or a ready one
    bool ready;          // became ready (or the level end), else tapped (or the entry)
    std::uint64_t frame;
};

std::vector<Mark> chainMarks() {
    std::vector<Mark> out;
    for (const engine::TraceEvent& e : engine::Trace::instance().events()) {
        if (e.ev == "scene_ready" && e["name"].asString() == "GamePlaySceneMeeting")
            out.push_back({"entry", false, e.frame});
        if (e.ev != "log") continue;
        const std::string text = e["text"].asString();
        if (startsWith(text, "target tapped: "))
            out.push_back({text.substr(15), false, e.frame});
        else if (startsWith(text, "target ready: "))
            out.push_back({text.substr(14), true, e.frame});
        else if (startsWith(text, "level end: "))
            out.push_back({"level end", true, e.frame});
    }
    return out;
}

// A trace event as a moment reads it, "" for the events moments do not name.
std::string describe(const engine::TraceEvent& e) {
    if (e.ev == "effect_stop_all") return "(stop all)";
    const char* loop = (e.ev == "effect" || e.ev == "anim") && e["loop"].asBool() ? " (loop)" : "";
    if (e.ev == "effect") {
        const std::string file = e["file"].asString();
        if (startsWith(file, "sounds/success_")) return "praise";
        if (startsWith(file, "sounds/star_")) return "star";
        return "effect " + file + loop;
    }
    if (e.ev == "anim") {
        std::string node = e["node"].asString();
        return "anim " + node.substr(node.rfind('/') + 1) + " " + e["name"].asString() + loop;
    }
    return "";
}

}  // namespace

class MeetingTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        settings().setBool("soundState", true);  // as the launch leaves it: the music is on
        start(Level::createScene());
        level_ = runningLayer<Level>();
        ASSERT_NE(level_, nullptr) << "expected the level's layer in its scene";
    }

    Level& level() const { return *level_; }
    engine::Node* node(const std::string& path) const {
        engine::Node* found = level_->sceneRoot()->childByPath(path);
        EXPECT_NE(found, nullptr) << "expected a node " << path << " in meeting.csb";
        return found;
    }
    void tapNode(const std::string& path) { tap(onScreen(node(path))); }

    // The node a target is tapped on.
    static std::string nodeOf(const std::string& target) {
        if (startsWith(target, "girl ")) return "btns/btn_" + target.substr(5);
        if (target == "menu") return "menuLayer/menu";
        if (target == "pizza" || target == "juices") return "menuLayer/menuBg";
        if (startsWith(target, "note ")) return "note";
        return "table";  // the order call and the table steps
    }

    // Plays the chain as a player would until `target` is the current target (false if it never is).
    bool playTo(const std::string& target, double within = 120) {
        for (int frames = 0; frames < within * 30; ++frames) {
            std::string now = level_->currentTarget();
            if (now == target) return true;
            if (!now.empty())
                tapNode(nodeOf(now));
            else
                step();
        }
        return false;
    }
    std::string waitForTarget(double within = 12) {
        for (int frames = 0; frames < within * 30 && level_->currentTarget().empty(); ++frames) step();
        return level_->currentTarget();
    }
    static std::size_t tapsSince(std::size_t from) {
        std::size_t n = 0;
        for (const engine::TraceEvent& e : events("log", from))
            n += startsWith(e["text"].asString(), "target tapped: ");
        return n;
    }

    Level* level_ = nullptr;
};

// The playthrough script from the entry to the overlay; each test below checks one rule of what it
// did. The hint hand is read at the end of the frame in which each target becomes ready (its row
// points the hand after it sets the flag), with whether its fingertip lies on the table.
class MeetingPlaythrough : public MeetingTest {
protected:
    void play() {
        std::vector<std::string> readyNow;
        int observer = engine::Trace::instance().addObserver([&readyNow](const engine::TraceEvent& e) {
            if (e.ev == "log" && startsWith(e["text"].asString(), "target ready: "))
                readyNow.push_back(e["text"].asString().substr(14));
        });
        int hook = director().addFrameEndHook([this, &readyNow] {
            for (const std::string& target : readyNow) {
                const std::string animation = level().hintTimeline()->currentAnimation();
                hints_[target] = animation;
                if (animation == "base") continue;
                Vec2 tip = level().hintHand()->position();
                if (!level().sceneRoot()->childByPath("table")->boundingBox().containsPoint(tip))
                    handOff_.push_back(target + " at (" + std::to_string(tip.x) + ", " + std::to_string(tip.y) + ")");
            }
            readyNow.clear();
        });
        bursts_.emplace(level());
        host::ScriptRunner runner;
        ASSERT_TRUE(runner.loadFile(TESSALY_SOURCE_DIR "/levels/GamePlaySceneMeeting.play.json")) << runner.error();
        host::ScriptRunner::State result = runner.runToEnd(150 * 30);
        director().removeFrameEndHook(hook);
        engine::Trace::instance().removeObserver(observer);
        ASSERT_EQ(result, host::ScriptRunner::State::Passed) << runner.error();
        marks_ = chainMarks();
        ASSERT_FALSE(marks_.empty()) << "expected the chain's marks in the trace";
    }
    // The frame of each tap (and of the entry).
    std::map<std::string, std::uint64_t> tappedAt() const {
        std::map<std::string, std::uint64_t> at;
        for (const Mark& m : marks_)
            if (!m.ready) at[m.target] = m.frame;
        return at;
    }

    std::map<std::string, std::string> hints_;
    std::vector<std::string> handOff_;
    std::optional<BurstLog> bursts_;
    std::vector<Mark> marks_;
};

TEST_F(MeetingPlaythrough, ReachesTheOverlayWithoutAWarn) {
    ASSERT_NO_FATAL_FAILURE(play());
    std::vector<std::string> warns = warningsSince(0);
    EXPECT_TRUE(warns.empty()) << "expected no warn, got " << join(warns);
}

// The state table: each tap (and the entry) to the next target, in order, on its frame; and the
// bursts, on their frames from the tap.
TEST_F(MeetingPlaythrough, EveryTargetComesAfterItsTapAsTheStateTableSays) {
    ASSERT_NO_FATAL_FAILURE(play());
    std::vector<std::string> expected, actual;
    for (const Transition& t : kStateTable)
        expected.push_back(std::string(t.from) + " -> " + t.to + " after " + std::to_string(framesFor(t.seconds)));
    for (std::size_t i = 0; i < marks_.size(); ++i) {
        if (marks_[i].ready) continue;
        std::size_t next = i + 1;
        while (next < marks_.size() && !marks_[next].ready) ++next;
        actual.push_back(next == marks_.size() ? marks_[i].target + " -> (nothing)"
                                               : marks_[i].target + " -> " + marks_[next].target + " after " +
                                                     std::to_string(marks_[next].frame - marks_[i].frame));
    }
    EXPECT_EQ(actual, expected) << "the state table (frames at 30 a second)";
    EXPECT_EQ(bursts_->read(marks_.front().frame, tappedTarget), burstLines(kBursts))
        << "the bursts (frames from the tap)";
}

TEST_F(MeetingPlaythrough, EachKeyMomentComesOnItsFrameFromItsTap) {
    ASSERT_NO_FATAL_FAILURE(play());
    std::map<std::string, std::uint64_t> tapped = tappedAt();
    for (const Moment& m : kMoments) {
        ASSERT_TRUE(tapped.count(m.from)) << "no tap on " << m.from;
        std::uint64_t at = tapped[m.from] + static_cast<std::uint64_t>(framesFor(m.seconds));
        std::vector<std::string> there;
        for (const engine::TraceEvent& e : engine::Trace::instance().events())
            if (e.frame == at && !describe(e).empty()) there.push_back(describe(e));
        EXPECT_NE(std::find(there.begin(), there.end(), m.what), there.end())
            << m.from << " + " << m.seconds << " s: expected " << m.what << ", got " << join(there);
    }
}

// Each girl eats once and drinks once, girl 0, girl 2, girl 1; the extra eating sound comes with
// girl 2 eating and girl 1 drinking only.
TEST_F(MeetingPlaythrough, TheGirlsEatAndDrinkInTheirOrderWithTheEatingSoundTwice) {
    ASSERT_NO_FATAL_FAILURE(play());
    std::vector<std::string> meals, withSound;
    std::uint64_t lastMeal = 0;
    std::string lastWho;
    for (const engine::TraceEvent& e : engine::Trace::instance().events()) {
        std::string d = describe(e);
        if (startsWith(d, "anim girl_") && (d.find(" eating") != std::string::npos || endsWith(d, "drinking (loop)"))) {
            meals.push_back(d.substr(5));
            lastMeal = e.frame;
            lastWho = d.substr(5);
        }
        if (d == "effect while-eating (2).mp3") withSound.push_back(e.frame == lastMeal ? lastWho : "(alone)");
    }
    EXPECT_EQ(meals,
              (std::vector<std::string>{"girl_0 eating (loop)", "girl_2 eating (loop)", "girl_1 eating (loop)",
                                        "girl_0 drinking (loop)", "girl_2 drinking (loop)", "girl_1 drinking (loop)"}));
    EXPECT_EQ(withSound, (std::vector<std::string>{"girl_2 eating (loop)", "girl_1 drinking (loop)"}));
}

TEST_F(MeetingPlaythrough, TheHintHandPlaysEachTargetsAnimationOnTheTable) {
    ASSERT_NO_FATAL_FAILURE(play());
    for (const auto& [target, animation] : kHints)
        EXPECT_EQ(hints_[target], animation) << "expected the hand to play " << animation << " when " << target
                                             << " became ready, got \"" << hints_[target] << "\"";
    EXPECT_TRUE(handOff_.empty()) << "expected the hand to point on the table, got it off for " << join(handOff_);
}

// The end: the voice, then the praise; the overlay with level number 3.
TEST_F(MeetingPlaythrough, EndsWithTheVoiceThePraiseAndTheOverlayOfLevelThree) {
    ASSERT_NO_FATAL_FAILURE(play());
    std::vector<std::string> atEnd;
    for (const engine::TraceEvent& e : events("effect"))
        if (e.frame == marks_.back().frame) atEnd.push_back(describe(e));
    ASSERT_EQ(atEnd.size(), 2u) << join(atEnd);
    EXPECT_TRUE(startsWith(atEnd[0], "effect nEx_")) << "expected the voice first, got " << join(atEnd);
    EXPECT_EQ(atEnd[1], "praise");
    auto* overlay = dynamic_cast<LevelUp*>(level().childByName("levelUp"));
    ASSERT_NE(overlay, nullptr) << "expected the overlay \"levelUp\" on the level";
    EXPECT_EQ(overlay->levelNumber(), 3);
    EXPECT_EQ(level().currentTarget(), "") << "expected no target left after the level end";
    EXPECT_EQ(level().homeButton()->scaleX(), 0.0f);
    EXPECT_EQ(level().nextButton()->scaleX(), 0.0f);
}

TEST_F(MeetingTest, TheRoomLivesFromTheStart) {
    // What plays, looping, from the moment the scene is on stage.
    const std::vector<std::string> idle = {"anim meeting inComing (loop)", "anim indication base (loop)",
                                           "anim clock clockWork (loop)",  "anim girl_0 breathing (loop)",
                                           "anim girl_1 breathing (loop)", "anim girl_2 breathing (loop)"};
    std::vector<std::string> played;
    for (const engine::TraceEvent& e : events("anim")) played.push_back(describe(e));
    for (const std::string& what : idle)
        EXPECT_NE(std::find(played.begin(), played.end(), what), played.end())
            << "expected " << what << " when the scene is built, got " << join(played);
    for (int g = 0; g < Level::kGirls; ++g) EXPECT_FALSE(level().girl(g)->isVisible()) << "girl " << g;

    // The waiter breathes (up to 1.008 in 3 s and back in 3 s) and blinks: his lids shut for
    // 0.3 s, then 5 s open.
    engine::Node* waiter = node("menuLayer/waiter");
    engine::Node* lids = node("menuLayer/waiter/eyes");
    std::vector<int> shutRuns;  // frames shut, one entry per blink
    bool wasShut = false;
    float biggest = 1.0f;
    for (int frame = 0; frame < framesFor(6.0); ++frame) {
        step();
        biggest = std::max(biggest, waiter->scaleX());
        bool shut = lids->opacity() == 255;
        if (shut && !wasShut) shutRuns.push_back(0);
        if (shut) ++shutRuns.back();
        wasShut = shut;
    }
    EXPECT_NEAR(biggest, 1.008f, 1e-4f);
    EXPECT_NEAR(waiter->scaleX(), 1.0f, 1e-4f) << "expected him back at 1.0 after 6 s";
    ASSERT_EQ(shutRuns.size(), 2u) << "expected two blinks in 6 s";
    for (int frames : shutRuns) EXPECT_NEAR(frames, framesFor(0.3), 1) << "expected the lids shut 0.3 s";
}

TEST_F(MeetingTest, TheHandIsHiddenFromTheStart) {
    EXPECT_EQ(level().hintTimeline()->currentAnimation(), "base");
    EXPECT_FALSE(level().hintHand()->isVisible()) << "expected no hand before the order call";
    ASSERT_TRUE(playTo("order call"));
    EXPECT_EQ(level().hintTimeline()->currentAnimation(), "ani_19");
    EXPECT_TRUE(level().hintHand()->isVisible());
}

TEST_F(MeetingTest, TouchesBeforeTheWalkIsOnFireTheBurstButChangeNothing) {
    run(1.6);  // the strip is in, girl button 0 not yet ready
    Vec2 button = onScreen(node("btns/btn_0"));
    std::size_t from = mark();
    tap(button);
    EXPECT_EQ(tapsSince(from), 0u);
    EXPECT_EQ(level().currentTarget(), "");
    engine::ParticleSystem* burst = level().particle(Fx::TapBurst);
    ASSERT_NE(burst, nullptr);
    EXPECT_TRUE(burst->isActive()) << "expected the tap burst to fire on a touch before the walk is on";
    EXPECT_EQ(burst->position(), level().toNodeSpace(button));
    EXPECT_EQ(waitForTarget(), "girl 0");
    tap(button);
    EXPECT_EQ(tapsSince(from), 1u) << "expected the same tap to bring girl 0 once the walk is on";
}

TEST_F(MeetingTest, EachGirlIsShownOnlyByHerOwnButton) {
    ASSERT_EQ(waitForTarget(), "girl 0");
    for (int g = 0; g < Level::kGirls; ++g) {
        ASSERT_EQ(level().currentTarget(), "girl " + std::to_string(g));
        for (int other = 0; other < Level::kGirls; ++other) {
            if (other == g) continue;
            std::size_t from = mark();
            tapNode("btns/btn_" + std::to_string(other));
            EXPECT_EQ(tapsSince(from), 0u) << "button " << other << " while girl " << g << " is the target";
        }
        for (int k = 0; k < Level::kGirls; ++k)
            EXPECT_EQ(level().girl(k)->isVisible(), k < g) << "girl " << k << " before button " << g;
        tapNode("btns/btn_" + std::to_string(g));
        EXPECT_TRUE(level().girl(g)->isVisible());
        waitForTarget();
    }
    EXPECT_EQ(level().currentTarget(), "menu");
}

TEST_F(MeetingTest, OnlyTheCurrentTargetAnswersAndTheNotePadTakesItsStepsInTurn) {
    ASSERT_TRUE(playTo("note 0"));
    std::size_t from = mark();
    tapNode("table");  // the order is not written yet
    tapNode("menuLayer/menu");
    EXPECT_EQ(tapsSince(from), 0u);
    tapNode("note");
    tapNode("note");  // again while the first line is still being written
    run(3.0);
    tapNode("note");
    EXPECT_EQ(tapsSince(from), 1u) << "expected no second note step before 3.83 s";
    EXPECT_EQ(waitForTarget(), "note 1");
    EXPECT_EQ(level().progress().noteReady, (std::array<bool, 3>{false, true, false}));
    tapNode("table");
    EXPECT_EQ(tapsSince(from), 1u) << "expected the table not to answer while the note pad is the target";
    tapNode("note");
    EXPECT_EQ(tapsSince(from), 2u);
}

TEST_F(MeetingTest, OneTapOnTheMenuChoosesOnlyThePizzaAndTheJuicesFollowLater) {
    ASSERT_TRUE(playTo("pizza"));
    std::size_t from = mark();
    tapNode("menuLayer/menuBg");
    EXPECT_EQ(tapsSince(from), 1u);
    EXPECT_FALSE(level().progress().juiceReady) << "expected the juices not tappable at once";
    step(framesFor(0.33) - 4);  // the tap took two frames; two more
    tapNode("menuLayer/menuBg");
    EXPECT_EQ(tapsSince(from), 1u) << "expected the juices not tappable before 0.33 s";
    EXPECT_EQ(waitForTarget(), "juices");
    tapNode("menuLayer/menuBg");
    EXPECT_EQ(tapsSince(from), 2u);
    EXPECT_EQ(events("log", from, "text", "target tapped: juices").size(), 1u);
}

TEST_F(MeetingTest, TheTableAnswersWhereItIsDrawnUnderABannerSquash) {
    // The banner squash scales the layer from its bottom; the order call and every table step take
    // the touch into the layer's space, so a point inside the table's unsquashed box but above the
    // drawn table is no hit.
    level().setAnchor({0, 0});
    level().setScaleY(0.8f);
    engine::Node* table = node("table");
    engine::Rect box = table->boundingBox();
    Vec2 drawnCentre = onScreen(table);
    Vec2 aboveDrawn = {box.midX(), box.maxY() - 10};  // the design point inside the box …
    ASSERT_GT(aboveDrawn.y, level().toWorldSpace({0, box.maxY()}).y) << "… but above the drawn table";

    ASSERT_TRUE(playTo("order call"));
    std::size_t from = mark();
    tap(aboveDrawn);
    EXPECT_EQ(tapsSince(from), 0u) << "order call: expected no hit above the drawn table";
    tap(drawnCentre);
    EXPECT_EQ(tapsSince(from), 1u) << "order call: expected a hit on the drawn table";
    for (int j = 0; j < Level::kTableSteps; ++j) {
        ASSERT_EQ(waitForTarget(), "table " + std::to_string(j));
        from = mark();
        tap(aboveDrawn);
        EXPECT_EQ(tapsSince(from), 0u) << "table " << j << ": expected no hit above the drawn table";
        tap(drawnCentre);
        EXPECT_EQ(tapsSince(from), 1u) << "table " << j << ": expected a hit on the drawn table";
    }
}

TEST_F(MeetingTest, NextWritesLevelOneAndOpensLevelFourDirectly) {
    ASSERT_TRUE(playTo("note 1"));
    tapNode("note");  // the pen is writing, its chain pending
    run(1.0);
    std::size_t from = mark();
    tap(onScreen(level().nextButton()));
    EXPECT_EQ(intWrites("cLevel", from), std::vector<int>{1});
    EXPECT_FALSE(events("effect_stop_all", from).empty()) << "expected the pen's loop stopped";
    EXPECT_FALSE(events("music", from, "file", "bg.mp3").empty()) << "expected the next button to start bg.mp3 again";
    EXPECT_TRUE(played("sounds/selection.mp3", from));
    const std::string levelFour = "GamePlaySceneShopping";
    EXPECT_EQ(scenesSince(from), std::vector<std::string>{levelFour});
    EXPECT_EQ(level().childByName("levelUp"), nullptr) << "expected no overlay on the way to level 4";
}

TEST_F(MeetingTest, HomeRestartsTheMusicAndCutsTheChainShort) {
    ASSERT_TRUE(playTo("table 3"));
    tapNode("table");
    run(1.0);  // girl 0 eating, "eat_1.mp3" looping
    std::size_t from = mark();
    tap(onScreen(level().homeButton()));
    EXPECT_FALSE(events("effect_stop_all", from).empty());
    EXPECT_FALSE(events("music", from, "file", "bg.mp3").empty()) << "expected the home button to start bg.mp3 again";
    EXPECT_EQ(scenesSince(from), std::vector<std::string>{"GamePlaySceneSelection"});
    run(3.0);
    for (const engine::TraceEvent& e : events("log", from))
        EXPECT_FALSE(startsWith(e["text"].asString(), "target ready: "))
            << "expected the chain cut short, got " << e["text"].asString();
}
