// GamePlaySceneMeeting: the task chain. Each tap clears its flag and runs one chain of rows on the
// scene, every row's seconds counted from the tap (Timing::FromStart); the last row of a tap sets
// the next target. Home and next stop the scene's actions and so cut a chain short.
//
// Order of the whole chain (19 taps): girl 0, girl 1, girl 2, menu, pizza, juices, note 0 … 2,
// order call, table 0 … 8, then the level end.

#include "engine/base/Misuse.hpp"
#include "engine/base/Trace.hpp"
#include "levels/GamePlaySceneMeeting.hpp"

using namespace chain;

namespace {

// Walks the player through the meeting with two kinds of code: functions that only build chain
// steps, and tap handlers that arrange those steps in timed rows. They meet in the shared progress
// flags: a ready step raises a target's flag when its row comes, and the handler for that target
// lowers it before starting its own chain. Between a tap and the next ready step, no target of the
// sequence is up. The menu, note, table and girl timelines are shared too, so a handler takes over
// from the animation the previous one left playing.
constexpr const char* kPick = "pick.mp3";
constexpr const char* kJump = "jump_0.mp3";
constexpr const char* kMove = "move_sound.mp3";
constexpr const char* kMenuClick = "while-click-on-menu.mp3";
constexpr const char* kPen = "penSound.mp3";
constexpr const char* kPizzaServed = "Pizza-dragged.mp3";
constexpr const char* kEat = "eat_1.mp3";
constexpr const char* kDrink = "drink.mp3";
constexpr const char* kWhileEating = "while-eating (2).mp3";

// The closed menu's pulse while it waits to be opened.
constexpr float kMenuPulseSeconds = 0.3f;
constexpr float kMenuBig = 1.1f;
constexpr float kMenuRest = 1.0f;

// Serves both log names and animation names, so a separator must be part of the prefix: "note "
// with 1 gives "note 1", "click_" with 1 gives "click_1".
std::string indexed(const char* prefix, int i) { return prefix + std::to_string(i); }

// A step of the table's tables; anything else is a fault of the caller.
bool isTableStep(int j) {
    // The upper bound is exclusive; a bad step is reported and then answered with false, so the
    // caller still has to leave by itself.
    if (j >= 0 && j < GamePlaySceneMeeting::kTableSteps) return true;
    engine::misuse("table step " + std::to_string(j) + ": steps 0 … " +
                   std::to_string(GamePlaySceneMeeting::kTableSteps - 1));
    return false;
}
}  // namespace

// --- the level's verbs ---------------------------------------------------------------------------

ChainStep GamePlaySceneMeeting::girlButtonReady(int g) {
    // The lambda runs when its row comes, long after the tap handler has returned, so g is
    // captured by value.
    return call([this, g] { girls_.ready(g); });
}

// Starts the pulse and raises the flag in one step, so the menu does not invite a tap it would not
// take. openMenu() is the counterpart: it lowers the flag and resets the node.
ChainStep GamePlaySceneMeeting::menuReady() {
    return call([this] {
        scaleUpDown(menu_, kMenuPulseSeconds, kMenuBig, kMenuRest);
        progress_.menuReady = true;
        targetReady("menu");
    });
}

ChainStep GamePlaySceneMeeting::pizzaReady() {
    return call([this] {
        progress_.pizzaReady = true;
        targetReady("pizza");
    });
}

ChainStep GamePlaySceneMeeting::juiceReady() {
    return call([this] {
        progress_.juiceReady = true;
        targetReady("juices");
    });
}

// j is used as an index without a check. The chains pass 0 from tapJuices() and j + 1 from
// tapNote(), there only while j + 1 is below kNoteSteps.
ChainStep GamePlaySceneMeeting::noteReady(int j) {
    return call([this, j] {
        progress_.noteReady[j] = true;
        targetReady(indexed("note ", j));
    });
}

ChainStep GamePlaySceneMeeting::orderCallReady() {
    return call([this] {
        progress_.orderCallReady = true;
        targetReady("order call");
    });
}

// Steps 0 to 7 of tableRows() call this with their successor, so the highest index they raise is
// 8; the last step must not call it.
ChainStep GamePlaySceneMeeting::tableReady(int j) {
    return call([this, j] {
        progress_.tableReady[j] = true;
        targetReady(indexed("table ", j));
    });
}

// Loops until something else plays on the same timeline, which is why the eating and drinking rows
// are followed by one that plays "breathing".
ChainStep GamePlaySceneMeeting::girlPlays(int g, const char* animation) {
    return playLoop(girlTimeline(g, false), animation);
}

// Asks for the girl's other timeline (true instead of false), the one the note steps also use for
// "writing", and plays the thought once.
ChainStep GamePlaySceneMeeting::girlThinks(int g) { return play(girlTimeline(g, true), "getIdea"); }

ChainStep GamePlaySceneMeeting::walkOn() {
    return call([this] { progress_.taskWalkOn = true; });
}

// Wraps endLevel() as a step so that the last table chain can delay it like any other row.
ChainStep GamePlaySceneMeeting::levelEnd() {
    return call([this] { endLevel(); });
}

// --- the girls arrive ----------------------------------------------------------------------------

void GamePlaySceneMeeting::tapGirlButton(int g) {
    girls_.pick(g);  // flag off, "pick.mp3", pulse ended at scale 1, sparkle off
    auto i = static_cast<std::size_t>(g);
    girlNodes_[i]->setVisible(true);
    girlSparkles_[i]->resetSystem();
    playRandom("sounds/star_", 2);
    // With three girls, tapping girl 0 or 1 readies the next one after 0.66 s. The return matters:
    // without it the chain below would send the buttons out and open the way to the menu too
    // early.
    if (g + 1 < kGirls) {
        runChain(Timing::FromStart, {{0.66, {girlButtonReady(g + 1)}}});
        return;
    }
    // Only the last girl gets here. Her row puts the girl buttons away and readies the menu at the
    // same moment, so the two stages do not overlap.
    runChain(Timing::FromStart, {{0.66,
                                  {burst(Fx::ArrivalBurst), [this] { girls_.goOut(); }, menuReady(),
                                   playLoop(menuTimeline(), "ready"), effect("menu-clicked.mp3")}}});
}

// --- the menu ------------------------------------------------------------------------------------

void GamePlaySceneMeeting::openMenu() {
    progress_.menuReady = false;
    targetTapped("menu");
    reSetNode(menu_);  // ends its pulse
    // "inComing" has one second before "ready_0" takes over the same timeline. The pizza is raised
    // in that second row, so it cannot be tapped while the menu is still opening.
    runChain(Timing::FromStart, {{0, {play(menuTimeline(), "inComing"), effect(kJump)}},
                                 {1.0, {burst(Fx::ChangeBurst), play(menuTimeline(), "ready_0"), pizzaReady()}}});
}

void GamePlaySceneMeeting::tapPizza() {
    progress_.pizzaReady = false;
    targetTapped("pizza");
    // The juices are raised 0.33 s after the tap, together with the switch from "click_0" to
    // "ready_1".
    runChain(Timing::FromStart,
             {{0, {play(menuTimeline(), "click_0"), effect(kMenuClick), effect("click-on-pizza-on-menu.mp3")}},
              {0.33, {burst(Fx::ChangeBurst), play(menuTimeline(), "ready_1"), juiceReady()}}});
}

void GamePlaySceneMeeting::tapJuices() {
    progress_.juiceReady = false;
    targetTapped("juices");
    // Times are absolute, so moving one row does not shift the others. The menu leaves at 0.66 s,
    // the girls think from 4.16 s, the pad comes at 8.32 s and takes its first tap one second
    // later, at 9.32 s.
    runChain(Timing::FromStart,
             {{0, {play(menuTimeline(), "click_1"), effect(kMenuClick), effect("click-on-juices-on-menu.mp3")}},
              {0.33, {burst(Fx::ChangeBurst)}},
              {0.66, {play(menuTimeline(), "outGoing"), effect(kJump)}},
              {4.16, {girlThinks(0), effect("write-all-items.mp3"), girlThinks(1), girlThinks(2)}},
              {8.32, {play(noteTimeline(), "inComing")}},
              {9.32, {playLoop(noteTimeline(), "ready_0"), noteReady(0)}}});
}

// --- the note pad --------------------------------------------------------------------------------

void GamePlaySceneMeeting::tapNote(int j) {
    progress_.noteReady[j] = false;
    targetTapped(indexed("note ", j));
    // These rows are common to every note step. The pen sound loops, so whichever branch is
    // appended below has to contain stopEffects().
    Chain rows = {
        {0, {hint("base"), play(noteTimeline(), indexed("click_", j)), play(girlTimeline(0, true), "writing")}},
        {0.66, {effectLoop(kPen)}}};
    // With three steps, notes 0 and 1 take this branch and raise notes 1 and 2 at 3.83 s; for note
    // 2 the test is 3 < 3, so the pad is closed instead.
    if (j + 1 < kNoteSteps) {
        rows.push_back(
            {3.83, {noteReady(j + 1), playLoop(noteTimeline(), indexed("ready_", j + 1)), stopEffects(), stepBurst()}});
    } else {
        // stopEffects() is listed before voice() and praise(); keep that order, since a stop after
        // them could cut their sounds as well.
        rows.push_back({4.26, {play(noteTimeline(), "outGoing"), stopEffects(), voice(), praise()}});
        rows.push_back({4.76, {play(menuTimeline(), "inComing_1"), burst(Fx::ArrivalBurst)}});
        // Comes 0.66 s after the menu's return at 4.76 s, so the order call and its hint appear
        // once the menu has had time to come in.
        rows.push_back({5.42, {orderCallReady(), hint("ani_19")}});
    }
    runChain(Timing::FromStart, std::move(rows));
}

// --- the order and the meal ----------------------------------------------------------------------

void GamePlaySceneMeeting::callOrder() {
    progress_.orderCallReady = false;
    targetTapped("order call");
    // hint("base") replaces the "ani_19" hint set by the last note step. The table starts coming
    // in on the tap itself and its first step is raised one second later.
    runChain(Timing::FromStart, {{0,
                                  {play(menuTimeline(), "click_2"), play(tableTimeline(), "inComing"), effect(kJump),
                                   hint("base"), praise(Praise::VoiceAndSuccess)}},
                                 {1.0, {burst(Fx::ChangeBurst), tableReady(0), hint("ani_20")}}});
}

void GamePlaySceneMeeting::tapTable(int j) {
    progress_.tableReady[j] = false;
    targetTapped(indexed("table ", j));
    Chain rows = tableRows(j);
    // The common start goes in front so the rows stay in time order: step 0 becomes 0, 0.33 and
    // 2.33 s. The later times need no change because they count from the tap.
    rows.insert(rows.begin(), ChainRow{0, {hint("base"), play(tableTimeline(), indexed("click_", j)), effect(kPick)}});
    runChain(Timing::FromStart, std::move(rows));
}

// What each table step does after its common start, seconds from the tap. The girls eat and then
// drink in the order girl 0, girl 2, girl 1.
Chain GamePlaySceneMeeting::tableRows(int j) {
    // A step outside the range yields no rows. This also keeps such values out of the default
    // case, which is meant for the last step alone.
    if (!isTableStep(j)) return {};
    engine::Timeline* table = tableTimeline();
    switch (j) {
        case 0:
        case 1:
            // The two servings differ only in their successor: step 0 raises 1, step 1 raises 2.
            return {{0.33, {effect(kPizzaServed)}}, {2.33, {tableReady(j + 1), hint("ani_20")}}};
        case 2:
            // The move sound is played three times, 0.33 s apart, over the "glassIn" animation.
            // Step 3 is raised only at 4.32 s, 1.33 s after the last of them.
            return {{0.33, {effect(kPizzaServed)}},
                    {2.33, {play(table, "glassIn"), effect(kMove)}},
                    {2.66, {effect(kMove)}},
                    {2.99, {effect(kMove)}},
                    {4.32, {tableReady(3), hint("ani_21"), playLoop(table, "ready_3")}}};
        case 3:
            // The pattern of the meal steps: a girl's loop and a looping sound start at 0.33 s,
            // and a later row ends both before the next step is raised. Leaving out stopEffects()
            // would let the sound run on into the next step.
            return {{0.33, {girlPlays(0, "eating"), effectLoop(kEat)}},
                    {2.0, {stopEffects(), girlPlays(0, "breathing"), playLoop(table, "ready_4"), tableReady(4)}}};
        case 4:
            return {{0.33, {girlPlays(2, "eating"), effect(kWhileEating), effectLoop(kEat)}},
                    {2.0, {stopEffects(), girlPlays(2, "breathing"), playLoop(table, "ready_5"), tableReady(5)}}};
        case 5:
            // The last girl to eat, so the hint changes here for the drinking steps that follow.
            return {{0.33, {girlPlays(1, "eating"), effectLoop(kEat)}},
                    {2.0,
                     {stopEffects(), girlPlays(1, "breathing"), tableReady(6), hint("ani_25"),
                      playLoop(table, "ready_6"), burst(Fx::ArrivalBurst)}}};
        case 6:
            // Drinking runs from 0.33 to 3.0 s, a second longer than eating, with the same pairing
            // of loop and stop.
            return {{0.33, {girlPlays(0, "drinking"), effectLoop(kDrink)}},
                    {3.0,
                     {stopEffects(), girlPlays(0, "breathing"), hint("ani_29"), playLoop(table, "ready_7"),
                      tableReady(7)}}};
        case 7:
            return {{0.33, {girlPlays(2, "drinking"), effectLoop(kDrink)}},
                    {3.0,
                     {stopEffects(), girlPlays(2, "breathing"), hint("ani_30"), playLoop(table, "ready_8"),
                      tableReady(8)}}};
        default:
            // Raises no further step. The drink ends at 3.0 s, and the level end follows two
            // seconds later, leaving the burst time to show.
            return {{0.33, {girlPlays(1, "drinking"), effect(kWhileEating), effectLoop(kDrink)}},
                    {3.0, {stopEffects(), girlPlays(1, "breathing"), burst(Fx::ArrivalBurst)}},
                    {5.0, {levelEnd()}}};
    }
}

// The skeleton's end with the overlay (level number 3 from the row), with the level's voice before
// its praise sound.
void GamePlaySceneMeeting::endLevel() {
    // In this chain it is reached 5.0 s after the last table tap, when no target of the sequence
    // is up any more.
    engine::logf("level end: %d", layout().overlayLevel);
    playVoice();
    endWithOverlay();
}
