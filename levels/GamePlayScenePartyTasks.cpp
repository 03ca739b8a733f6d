// GamePlaySceneParty: the twelve tasks. Each tap clears its flag and runs one chain of rows on the
// scene, every row's seconds counted from the row before (Timing::Waits); the chain's last rows
// light the next button. Home stops the scene's actions and so cuts a chain short.
//
// Order: glasses (0), cap (1), three bites (2 … 4), cups (5), pouring (6), ice cream (7), two
// decorations (8, 9), the cake brought in (10), the cake eaten and the selfie (11).
#include <string>

#include "engine/base/Misuse.hpp"
#include "levels/GamePlaySceneParty.hpp"

using namespace chain;

namespace {

// Plays the party as a relay of button tasks. The touch walk in levelTouchBegan() calls runTask()
// for a lit button under the finger; that retires the button and starts the task's chain, which
// lights the successor through light(). The last task lights nothing and hands over to onSelfie().
// Because rows wait for one another, changing one delay shifts every later row of that chain. The
// tasks share the characters' timelines, so a task that interrupts a breathing loop usually has to
// restart it.
constexpr const char* kPick = "pick.mp3";
constexpr const char* kJump = "jump_0.mp3";
constexpr const char* kThought = "thought_bubble.mp3";
constexpr const char* kMove = "move_sound.mp3";

// The lit button's pulse: most buttons 1 … 0.9; the plate (4) and the cake (10) are shown small.
constexpr Pulse kPlatePulse{0.5f, 0.63f, 0.53f};
// The second number matches restScale(10), 0.6, just as the plate's 0.63 matches restScale(4).
// Change them in pairs, or the button would jump in size when it is tapped. The cake swells to
// 0.65, while the plate shrinks to 0.53.
constexpr Pulse kCakePulse{0.5f, 0.6f, 0.65f};

}  // namespace

// The scale handed to putOut() when a button is tapped. Buttons shown smaller than 1 need their
// own case: with the default, the plate would grow from 0.63 to 1 on its tap.
float GamePlaySceneParty::restScale(int i) {
    switch (i) {
        case 0:
        case 1:
            return 0.9f;
        case 4:
            return 0.63f;
        case 10:
            return 0.6f;
        default:
            return 1.0f;
    }
}

// The glasses, the cap and the ice-cream machine are lit with their sparkle only.
bool GamePlaySceneParty::pulses(int i) { return i != 0 && i != 1 && i != 7; }

// light() asks for this only when pulses() is true, so the tool pulse that 0, 1 and 7 would get
// here is not used by it.
Pulse GamePlaySceneParty::pulseOf(int i) {
    if (i == 4) return kPlatePulse;
    if (i == 10) return kCakePulse;
    return kToolPulse;
}

// --- the level's verbs ---------------------------------------------------------------------------

ChainStep GamePlaySceneParty::light(int k) {
    // Nothing is lit until the row comes; k is captured by value for that reason. It indexes the
    // flags unchecked and must be 0 to 11.
    return call([this, k] {
        progress_.buttonReady[static_cast<std::size_t>(k)] = true;
        // The choice between pulse and sparkle is made here, from pulses(), so a caller cannot
        // light a button the wrong way.
        if (pulses(k))
            lightUp(button(k), sparkle(k), pulseOf(k));
        else
            lightUpStill(sparkle(k));
        targetReady("button " + std::to_string(k));
    });
}

ChainStep GamePlaySceneParty::lightStill(int k) {
    // The check runs while the chain is being built, not when the row comes. lightStill(2) would
    // be reported, yet button 2 would still be lit with its pulse, because the work is left to
    // light().
    if (pulses(k)) engine::misuse("lightStill(" + std::to_string(k) + "): a button that pulses is lit with light()");
    return light(k);
}

ChainStep GamePlaySceneParty::praiseStep() { return praise(Praise::VoiceAndSuccess); }

// All table animations go through one timeline, so a row's delay also decides how long the
// previous table animation gets.
ChainStep GamePlaySceneParty::table(const char* animation) { return play(tableTimeline_.get(), animation); }

// Guests count from 1: guest(3) reads element 2 of the array.
ChainStep GamePlaySceneParty::showGuest(int n) {
    return call([this, n] { guest(n)->setVisible(true); });
}

ChainStep GamePlaySceneParty::hideGuest(int n) {
    return call([this, n] { guest(n)->setVisible(false); });
}

ChainStep GamePlaySceneParty::guestThinks(int n) {
    // Plays once on the timeline that held the guest's breathing loop, and nothing restarts that
    // loop. Both chains that use this hide the guest 1.66 s later.
    return play(guestTimelines_[static_cast<std::size_t>(n - 1)].get(), "getIdea");
}

void GamePlaySceneParty::takeButton(int i) {
    // Lowered before the chain starts, so a second tap during the task finds the button unlit and
    // does not run it again.
    progress_.buttonReady[static_cast<std::size_t>(i)] = false;
    playEffect(kPick);
    putOut(button(i), sparkle(i), restScale(i));
    targetTapped("button " + std::to_string(i));
}

void GamePlaySceneParty::runTask(int i) {
    // Must come before the task. The tasks light their successor in a row with a delay above 0, so
    // the touch walk that called this cannot run two tasks from one touch.
    takeButton(i);
    switch (i) {
        case 0:
            return taskGlasses();
        case 1:
            return taskCap();
        case 2:
        case 3:
            return taskBite(i);
        case 4:
            return taskLastBite();
        case 5:
            return taskCups();
        case 6:
            return taskPouring();
        case 7:
            return taskIceCream();
        case 8:
        case 9:
            return taskDecoration(i);
        case 10:
            return taskCakeIn();
        // Only button 11 is left for this case, as the touch walk stops below kButtons.
        default:
            return taskCakeAndSelfie();
    }
}

// --- the boys ------------------------------------------------------------------------------------

void GamePlaySceneParty::taskGlasses() {
    // The delays add up: the table goes out at 0.5 s, guest 3 appears at 0.8 s, the next table
    // part comes at 1.1 s and the cap is lit at 1.6 s, together with the girl's "show_1".
    runChain(Timing::Waits, {{0,
                              {play(girlA_.get(), "give_0"), [this] { glasses_->setVisible(true); },
                               play(boyA_[0].get(), "getGlasses"), praiseStep()}},
                             {0.5, {table("out_0")}},
                             {0.3, {showGuest(3), burst(Fx::ChangeBurst)}},
                             {0.3, {table("inComing_1")}},
                             {0.5, {lightStill(1), play(girlA_.get(), "show_1")}},
                             {0.5, {playLoop(girlA_.get(), "ani_1")}}});
}

// The cap comes with the boy's own "cap" animation; the glasses stay on the first boy.
void GamePlaySceneParty::taskCap() {
    // Guest 4 arrives at 0.8 s, guest 1 thinks at 2.1 s and is hidden at 3.76 s, and the first
    // bite is lit at 4.26 s. The 1.66 s wait is the time the thought stays visible.
    runChain(Timing::Waits, {{0,
                              {play(girlA_.get(), "give_1"), [this] { glasses_->setVisible(true); },
                               play(boyA_[1].get(), "cap"), praiseStep()}},
                             {0.5, {table("out_1")}},
                             {0.3,
                              {showGuest(4), burst(Fx::ArrivalBurst), effect(kJump),
                               playLoop(friendB_[0].get(), "breathing"), praiseStep()}},
                             {1.3, {guestThinks(1), effect(kThought)}},
                             {1.66, {table("inComing_2"), effect(kJump), hideGuest(1)}},
                             {0.5, {light(2)}}});
}

// --- the first friend eats -----------------------------------------------------------------------

void GamePlaySceneParty::taskBite(int i) {
    // Bite 2 plays "eat_0" and lights 3; bite 3 plays "eat_1" and lights 4. Eating replaces the
    // friend's breathing on the same timeline, so the last row has to start the loop again, 1.33 s
    // after the tap.
    runChain(Timing::Waits, {{0, {play(friendB_[0].get(), "eating"), table(i == 2 ? "eat_0" : "eat_1")}},
                             {0.33, {burst(Fx::ChangeBurst), effect("eat_1.mp3")}},
                             {1.0, {playLoop(friendB_[0].get(), "breathing"), praiseStep(), light(i + 1)}}});
}

void GamePlaySceneParty::taskLastBite() {
    // Unlike the earlier bites, "eating" loops here until the breathing row at 1.33 s. The plate
    // leaves in that row, guest 2 thinks at 2.33 s and is gone at 3.99 s, and the cups are lit at
    // 4.65 s.
    runChain(Timing::Waits, {{0, {playLoop(friendB_[0].get(), "eating"), table("eat_2")}},
                             {0.33, {burst(Fx::ChangeBurst), effect("eat.mp3")}},
                             {1.0,
                              {table("out_2"), burst(Fx::ArrivalBurst), effect(kJump),
                               playLoop(friendB_[0].get(), "breathing"), praiseStep()}},
                             {1.0, {guestThinks(2), effect(kThought)}},
                             {1.66, {table("inComing_3"), hideGuest(2)}},
                             {0.66, {effect("ice-cream-making.mp3"), light(5)}}});
}

// --- drinks and the ice cream --------------------------------------------------------------------

void GamePlaySceneParty::taskCups() {
    // Three move sounds at 0, 0.33 and 0.66 s accompany the single "click_0" animation; the burst
    // follows at 1.49 s and the next button at 2.49 s.
    runChain(Timing::Waits, {{0, {table("click_0"), effect(kMove)}},
                             {0.33, {effect(kMove)}},
                             {0.33, {effect(kMove)}},
                             {0.83, {burst(Fx::ChangeBurst), praiseStep()}},
                             {1.0, {light(6)}}});
}

// The machine is lit without a pulse; the hint hand points at it.
void GamePlaySceneParty::taskPouring() {
    // The pouring sound loops from 0.83 to 2.83 s and needs the stopEffects() in the third row to
    // end. It stands before the praise, since a stop after it could cut the praise sound.
    runChain(Timing::Waits, {{0, {table("click_1")}},
                             {0.83, {effectLoop("pouring-sounds_2.mp3")}},
                             {2.0, {burst(Fx::ChangeBurst), stopEffects(), praiseStep()}},
                             {0.33, {lightStill(7), hint("ani_6")}}});
}

void GamePlaySceneParty::taskIceCream() {
    // hint("base") takes back the "ani_6" hint set at the end of the pouring. The machine's sound
    // loops for 2.333 s, and only then does the table play "click_2"; button 8 follows 1.66 s
    // later.
    runChain(Timing::Waits,
             {{0, {hint("base"), effectLoop("toast-maker.mp3")}},
              {2.333, {stopEffects(), praiseStep(), burst(Fx::ChangeBurst), table("click_2"), effect(kJump)}},
              {1.66, {light(8)}}});
}

// --- decorations and the cake --------------------------------------------------------------------

void GamePlaySceneParty::taskDecoration(int i) {
    // runTask() passes only 8 or 9. Both light the next button after 0.66 s, but only the second
    // adds a closing sound and praise.
    if (i == 8) {
        runChain(Timing::Waits, {{0, {table("click_3"), effect("decoration-added (1).mp3")}},
                                 {0.5, {burst(Fx::ChangeBurst)}},
                                 {0.16, {light(9)}}});
        // Without this return the second chain would start as well and light button 10 before
        // button 9 had been tapped.
        return;
    }
    runChain(Timing::Waits, {{0, {table("click_4"), effect("decoration-added (2).mp3")}},
                             {0.5, {burst(Fx::ChangeBurst), effect("when-ice-cram-done.mp3")}},
                             {0.16, {praiseStep(), light(10)}}});
}

void GamePlaySceneParty::taskCakeIn() {
    // The second friend starts eating again at 2.0 s and no row here returns her to breathing; the
    // loop lasts until her "pose" in the last task. The cake comes in at 2.66 s and button 11 is
    // lit at 3.16 s.
    runChain(Timing::Waits, {{0, {playLoop(friendB_[1].get(), "eating"), table("click_5")}},
                             {2.0, {burst(Fx::ArrivalBurst), playLoop(friendB_[1].get(), "eating")}},
                             {0.66, {table("cakeIn")}},
                             {0.5, {praiseStep(), light(11)}}});
}

// The last task ends in the selfie: the guests leave the picture to the five at the table.
void GamePlaySceneParty::taskCakeAndSelfie() {
    // Guests 1 and 2 were already hidden by the cap and the last bite, so hiding them again
    // changes nothing; 3 and 4 leave here, at 2.0 s. The poses at 3.0 s replace the breathing
    // loops on the second timelines. onSelfie() runs at 3.5 s, closes the scene's touch and starts
    // its own chain, so the overlay comes about 7 s after the tap.
    runChain(Timing::Waits,
             {{0, {table("eatCake"), playLoop(girlB_.get(), "eating")}},
              {0.5, {burst(Fx::ChangeBurst), effectLoop("eat.mp3")}},
              {0.5, {stopEffects(), playLoop(girlB_.get(), "breathing"), praiseStep()}},
              {1.0, {table("inComing_4"), hideGuest(1), hideGuest(2), hideGuest(3), hideGuest(4)}},
              {1.0,
               {play(girlB_.get(), "showStick"), effect("selfie-pose-making.mp3"), play(boyB_[0].get(), "pose"),
                play(boyB_[1].get(), "pose"), play(friendB_[0].get(), "pose"), play(friendB_[1].get(), "pose")}},
              {0.5, {[this] { onSelfie(); }, effect("camera.mp3")}}});
}
