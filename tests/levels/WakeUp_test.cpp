// Level 1, wake-up: the playthrough script from the entry to the overlay with the chain's key moments
// in the trace, and the edge cases of the routine (the clock before the alarm, half rubs of both
// tools, a tool picked again on its way back, moves outside the rubbed area, the wardrobe's default
// outfit, the hint hand, home and next mid-step, the jewellery box's buttons out of order, several
// colours in a row).
#include <ostream>
#include <string>
#include <vector>

#include "WakeUpFixture.hpp"
#include "engine/base/Trace.hpp"
#include "levels/TraceText.hpp"
#include "proj.linux/ScriptRunner.hpp"
#include "services/LevelUp.hpp"

namespace {

using gametest::framesFor;

using engine::Vec2;

// Whether an effect's file is `file`, or starts with it when it ends in '*' ("sounds/success_*").
bool sameFile(const std::string& played, const std::string& file) {
    if (!file.empty() && file.back() == '*') return played.rfind(file.substr(0, file.size() - 1), 0) == 0;
    return played == file;
}

// The frame of the nth (from 1) effect with that file, or, for nth 0, of the first one after
// `after`; -1 when there is none.
long long effectFrame(const std::string& file, int nth, long long after = -1) {
    int seen = 0;
    for (const engine::TraceEvent& e : engine::Trace::instance().events()) {
        if (e.ev != "effect" || !sameFile(e["file"].asString(), file)) continue;
        auto frame = static_cast<long long>(e.frame);
        if (nth == 0 ? frame > after : ++seen == nth) return frame;
    }
    return -1;
}

// A moment of the chain: `then` (its nth, or for 0 the first after the cause) follows `cause` after
// that long. A rub counts one move a frame; the picks are counted in the script's order.
struct Moment {
    const char* what;
    const char* cause;
    int causeNth;
    const char* then;
    int thenNth;
    double seconds;
};

const Moment kMoments[] = {
    {"the alarm rings after 1 s and 6.66 s", "play_0.mp3", 1, "alarm-clock.mp3", 1, 7.66},
    {"the strip comes in 1 s after the clock", "whooshOut.mp3", 1, "jump_0.mp3", 1, 1.0},
    {"the station's first whoosh", "jump_0.mp3", 2, "move_sound.mp3", 1, 0.33},
    {"the station's second whoosh", "jump_0.mp3", 2, "move_sound.mp3", 2, 0.66},
    {"the brushing sound with the third whoosh", "jump_0.mp3", 2, "brushing-teeths.mp3", 1, 0.99},
    {"the strip returns 5 s after brushing starts", "teeth-brushC.mp3", 1, "jump_0.mp3", 3, 5.0},
    {"the comb is done on the 246th move", "comb.mp3", 1, "treatment_board.mp3", 1, 246 / 30.0},
    {"the powder is done on the 246th move", "rubbing-sound.mp3", 1, "treatment_board.mp3", 2, 246 / 30.0},
    {"the wardrobe's key turns", "jump_0.mp3", 4, "key-lock-sound.mp3", 1, 0.66},
    {"the wardrobe stands open", "jump_0.mp3", 4, "when-cabinet-open.mp3", 1, 2.32},
    {"the default outfit 0.5 s after the wardrobe is tapped", "pick.mp3", 8, "wear-dress.mp3", 0, 0.5},
    {"the box's second button 1.0 s after its first", "pick.mp3", 13, "sounds/success_*", 0, 1.0},
    {"the box's third button 1.0 s after its second", "pick.mp3", 14, "sounds/success_*", 0, 1.0},
    {"the necklace 3.333 s after the box's last button", "pick.mp3", 15, "sounds/success_*", 0, 3.333},
    {"the overlay's praise 1.0 s after the necklace confirm", "pick.mp3", 18, "sounds/success_*", 0, 1.0},
};

// The frame of the nth (from 1) `anim` event of that animation on that node (its path below the
// scene root), with that loop flag; -1 when there is none.
long long animFrame(const std::string& node, const std::string& name, bool loop, int nth = 1) {
    const std::string path = "GamePlaySceneWakeUp/wakeUp" + (node.empty() ? "" : "/" + node);
    int seen = 0;
    for (const engine::TraceEvent& e : engine::Trace::instance().events())
        if (e.ev == "anim" && e["node"].asString() == path && e["name"].asString() == name &&
            e["loop"].asBool() == loop && ++seen == nth)
            return static_cast<long long>(e.frame);
    return -1;
}

// An animation the chain plays, `seconds` after the nth effect `cause` ("" for the scene root).
struct Shown {
    const char* node;
    const char* name;
    bool loop;
    const char* cause;
    int causeNth;
    double seconds;
};

const Shown kShown[] = {
    {"", "cWork", false, "play_0.mp3", 1, 1.0},
    {"", "wakeReady", true, "play_0.mp3", 1, 7.66},
    {"clockWU", "cWork", true, "whooshOut.mp3", 1, 0},
    {"", "cBase", false, "whooshOut.mp3", 1, 0},
    {"btns", "inComing", false, "whooshOut.mp3", 1, 1.0},
    {"btns", "outGoing", false, "jump_0.mp3", 2, 0},
    {"teethWash", "inComing", false, "jump_0.mp3", 2, 0},
    {"teethWash", "applying", false, "pick.mp3", 3, 0},
    {"teethWash", "outGoing", false, "teeth-brushC.mp3", 1, 0},
    {"mainGirl", "brushTeeth", false, "teeth-brushC.mp3", 1, 0},
    {"indication", "ani_2", true, "comb.mp3", 1, 0},
    {"mainGirl", "glow", false, "treatment_board.mp3", 2, 0},
    {"", "openCB", false, "jump_0.mp3", 4, 0},
    {"", "closeCB", false, "pick.mp3", 8, 0},
    {"clothC", "gridIn", false, "pick.mp3", 8, 2.33},
    {"clothC", "gridOut", false, "when-wear-dress.mp3", 1, 0},
    {"locket", "inComing", false, "jump_0.mp3", 5, 0},
    {"locket", "click_2", false, "pick.mp3", 15, 0},
    {"neckC", "gridIn", false, "pick.mp3", 15, 3.333},
    {"neckC", "gridOut", false, "pick.mp3", 18, 0},
};

}  // namespace

TEST_F(WakeUpTest, PlaythroughScriptReachesTheOverlayWithTheChainOnTime) {
    host::ScriptRunner runner;
    ASSERT_TRUE(runner.loadFile(TESSALY_SOURCE_DIR "/levels/GamePlaySceneWakeUp.play.json")) << runner.error();
    ASSERT_EQ(runner.runToEnd(120 * 30), host::ScriptRunner::State::Passed) << runner.error();

    EXPECT_TRUE(warningsSince(0).empty())
        << "expected no warn, got " << warningsSince(0).size() << ", the first " << warningsSince(0).front();
    for (const Moment& m : kMoments) {
        long long cause = effectFrame(m.cause, m.causeNth);
        long long then = effectFrame(m.then, m.thenNth, cause);
        ASSERT_GE(cause, 0) << m.what << ": no " << m.cause << " #" << m.causeNth;
        ASSERT_GE(then, 0) << m.what << ": no " << m.then << " #" << m.thenNth;
        EXPECT_EQ(then - cause, framesFor(m.seconds))
            << m.what << ": expected " << m.then << " " << framesFor(m.seconds) << " frames after " << m.cause
            << ", got " << then - cause;
    }

    for (const Shown& a : kShown) {
        long long cause = effectFrame(a.cause, a.causeNth);
        long long shown = animFrame(a.node, a.name, a.loop);
        ASSERT_GE(shown, 0) << "no anim " << a.name << " on \"" << a.node << "\"";
        EXPECT_EQ(shown - cause, framesFor(a.seconds))
            << a.node << " " << a.name << ": expected " << framesFor(a.seconds) << " frames after " << a.cause << " #"
            << a.causeNth << ", got " << shown - cause;
    }
    EXPECT_EQ(animFrame("mainGirl", "breathing", true), static_cast<long long>(entryFrame_))
        << "expected the girl's breathing from the entry";

    EXPECT_EQ(events("effect", 0, "file", "pick.mp3").size(), 18u) << "expected the script's 18 picks";
    auto* overlay = dynamic_cast<LevelUp*>(level().childByName("levelUp"));
    ASSERT_NE(overlay, nullptr) << "expected the overlay \"levelUp\" on the level";
    EXPECT_EQ(overlay->levelNumber(), 1);
    EXPECT_EQ(level().homeButton()->scaleX(), 0.0f);
    EXPECT_EQ(level().nextButton()->scaleX(), 0.0f);

    // What the player made of her: combed, powdered, the last colours chosen, the necklace on.
    EXPECT_EQ(opacityOf("mainGirl/center/body/headB/hairB/roughHair"), 0);
    EXPECT_EQ(opacityOf("dumy1"), 0);
    EXPECT_EQ(pictureOf("mainGirl/center/body/dressB/dress"), asset("wakeUp/dress/5/dress (5).png"));
    EXPECT_EQ(pictureOf("mainGirl/center/body/dressB/naclaceR"), asset("wakeUp/naclace/6.png"));
    EXPECT_TRUE(node("mainGirl/center/body/dressB/naclaceR")->isVisible());
}

TEST_F(WakeUpTest, ClockIgnoresTapsUntilTheAlarmRings) {
    runUntilSinceEntry(7.5);
    std::size_t before = mark();
    tapNode("clock");
    EXPECT_FALSE(played("whooshOut.mp3", before)) << "expected a tap before the alarm to do nothing";
    EXPECT_TRUE(node("clock")->isVisible());
    EXPECT_FALSE(node("clockWU")->isVisible());

    runUntilSinceEntry(7.7);
    ASSERT_TRUE(progress().clockReady);
    before = mark();
    tapNode("clock");
    EXPECT_TRUE(played("whooshOut.mp3", before));
    EXPECT_FALSE(node("clock")->isVisible());
    EXPECT_TRUE(node("clockWU")->isVisible());
    EXPECT_FALSE(progress().clockReady);
    EXPECT_FALSE(progress().stripIn) << "expected the strip only after 1.0 s";
    run(1.0);
    EXPECT_TRUE(progress().stripIn);
    EXPECT_FALSE(progress().toolReady[0]) << "expected the toothbrush only 0.5 s after the strip";
    run(0.5);
    EXPECT_TRUE(progress().toolReady[0]);
}

// The two rubs: the tool's button, what it rubs away, the picture it shows in the hand, the tool
// offered once it is done.
struct RubCase {
    const char* name;
    int tool;
    const char* button;
    const char* target;
    const char* picture;
};
const RubCase kRubs[] = {
    {"comb", 1, "btns/grid/btn_1", "mainGirl/center/body/headB/hairB/roughHair", "scenes/wakeUp/comb.png"},
    {"powder", 2, "btns/grid/btn_2", "dumy1", "scenes/wakeUp/powder.png"},
};
void PrintTo(const RubCase& rub, std::ostream* os) { *os << rub.name; }

class WakeUpRubTest : public WakeUpTest, public ::testing::WithParamInterface<RubCase> {};

TEST_P(WakeUpRubTest, HalfRubReturnsTheToolAndTheNextPickGoesOnFromThere) {
    const RubCase& rub = GetParam();
    playTo(rub.tool == 1 ? Step::Comb : Step::Powder);
    rubWith(rub.button, 100);
    EXPECT_EQ(opacityOf(rub.target), 155) << "expected one step of opacity per move inside touchLoc";
    EXPECT_FALSE(node(rub.button)->isVisible()) << "expected the button hidden while the tool is held";
    EXPECT_TRUE(node("dumy")->isVisible());
    EXPECT_EQ(pictureOf("dumy"), asset(rub.picture));
    std::size_t before = mark();
    release();
    EXPECT_TRUE(played("whooshOut.mp3", before));
    run(0.3);
    EXPECT_FALSE(progress().combHeld || progress().powderHeld);
    EXPECT_TRUE(progress().toolReady[rub.tool]) << "expected the tool still on offer";
    EXPECT_TRUE(node(rub.button)->isVisible());
    EXPECT_FALSE(node("dumy")->isVisible());
    EXPECT_EQ(node("dumy")->position(), node(rub.button)->position()) << "expected the tool back on its button";
    EXPECT_EQ(opacityOf(rub.target), 155) << "expected the reached opacity to stay";

    rubWith(rub.button, 145);
    EXPECT_EQ(opacityOf(rub.target), 10) << "expected the rub not done at opacity 10";
    EXPECT_FALSE(played("treatment_board.mp3", before));
    touchMove(onScreen(node("touchLoc")));
    EXPECT_EQ(opacityOf(rub.target), 0) << "expected the rub done below 10";
    EXPECT_TRUE(played("treatment_board.mp3", before));
    EXPECT_FALSE(progress().toolReady[rub.tool]);
    EXPECT_FALSE(progress().toolReady[rub.tool + 1]) << "expected the next tool only once this one is back";
    run(0.3);
    EXPECT_TRUE(progress().toolReady[rub.tool + 1]);
    EXPECT_FALSE(node("dumy")->isVisible());
    release();
}

INSTANTIATE_TEST_SUITE_P(BothRubs, WakeUpRubTest, ::testing::ValuesIn(kRubs),
                         [](const ::testing::TestParamInfo<RubCase>& param) { return std::string(param.param.name); });

// While the tool flies back from a release its button is hidden, and a hidden button is never hit;
// once it has landed it is picked again and stays in the hand.
TEST_F(WakeUpTest, ToolIsPickedAgainOnlyOnceItsButtonShowsAgain) {
    playTo(Step::Comb);
    rubWith("btns/grid/btn_1", 20);
    release();
    step(2);
    touchDown(onScreen(node("btns/grid/btn_1")));
    EXPECT_FALSE(progress().combHeld) << "expected the hidden button not to answer during the flight back";
    touchUp(onScreen(node("btns/grid/btn_1")));
    run(0.4);
    ASSERT_TRUE(node("btns/grid/btn_1")->isVisible()) << "expected the button back once the comb has landed";
    touchDown(onScreen(node("btns/grid/btn_1")));
    ASSERT_TRUE(progress().combHeld) << "expected the comb picked again";
    run(0.4);
    EXPECT_TRUE(node("dumy")->isVisible()) << "expected the comb still under the finger";
    EXPECT_FALSE(node("btns/grid/btn_1")->isVisible()) << "expected its button hidden while it is held";
    touchMove(onScreen(node("touchLoc")));
    EXPECT_EQ(node("dumy")->position(), onScreen(node("touchLoc")));
    EXPECT_EQ(opacityOf("mainGirl/center/body/headB/hairB/roughHair"), 234);
    release();
}

TEST_F(WakeUpTest, MovesOutsideTouchLocOnlyMoveTheTool) {
    playTo(Step::Comb);
    touchDown(onScreen(node("btns/grid/btn_1")));
    const Vec2 outside{820, 120};
    for (int i = 0; i < 30; ++i) touchMove(outside + Vec2{static_cast<float>(i), 0});
    EXPECT_EQ(opacityOf("mainGirl/center/body/headB/hairB/roughHair"), 255);
    EXPECT_EQ(node("dumy")->position(), outside + Vec2(29, 0)) << "expected the comb under the finger";
    touchMove(onScreen(node("touchLoc")));
    EXPECT_EQ(opacityOf("mainGirl/center/body/headB/hairB/roughHair"), 254);
    release();
}

TEST_F(WakeUpTest, JewelleryBoxButtonsAnswerOnlyInTheirOrder) {
    playTo(Step::LocketButtons);
    struct Press {
        int button;
        bool accepted;
        double thenWait;
    };
    // 1 and 2 before 0; 1 again too soon after 0 (it is ready 1.0 s later); then in turn.
    const Press presses[] = {{2, false, 0.2}, {1, false, 0.2}, {0, true, 0.5}, {1, false, 0.6},
                             {1, true, 1.1},  {0, false, 0.2}, {2, true, 0}};
    for (const Press& p : presses) {
        std::size_t before = mark();
        tapNode("locket/frame/btn_" + std::to_string(p.button));
        EXPECT_EQ(played("pick.mp3", before), p.accepted)
            << "button " << p.button << ": expected " << (p.accepted ? "accepted" : "ignored");
        run(p.thenWait);
    }
    EXPECT_FALSE(progress().necklaceColoursReady);
    run(3.4);
    EXPECT_TRUE(progress().necklaceColoursReady) << "expected the necklace 3.333 s after the last button";
    EXPECT_TRUE(node("mainGirl/center/body/dressB/naclaceR")->isVisible());
}

TEST_F(WakeUpTest, WardrobePutsOnTheDefaultOutfitThenBringsTheColours) {
    playTo(Step::WardrobeTool);
    const std::string body = "mainGirl/center/body/";
    tapNode("btns/grid/btn_3");
    run(2.2);
    std::size_t before = mark();
    tapNode("cupBoard");
    EXPECT_FALSE(played("pick.mp3", before)) << "expected the wardrobe closed to taps until it stands open";
    run(0.2);
    ASSERT_TRUE(progress().cupboardReady);
    tapNode("cupBoard");
    run(0.4);
    EXPECT_FALSE(played("wear-dress.mp3", before)) << "expected the outfit only 0.5 s after the tap";
    run(0.2);
    EXPECT_TRUE(played("wear-dress.mp3", before));
    const char* const parts[][2] = {{"dressB/dress", "dress (5).png"},
                                    {"legBR/pantPart", "dress (2).png"},
                                    {"legBL/pantPart", "dress (2).png"},
                                    {"dressB/dPart", "dress (1).png"}};
    for (const auto& part : parts)
        EXPECT_EQ(pictureOf(body + part[0]), asset(std::string("wakeUp/dress/dDress/") + part[1])) << part[0];
    EXPECT_EQ(node(body + "dressB/dress")->position(), Vec2(129, 6.5f));
    run(1.6);
    EXPECT_FALSE(progress().dressColoursReady) << "expected the colours only 2.33 s after the tap";
    run(0.2);
    EXPECT_TRUE(progress().dressColoursReady);
}

// The hand points at the next thing to touch, step by step, and hides while the player acts.
TEST_F(WakeUpTest, HintHandFollowsTheRoutine) {
    auto hint = [this] { return level().hintTimeline()->currentAnimation(); };
    playTo(Step::Toothbrush);
    tapNode("btns/grid/btn_0");
    run(0.4);
    EXPECT_EQ(hint(), "ani_1") << "expected the hand on the toothpaste";
    tapNode("teethWash");
    EXPECT_EQ(hint(), "base");
    run(3.5);
    EXPECT_EQ(hint(), "ani_0") << "expected the hand on the brush";
    tapNode("teethWash");
    EXPECT_EQ(hint(), "base");
    run(6.2);

    for (const RubCase& rub : kRubs) {
        touchDown(onScreen(node(rub.button)));
        EXPECT_EQ(hint(), rub.tool == 1 ? "ani_2" : "ani_3") << rub.name << ": expected the hand on the rub";
        for (int i = 0; i < 246; ++i) touchMove(onScreen(node("touchLoc")));
        EXPECT_EQ(hint(), "base") << rub.name;
        release();
        run(0.4);
    }
    tapNode("btns/grid/btn_3");
    run(2.4);
    EXPECT_EQ(hint(), "ani_4") << "expected the hand on the open wardrobe";
    tapNode("cupBoard");
    EXPECT_EQ(hint(), "base");
}

// Home and next answer in the middle of a step (here while she brushes her teeth); neither touches
// the background music, which this level never changes.
struct ExitCase {
    const char* button;
    const char* scene;
    std::vector<int> cLevelWrites;
};
const ExitCase kExits[] = {{"homeButton", "GamePlaySceneSelection", {}}, {"nextButton", "GamePlaySceneEating", {1}}};
void PrintTo(const ExitCase& exit, std::ostream* os) { *os << exit.button; }

class WakeUpExitTest : public WakeUpTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(WakeUpExitTest, HomeAndNextLeaveInTheMiddleOfAStep) {
    const ExitCase& exit = GetParam();
    playTo(Step::Toothbrush);
    tapNode("btns/grid/btn_0");
    run(1.0);
    tapNode("teethWash");
    run(3.5);
    tapNode("teethWash");
    run(2.0);
    std::size_t before = mark();
    engine::Node* button = exit.button == std::string("homeButton") ? level().homeButton() : level().nextButton();
    tap(onScreen(button));
    EXPECT_TRUE(played("sounds/selection.mp3", before));
    EXPECT_TRUE(events("music", before).empty()) << "expected the music left as it was";
    EXPECT_EQ(intWrites("cLevel", before), exit.cLevelWrites);
    EXPECT_TRUE(settleOn(exit.scene)) << "expected " << exit.scene << ", got " << runningScene();
}

INSTANTIATE_TEST_SUITE_P(HomeAndNext, WakeUpExitTest, ::testing::ValuesIn(kExits),
                         [](const ::testing::TestParamInfo<ExitCase>& param) {
                             return std::string(param.param.button);
                         });

TEST_F(WakeUpTest, ConfirmTickAtScaleZeroIgnoresTaps) {
    playTo(Step::DressColours);
    std::size_t before = mark();
    tap(onScreen(node("clothC/tickBtn")));
    EXPECT_FALSE(played("when-wear-dress.mp3", before)) << "expected no confirm before a colour was chosen";
    EXPECT_TRUE(progress().dressColoursReady);
}

TEST_F(WakeUpTest, SeveralColoursInARowLeaveTheLastOne) {
    playTo(Step::DressColours);
    const std::string body = "mainGirl/center/body/";
    for (int colour : {3, 0, 5}) {
        tapNode("clothC/grid/color_" + std::to_string(colour));
        run(0.3);
    }
    EXPECT_EQ(pictureOf(body + "dressB/dress"), asset("wakeUp/dress/6/dress (5).png"));
    EXPECT_EQ(pictureOf(body + "legBR/pantPart"), asset("wakeUp/dress/6/dress (2).png"));
    EXPECT_EQ(pictureOf(body + "legBL/pantPart"), asset("wakeUp/dress/6/dress (2).png"));
    EXPECT_EQ(pictureOf(body + "dressB/dPart"), asset("wakeUp/dress/6/dress (1).png"));
    EXPECT_EQ(node(body + "dressB/dress")->position(), Vec2(129, 6.5f));
    EXPECT_FLOAT_EQ(node("clothC/tickBtn")->scaleX(), 0.9f);

    tapNode("clothC/tickBtn");
    run(0.7);
    tapNode("btns/grid/btn_4");
    run(1.5);
    for (int i = 0; i < 3; ++i) {
        tapNode("locket/frame/btn_" + std::to_string(i));
        run(i < 2 ? 1.1 : 4.0);
    }
    for (int colour : {4, 1}) {
        tapNode("neckC/grid/color_" + std::to_string(colour));
        run(0.3);
    }
    EXPECT_EQ(pictureOf(body + "dressB/naclaceR"), asset("wakeUp/naclace/2.png"));
    EXPECT_EQ(pictureOf(body + "dressB/dress"), asset("wakeUp/dress/6/dress (5).png")) << "expected the dress to stay";
}

// The other tests hand the layer's point on through the parent's world-to-node conversion, so under a
// banner squash a point is taken higher than it shows; the choosers are laid out so that every colour
// and the tick still answer at their centres with the squash of a 50-pixel banner on a 640-pixel view.
TEST_F(WakeUpTest, DressColoursAndTickAnswerWhereTheyShowUnderABannerSquash) {
    playTo(Step::DressColours);
    level().setAnchor({0, 0});
    level().setScale(1.0f, 1.0f - 50.0f / 640.0f);
    for (int i = 0; i < 6; ++i) {
        tapNode("clothC/grid/color_" + std::to_string(i));
        EXPECT_EQ(pictureOf("mainGirl/center/body/dressB/dress"),
                  asset("wakeUp/dress/" + std::to_string(i + 1) + "/dress (5).png"))
            << "expected colour " << i << " to answer at its centre";
        run(0.3);
    }
    std::size_t before = mark();
    tapNode("clothC/tickBtn");
    EXPECT_TRUE(played("when-wear-dress.mp3", before)) << "expected the tick to answer at its centre";
}

// The necklace colours take the touch's world point through the grid's conversion, so they are hit
// where they show even while a banner squashes the level layer.
TEST_F(WakeUpTest, NecklaceColoursAreHitWhereTheyShowUnderABannerSquash) {
    playTo(Step::NecklaceColours);
    level().setAnchor({0, 0});
    level().setScale(1.0f, 0.9f);
    tap(onScreen(node("neckC/grid/color_0")));
    EXPECT_EQ(pictureOf("mainGirl/center/body/dressB/naclaceR"), asset("wakeUp/naclace/1.png"));
    EXPECT_LT(node("neckC/tickBtn")->scaleX(), 0.9f) << "expected the tick to grow over 0.2 s";
    run(0.3);
    EXPECT_FLOAT_EQ(node("neckC/tickBtn")->scaleX(), 0.9f) << "expected the tick shown after a colour";
}
