// Level 7, the spa: the five rubbing tasks. Each rub's threshold and direction, move by move; a
// tool let go halfway flies home and the rub resumes where it stopped (the hand in its second pass
// too); a layer that starts at its end value finishes on the next move instead of never; the scene
// files start the layers where the chain needs them; a tool is taken up again once it is back on
// its button; each rub's end fires its bursts and the panel's sparkle rests while a task is in hand.
#include <string>
#include <vector>

#include "SpaFixture.hpp"

namespace {

using engine::Vec2;

// One pass of a rub: the layer's opacity when the pass begins, its change per move inside the area,
// and the move that passes the threshold (above 245 going up, below 15 going down).
struct Pass {
    GamePlaySceneSpa::Rub rub;
    int start;
    int step;
    int movesToPass;
};
const Pass kPasses[] = {
    {GamePlaySceneSpa::Rub::Mask, 0, +1, 246},   {GamePlaySceneSpa::Rub::Towel, 255, -1, 241},
    {GamePlaySceneSpa::Rub::Wax, 0, +1, 246},    {GamePlaySceneSpa::Rub::Hand, 0, +2, 123},
    {GamePlaySceneSpa::Rub::Hand, 255, -2, 121}, {GamePlaySceneSpa::Rub::Polish, 0, +1, 246},
};

}  // namespace

TEST_F(SpaTest, EachRubPassesItsThresholdInItsDirection) {
    for (const Pass& pass : kPasses) {
        const RubPlace& at = placeOf(pass.rub);
        bool hand = pass.rub == Rub::Hand;
        bool secondPass = hand && pass.start == 255;
        const std::string what = std::string(at.target) + (secondPass ? " (second pass)" : "");
        if (!secondPass) {
            ASSERT_TRUE(playTo(at.target)) << "expected to reach " << at.target;
            touchDown(onScreen(node(at.from)));
            if (pass.rub == Rub::Mask || pass.rub == Rub::Towel || pass.rub == Rub::Wax) {
                Vec2 tip = level().hintHand()->position();
                EXPECT_TRUE(node(at.area)->boundingBox().containsPoint(tip))
                    << what << ": expected the hint hand to point into the area, got (" << tip.x << ", " << tip.y
                    << ")";
            }
            touchMove(onScreen(node("btns/btn_0")));  // outside the area: the tool follows, nothing changes
            EXPECT_EQ(level().dumy()->position(), level().toNodeSpace(onScreen(node("btns/btn_0")))) << what;
        }
        ASSERT_EQ(opacityOf(at.layer), pass.start) << what << ": the layer at the start of the pass";
        std::size_t from = mark();
        moveIn(at.area, pass.movesToPass - 1);
        EXPECT_EQ(opacityOf(at.layer), pass.start + pass.step * (pass.movesToPass - 1)) << what;
        EXPECT_EQ(logsSince(from, "rub done: "), 0u) << what << ": expected the pass still running";
        moveIn(at.area, 1);
        EXPECT_EQ(opacityOf(at.layer), pass.step > 0 ? 255 : 0) << what << ": expected the layer at its end value";
        EXPECT_FALSE(level().particle(Fx::MoveTrail)->emitter().isEmitting()) << what << ": expected the trail stopped";
        if (hand && !secondPass) {
            EXPECT_TRUE(level().rubbing()) << "expected the hand to stay in the hand between its passes";
            EXPECT_TRUE(level().secondRubPhase());
            EXPECT_EQ(logsSince(from, "rub done: "), 0u);
            EXPECT_EQ(logsSince(from, "target ready: "), 0u);
            continue;
        }
        EXPECT_EQ(logsSince(from, "rub done: " + std::string(at.target)), 1u) << what;
        EXPECT_FALSE(hand ? level().rubbing() : level().toolHeld(GamePlaySceneSpa::buttonOf(pass.rub))) << what;
        from = mark();
        moveIn(at.area, 3);  // the rest of the drag and its release do nothing for the task
        lift();
        EXPECT_EQ(opacityOf(at.layer), pass.step > 0 ? 255 : 0) << what;
        EXPECT_FALSE(played("whooshOut.mp3", from)) << what << ": expected no release after the end";
        run(0.25);
        EXPECT_FALSE(level().dumy()->isVisible()) << what;
        if (!hand) {
            engine::Node* button = node(at.from);
            EXPECT_EQ(level().dumy()->position(), button->position()) << what << ": expected the tool on its button";
            EXPECT_TRUE(button->isVisible()) << what;
        }
    }
}

TEST_F(SpaTest, AToolLetGoHalfwayFliesHomeAndTheRubResumes) {
    ASSERT_TRUE(playTo("button 1"));
    rubOn("btns/btn_1", "touchLoc", 100);
    std::size_t from = mark();
    lift();
    EXPECT_TRUE(played("whooshOut.mp3", from));
    EXPECT_FALSE(level().toolHeld(1));
    EXPECT_EQ(targets(), "button 1") << "expected the button to stay lit";
    EXPECT_FALSE(node("btns/btn_1")->isVisible()) << "expected the button empty while its tool flies back";
    run(0.25);
    EXPECT_EQ(level().dumy()->position(), node("btns/btn_1")->position());
    EXPECT_FALSE(level().dumy()->isVisible());
    EXPECT_TRUE(node("btns/btn_1")->isVisible());
    EXPECT_EQ(opacityOf(placeOf(Rub::Mask).layer), 100) << "expected the mask to keep what it reached";
    from = mark();
    rubOn("btns/btn_1", "touchLoc", 146);
    EXPECT_EQ(logsSince(from, "rub done: button 1"), 1u) << "expected the mask finished from 100";
    lift();

    // The hand keeps its pass: let go early in the second one and take it up again.
    ASSERT_TRUE(playTo("hand"));
    rubOn("touchLoc", "touchLoc", 130);  // 123 moves up to 255, then 7 down
    from = mark();
    lift();
    EXPECT_FALSE(level().rubbing());
    EXPECT_FALSE(level().dumy()->isVisible()) << "expected the hand put away at once";
    EXPECT_TRUE(level().secondRubPhase()) << "expected the hand to keep its pass";
    EXPECT_EQ(opacityOf(placeOf(Rub::Hand).layer), 241);
    EXPECT_EQ(events("anim", from, "name", "rubReady").size(), 1u);
    EXPECT_EQ(targets(), "hand");
    from = mark();
    rubOn("touchLoc", "touchLoc", 113);
    EXPECT_EQ(opacityOf(placeOf(Rub::Hand).layer), 15);
    moveIn("touchLoc", 1);
    EXPECT_EQ(logsSince(from, "rub done: hand"), 1u);
    lift();

    // The nail polish's release lights its button again.
    ASSERT_TRUE(playTo("button 9"));
    rubOn("btns/btn_9", "btns/frame_0", 20);
    from = mark();
    lift();
    std::vector<engine::TraceEvent> lit = events("anim", from, "name", "ready_9");
    ASSERT_EQ(lit.size(), 1u) << "expected ready_9 again when the polish is let go";
    EXPECT_TRUE(lit[0]["loop"].asBool());
}

// A layer that already stands at its end value would make no progress: the task could never be
// finished and nothing else would light up. It finishes on the next move inside its area instead.
TEST_F(SpaTest, ALayerStartingAtItsEndValueFinishesOnTheNextMove) {
    struct Case {
        Rub rub;
        int endValue;
    };
    const Case cases[] = {{Rub::Mask, 255}, {Rub::Towel, 0}, {Rub::Wax, 255}, {Rub::Hand, 255}, {Rub::Polish, 255}};
    for (const Case& c : cases) {
        const RubPlace& at = placeOf(c.rub);
        ASSERT_TRUE(playTo(at.target)) << "expected to reach " << at.target;
        node(at.layer)->setOpacity(static_cast<std::uint8_t>(c.endValue));
        std::size_t from = mark();
        touchDown(onScreen(node(at.from)));
        touchMove(onScreen(node("btns/btn_0")));  // outside: still nothing
        EXPECT_EQ(logsSince(from, "rub done: "), 0u) << at.target;
        moveIn(at.area, 1);
        if (c.rub != Rub::Hand) {
            EXPECT_EQ(logsSince(from, "rub done: " + std::string(at.target)), 1u)
                << at.target << " at " << c.endValue << ": expected it done on the first move in its area";
            lift();
            continue;
        }
        // The hand's first pass is over at once; the second begins with the next move.
        EXPECT_TRUE(level().secondRubPhase()) << "expected the hand's second pass to begin";
        EXPECT_TRUE(level().rubbing());
        EXPECT_EQ(opacityOf(at.layer), 255);
        moveIn(at.area, 1);
        EXPECT_EQ(opacityOf(at.layer), 253);
        moveIn(at.area, 120);
        EXPECT_EQ(logsSince(from, "rub done: hand"), 1u);
        lift();
    }
}

TEST_F(SpaTest, SceneFilesStartTheLayersWhereTheChainNeedsThem) {
    EXPECT_EQ(opacityOf(placeOf(Rub::Mask).layer), 0);
    EXPECT_EQ(opacityOf(placeOf(Rub::Wax).layer), 0);
    EXPECT_EQ(opacityOf(placeOf(Rub::Polish).layer), 0);
    EXPECT_EQ(opacityOf(placeOf(Rub::Towel).layer), 255);
    EXPECT_FALSE(node(placeOf(Rub::Towel).layer)->isVisible()) << "expected the drops hidden until the shower";
    EXPECT_LT(opacityOf(placeOf(Rub::Hand).layer), 255);
}

// The flight home is the tool's own action. Its button is empty while the tool flies, and a hidden
// button is not hit, so the tool is taken up again once it is back, and the next rub goes on from
// the opacity reached.
TEST_F(SpaTest, AToolIsTakenUpAgainOnceItIsBackOnItsButton) {
    ASSERT_TRUE(playTo("button 3"));
    rubOn("btns/btn_3", "touchLoc", 50);
    lift();
    step(2);  // the towel is on its way back, its button still empty
    ASSERT_FALSE(node("btns/btn_3")->isVisible());
    std::size_t from = mark();
    tapNode("btns/btn_3");
    EXPECT_EQ(logsSince(from, "target tapped: "), 0u) << "expected the empty button not to answer";
    run(0.25);
    ASSERT_TRUE(node("btns/btn_3")->isVisible());
    touchDown(onScreen(node("btns/btn_3")));
    EXPECT_TRUE(level().toolHeld(3));
    run(0.4);
    EXPECT_TRUE(level().dumy()->isVisible()) << "expected the towel to stay in the hand";
    EXPECT_FALSE(node("btns/btn_3")->isVisible());
    moveIn("touchLoc", 191);  // 255 - 50 = 205, and 191 more moves take it below 15
    EXPECT_EQ(logsSince(from, "rub done: button 3"), 1u);
    lift();
}

// The panel's sparkle "part_0" rests while the brush, the towel or the wax is in the hand and from
// the gel until the hand is done, and sparkles again as the tool is back on its button (0.2 s) or
// 0.2 s after the hand; the nail polish leaves it alone. Each rub's end fires the step burst and the
// change burst at once, and the level's end the celebration a frame after the overlay comes.
TEST_F(SpaTest, EachRubsEndFiresItsBurstsAndThePanelSparkleRestsWhileATaskIsInHand) {
    struct Case {
        Rub rub;
        bool sparkleRestsInHand;
    };
    const Case cases[] = {
        {Rub::Mask, true}, {Rub::Towel, true}, {Rub::Wax, true}, {Rub::Hand, true}, {Rub::Polish, false}};
    auto* sparkle = static_cast<engine::ParticleSystem*>(node("btns/part_0"));
    auto emitting = [this](Fx fx) { return level().particle(fx)->emitter().isEmitting(); };
    const int flight = 6;  // 0.2 s
    for (const Case& c : cases) {
        const RubPlace& place = placeOf(c.rub);
        ASSERT_TRUE(playTo(place.target));
        touchDown(onScreen(node(place.from)));
        EXPECT_EQ(sparkle->emitter().isEmitting(), !c.sparkleRestsInHand) << place.target << " taken up";
        const std::size_t from = mark();
        engine::Vec2 centre = onScreen(node(place.area));
        for (int move = 0; move < 400 && logsSince(from, "rub done: ") == 0; ++move)
            touchMove(centre + Vec2{static_cast<float>(move % 2) * 10, 0});
        ASSERT_EQ(logsSince(from, "rub done: " + std::string(place.target)), 1u);
        EXPECT_TRUE(emitting(Fx::StepBurst) && emitting(Fx::ChangeBurst)) << place.target << " done";
        touchUp(centre);
        if (c.rub == Rub::Polish) break;
        step(flight - 2);  // the lift took a frame
        EXPECT_FALSE(sparkle->emitter().isEmitting()) << place.target << ": a frame before the tool is back";
        step();
        EXPECT_TRUE(sparkle->emitter().isEmitting()) << place.target << ": the tool is back";
    }
    for (int f = 0; f < 30 && events("log", 0, "text", "level end: 7").empty(); ++f) step();
    ASSERT_FALSE(events("log", 0, "text", "level end: 7").empty());
    EXPECT_FALSE(emitting(Fx::ArrivalBurst));
    step();
    EXPECT_TRUE(emitting(Fx::ArrivalBurst)) << "the celebration with the overlay";
}
