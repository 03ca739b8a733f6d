// Level 9, dress-up: the playthrough script (every category, both pages, a photo) with its items,
// the girl's reactions and turns and no warn; the turn as a table (which category turns her which
// way, a re-tap that turns nothing, the 0.5 s in which no touch is taken, home included); the flight
// scales per category; what an arrival brings besides (both shoes, the bag's hands, the three
// trouser pieces of each dress); both grids out of the photo; the buttons' bounce between 0.9 and
// 1; next to the party.
#include <string>
#include <vector>

#include "levels/FreePlayFixture.hpp"
#include "levels/GamePlaySceneDressUp.hpp"
#include "proj.linux/ScriptRunner.hpp"
#include "services/ItemFlight.hpp"
#include "shell/LevelRegistry.hpp"
#include "shell/Navigation.hpp"

namespace {

using freeplay::pictureOf;
using Level = GamePlaySceneDressUp;

// The tests share this typed access to the running level. Each one starts its own level, and
// helpers that take a node path or a category only work after that.
class DressUpTest : public FreePlayTest {
protected:
    Level* startLevel() { return startFreePlay<Level>(); }
    // The cast is unchecked, so it holds only while the running level is a Level, as it is after
    // startLevel().
    Level& dressUp() const { return static_cast<Level&>(level()); }
    // The path is relative to the girl's body node. A missing node and a node that is not a sprite
    // both give null here. The failure is recorded with EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    engine::Sprite* body(const std::string& path) const {
        auto* s = dynamic_cast<engine::Sprite*>(level().sceneRoot()->childByPath("mainGirl/center/body/" + path));
        EXPECT_NE(s, nullptr) << "expected a sprite mainGirl/center/body/" << path;
        return s;
    }
    // Plays category c's item j: the category, its page, the slot, and the landing.
    void apply(int c, int j) {
        tapCategory(c);
        // Items are numbered through the pages: j / kSlots is the page and j % kSlots the slot, so
        // item kSlots is slot 0 of page 1. At most one forward tap is made, so the wanted page
        // must be one tap away from the page shown.
        if (grid().currentPage() != j / ItemGrid::kSlots) {
            tapForward();
            step();
        }
        tapSlot(j % ItemGrid::kSlots);
        run(freeplay::kLandingSeconds);
    }
    std::vector<std::string> anims(std::size_t from, const std::string& name) const {
        std::vector<std::string> out;
        for (const engine::TraceEvent& e : events("anim", from, "name", name)) out.push_back(e["node"].asString());
        return out;
    }
};

TEST_F(DressUpTest, PlaythroughDressesHerInEveryCategoryAndTakesAPhotoWithoutAWarn) {
    start(Level::createScene());
    // The scene is started directly here, not through startLevel(), so level_ is set by hand
    // before level() is used below.
    level_ = runningLayer<Level>();
    ASSERT_NE(level_, nullptr);
    host::ScriptRunner runner;
    ASSERT_TRUE(runner.loadFile(TESSALY_SOURCE_DIR "/levels/GamePlaySceneDressUp.play.json")) << runner.error();
    // The script has to reach Passed within 2700 steps. ASSERT stops the test otherwise, since the
    // checks below read the trace of a complete run.
    ASSERT_EQ(runner.runToEnd(90 * 30), host::ScriptRunner::State::Passed) << runner.error();
    EXPECT_TRUE(warningsSince(0).empty()) << "expected no warn, got " << join(warningsSince(0));
    EXPECT_EQ(runningScene(), "GamePlaySceneDressUp") << "expected the player still in the level after the photo";

    // This list runs by category number, not in the order of the taps, which is 4, 1, 2, 3, 0 as
    // the clicks below show.
    EXPECT_EQ(appliedItems(),
              (std::vector<std::string>{"0: " + itemPicture(0, 4), "1: " + itemPicture(1, 9), "2: " + itemPicture(2, 8),
                                        "3: " + itemPicture(3, 2), "4: " + itemPicture(4, 1)}))
        << "got " << join(appliedItems());
    // The girl's reactions, in the order the items came, and the clicks logged.
    std::vector<std::string> reactions, clicks;
    // rfind with position 0 matches only at the start of the name, so it is a prefix test.
    for (const engine::TraceEvent& e : events("anim"))
        if (e["name"].asString().rfind("action_", 0) == 0) reactions.push_back(e["name"].asString());
    for (const engine::TraceEvent& e : events("log"))
        if (e["text"].asString().rfind("clicked = ", 0) == 0) clicks.push_back(e["text"].asString());
    // Each reaction's number is the category plus 6: the taps 4, 1, 2, 3, 0 give action_10, 7, 8,
    // 9, 6.
    EXPECT_EQ(reactions, (std::vector<std::string>{"action_10", "action_7", "action_8", "action_9", "action_6"}))
        << "got " << join(reactions);
    EXPECT_EQ(clicks,
              (std::vector<std::string>{"clicked = 4", "clicked = 1", "clicked = 2", "clicked = 3", "clicked = 0"}));
    // Dress, necklace, hat, shoes, bag: she turned to the player for the necklace, back for the shoes.
    std::vector<std::string> turns;
    for (const engine::TraceEvent& e : events("anim"))
        if (e["name"].asString() == "front" || e["name"].asString() == "back") turns.push_back(e["name"].asString());
    // Five categories give only two turns: she starts facing back, so the dress needs none, and
    // the hat and the bag keep the side already reached.
    EXPECT_EQ(turns, (std::vector<std::string>{"front", "back"}));
    EXPECT_EQ(events("capture").size(), 1u) << "expected one photo";
    EXPECT_TRUE(level().isSceneTouchEnable());
}

// Which categories turn her which way: necklace and hat to the front, the rest back; a tap on a
// category of the side she faces turns nothing and blocks nothing.
TEST_F(DressUpTest, SheTurnsToThePlayerForNecklaceAndHatAndBackForTheRest) {
    // The field front is the side she faces after the last tap, and turns lists the animations
    // played on the way, in order.
    struct Row {
        std::vector<int> taps;
        bool front;
        std::vector<std::string> turns;
    };
    // In the last row, 1 turns her to the front, 3 back, 2 to the front and 4 back, so four taps
    // give four turns. In {1, 2} the second tap finds her facing front already and adds none.
    const std::vector<Row> rows = {
        {{0}, false, {}},
        {{3, 4}, false, {}},
        {{1}, true, {"front"}},
        {{1, 1}, true, {"front"}},
        {{1, 2}, true, {"front"}},
        {{2, 0}, false, {"front", "back"}},
        {{1, 3, 2, 4}, false, {"front", "back", "front", "back"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("taps " + join([&] {
                         std::vector<std::string> t;
                         for (int c : r.taps) t.push_back(std::to_string(c));
                         return t;
                     }()));
        // Every row needs a fresh level, because the side she faces carries over from tap to tap.
        director().reset();
        startLevel();
        std::size_t from = mark();
        // The default second argument lets a turn finish before the next tap, which would
        // otherwise be refused. The next test passes false to look inside the block.
        for (int c : r.taps) tapCategory(c);
        EXPECT_EQ(dressUp().facingFront(), r.front);
        std::vector<std::string> turns;
        for (const engine::TraceEvent& e : events("anim", from))
            if (e["name"].asString() == "front" || e["name"].asString() == "back")
                turns.push_back(e["name"].asString());
        EXPECT_EQ(turns, r.turns) << "got " << join(turns);
        EXPECT_EQ(events("log", from, "text", "target ready: girl").size(), r.turns.size())
            << "expected one \"target ready: girl\" as each turn's block ends";
        // Only the last tap is checked, and with at least one line, since a row such as {1, 1}
        // taps the same category twice.
        EXPECT_EQ(events("log", from, "text", "clicked = " + std::to_string(r.taps.back())).size() >= 1, true);
    }
}

TEST_F(DressUpTest, NoTouchIsTakenWhileSheTurnsNotEvenHome) {
    Level* level = startLevel();
    tapCategory(2, false);  // the hat: she turns to the front
    EXPECT_TRUE(level->touchBlocked());
    // The mark comes after the hat's tap, so whatever is found from here on would stem from the
    // two taps that must be refused.
    std::size_t from = mark();
    tap(onScreen(level->homeButton()));
    tapCategory(0, false);
    EXPECT_TRUE(effectsSince(from).empty()) << "expected every touch refused, got " << join(effectsSince(from));
    EXPECT_EQ(grid().currentCategory(), 2);
    // 0.45 s is enough because the time spent on the taps above counts towards the 0.5 s.
    run(0.45);
    EXPECT_FALSE(level->touchBlocked()) << "expected the block over after 0.5 s";
    EXPECT_EQ(events("log", from, "text", "target ready: girl").size(), 1u) << "expected the block's end logged";
    tapCategory(1, false);  // facing front already: no turn, no block
    EXPECT_FALSE(level->touchBlocked());
    tap(onScreen(level->homeButton()));
    EXPECT_TRUE(settleOn("GamePlaySceneSelection")) << "expected home to work once she has turned";
}

TEST_F(DressUpTest, NecklaceAndHatFlyBigTheOthersSmall) {
    struct Row {
        int category;
        float start, end;
    };
    for (Row r : {Row{0, 0.3f, 0.5f}, Row{1, 0.5f, 0.8f}, Row{2, 0.5f, 0.8f}, Row{3, 0.3f, 0.5f}, Row{4, 0.3f, 0.5f}}) {
        SCOPED_TRACE("category " + std::to_string(r.category));
        director().reset();
        startLevel();
        tapCategory(r.category);
        tapSlot(0);
        // The copy is looked up from the running scene while the flight is still on, so no landing
        // time is run before this.
        auto* copy = dynamic_cast<engine::Sprite*>(running()->findDescendant(itemflight::kFlyingName));
        ASSERT_NE(copy, nullptr) << "expected the flying copy";
        // The window is wider upwards, 0.29 to 0.32 for a start of 0.3, because the copy may
        // already have grown a little.
        EXPECT_GT(copy->scaleX(), r.start - 0.01f);
        EXPECT_LT(copy->scaleX(), r.start + 0.02f) << "expected it to start near " << r.start;
        // The copy is read again through the same pointer, so the flight must still be going after
        // 0.6 s, with the growth finished.
        run(0.6);
        EXPECT_NEAR(copy->scaleX(), r.end, 0.02f) << "expected it to grow to " << r.end;
        EXPECT_TRUE(level().isSceneTouchEnable()) << "expected the gate open during the flight";
    }
}

TEST_F(DressUpTest, ShoesGoOnBothFeetTheBagClosesTheHandADressBringsItsTrousers) {
    startLevel();
    apply(3, 7);
    // The two legs are spelled differently, LegBR and legBL, and the paths must match the node
    // names as they stand.
    EXPECT_EQ(pictureOf(body("LegBR/legLowerBR/ankleR/shoe")), itemPicture(3, 7));
    EXPECT_TRUE(body("LegBR/legLowerBR/ankleR/shoe")->isVisible());
    EXPECT_EQ(pictureOf(body("legBL/legLowerBL/ankleL/shoe")), itemPicture(3, 7));

    // This is checked before the bag is applied, so that hand_0 being hidden afterwards is the
    // bag's doing.
    EXPECT_TRUE(body("leftArm/armL/handBL/hand_0")->isVisible());
    apply(0, 2);
    EXPECT_TRUE(body("leftArm/armL/handBL/hand")->isVisible());
    EXPECT_FALSE(body("leftArm/armL/handBL/hand_0")->isVisible());

    // The second dress goes on over the first, so its pieces must replace those of dress 5 and not
    // merely fill empty places.
    for (int dress : {5, 10}) {
        apply(4, dress);
        // Piece 1 belongs to pant, 2 to legBL and 3 to LegBR. For dress 5, piece(2) is the full
        // path of dressUp/item_4/5/pent-(2).png.
        auto piece = [dress](int n) {
            return engine::FileUtils::instance().fullPath("dressUp/item_4/" + std::to_string(dress) + "/pent-(" +
                                                          std::to_string(n) + ").png");
        };
        EXPECT_EQ(pictureOf(body("dress")), itemPicture(4, dress));
        EXPECT_EQ(pictureOf(body("legBL/pantPart")), piece(2));
        EXPECT_EQ(pictureOf(body("LegBR/pantPart")), piece(3));
        EXPECT_EQ(pictureOf(body("pant")), piece(1));
        // The right picture in a hidden piece would pass the checks above, so visibility is tested
        // separately.
        for (const char* part : {"legBL/pantPart", "LegBR/pantPart", "pant"})
            EXPECT_TRUE(body(part)->isVisible()) << part;
    }
    EXPECT_TRUE(warningsSince(0).empty()) << "expected every piece found, got " << join(warningsSince(0));
}

TEST_F(DressUpTest, ThePhotoHidesBothGridsAndAFailedOneBringsThemBack) {
    Level* level = startLevel();  // no renderer here: the capture fails
    apply(1, 0);
    engine::Node* items = level->sceneRoot()->childByPath("btn/grid_0");
    engine::Node* column = level->sceneRoot()->childByPath("btn/grid");
    tap(onScreen(level->captureButton()));
    // Both grids must be gone as soon as the button is tapped, before the capture's result is
    // known.
    EXPECT_FALSE(items->isVisible());
    EXPECT_FALSE(column->isVisible());
    run(0.3);
    EXPECT_TRUE(items->isVisible());
    EXPECT_TRUE(column->isVisible());
    EXPECT_TRUE(level->isSceneTouchEnable());
    // A whole further round of category, slot and flight shows that input works again, beyond the
    // flag checked above.
    apply(2, 3);
    EXPECT_EQ(pictureOf(level->target(2)), itemPicture(2, 3)) << "expected play to go on after the failed photo";
}

TEST_F(DressUpTest, ACategoryButtonBouncesBetweenNineTenthsAndFullSize) {
    startLevel();
    // Both starting values lie outside the range from 0.9 to 1, so the first scale read replaces
    // them.
    float largest = 0, smallest = 2;
    for (int frame = 0; frame < 30 * 9; ++frame) {
        step();
        // The extremes are pooled over five buttons and 270 frames: no scale may leave the range,
        // but the test does not show that each button reaches both ends.
        for (int c = 0; c < 5; ++c) {
            largest = std::max(largest, grid().button(c)->scaleX());
            smallest = std::min(smallest, grid().button(c)->scaleX());
        }
    }
    EXPECT_NEAR(largest, 1.0f, 1e-4) << "expected a bounce up to 1";
    EXPECT_NEAR(smallest, 0.9f, 1e-4) << "expected the buttons back at 0.9";
}

TEST_F(DressUpTest, NextStoresEightAndLeadsToTheParty) {
    Level* level = startLevel();
    EXPECT_EQ(level->captureButton()->position(), (engine::Vec2{810, 540}));
    std::size_t from = mark();
    tap(onScreen(level->nextButton()));
    // The write is checked before the next step because it comes with the tap itself, while the
    // new scene is looked for one frame later.
    EXPECT_EQ(intWrites("cLevel", from), std::vector<int>{8});
    step();
    ASSERT_FALSE(scenesSince(from).empty());
    EXPECT_EQ(scenesSince(from).front(), levelClassName(10));
}

}  // namespace
