// The fixture of the wake-up level's tests: the level started on its own (its entry finished at
// once), the player's moves in design space (taps at the centre of what a node shows, rubs inside
// "touchLoc"), and a way to play the routine up to a given step the way a player would.
#pragma once

#include <string>

#include "engine/scene/Sprite.hpp"
#include "levels/GamePlaySceneWakeUp.hpp"
#include "tests/support/GameSceneFixture.hpp"

class WakeUpTest : public GameSceneTest {
protected:
    // The steps of the routine, in order; playTo(s) leaves the level where step s may begin.
    enum class Step {
        Alarm,             // the alarm rings
        Toothbrush,        // the strip is in, the toothbrush pulses
        Comb,              // teeth brushed, the comb pulses
        Powder,            // hair combed, the powder pulses
        WardrobeTool,      // face powdered, the wardrobe button pulses
        DressColours,      // wardrobe tapped, the colour grid is in
        JewelleryBoxTool,  // dress confirmed, the jewellery-box button pulses
        LocketButtons,     // the box is in, its first button pulses
        NecklaceColours,   // the box is open, the necklace colours are in
    };

    void SetUp() override {
        GameSceneTest::SetUp();
        start(GamePlaySceneWakeUp::createScene());
        level_ = runningLayer<GamePlaySceneWakeUp>();
        ASSERT_NE(level_, nullptr) << "expected the level's layer in its scene";
        entryFrame_ = director().frame() - 1;  // the entry finished before the first step
    }

    GamePlaySceneWakeUp& level() const { return *level_; }
    WakeUpProgress progress() const { return level_->progress(); }

    // A node below the scene root by path ("btns/grid/btn_0").
    engine::Node* node(const std::string& path) const {
        engine::Node* found = level_->sceneRoot()->childByPath(path);
        EXPECT_NE(found, nullptr) << "expected a node " << path << " in wakeUp.csb";
        return found;
    }
    engine::Sprite* sprite(const std::string& path) const { return dynamic_cast<engine::Sprite*>(node(path)); }
    std::string pictureOf(const std::string& path) const {
        engine::Sprite* s = sprite(path);
        return s && s->texture() ? s->texture()->name() : std::string("(none)");
    }
    int opacityOf(const std::string& path) const { return node(path)->opacity(); }
    // A picture as a sprite shows it: the file its name resolves to.
    static std::string asset(const std::string& picture) { return engine::FileUtils::instance().fullPath(picture); }

    void tapNode(const std::string& path) { tap(onScreen(node(path))); }
    // Down on the button, `moves` moves inside the rubbed area (or at `elsewhere` when given), no up.
    void rubWith(const std::string& button, int moves) {
        touchDown(onScreen(node(button)));
        engine::Vec2 centre = onScreen(node("touchLoc"));
        for (int i = 0; i < moves; ++i) touchMove(centre + engine::Vec2{static_cast<float>(i % 7) * 10 - 30, 0});
    }
    void release() { touchUp(onScreen(node("touchLoc"))); }

    // Seconds since the entry finished.
    double sinceEntry() const {
        return static_cast<double>(director().frame() - entryFrame_) / director().framesPerSecond();
    }
    void runUntilSinceEntry(double seconds) {
        while (sinceEntry() < seconds) step();
    }

    void playTo(Step target) {
        for (Step s = Step::Alarm; s < target; s = static_cast<Step>(static_cast<int>(s) + 1)) playStep(s);
        if (target == Step::Alarm) runUntilSinceEntry(7.7);
    }

    std::uint64_t entryFrame_ = 0;

private:
    void playStep(Step s) {
        switch (s) {
            case Step::Alarm:
                runUntilSinceEntry(7.7);
                tapNode("clock");
                run(1.6);
                ASSERT_TRUE(progress().toolReady[0]) << "expected the toothbrush ready after the clock";
                break;
            case Step::Toothbrush:
                tapNode("btns/grid/btn_0");
                run(1.0);
                tapNode("teethWash");
                run(3.5);
                tapNode("teethWash");
                run(6.2);
                ASSERT_TRUE(progress().toolReady[1]) << "expected the comb ready after brushing";
                break;
            case Step::Comb:
                rubWith("btns/grid/btn_1", 246);
                release();
                run(0.4);
                ASSERT_TRUE(progress().toolReady[2]) << "expected the powder ready after combing";
                break;
            case Step::Powder:
                rubWith("btns/grid/btn_2", 246);
                release();
                run(0.4);
                ASSERT_TRUE(progress().toolReady[3]) << "expected the wardrobe ready after powdering";
                break;
            case Step::WardrobeTool:
                tapNode("btns/grid/btn_3");
                run(2.5);
                tapNode("cupBoard");
                run(3.0);
                ASSERT_TRUE(progress().dressColoursReady) << "expected the dress colours after the wardrobe";
                break;
            case Step::DressColours:
                tapNode("clothC/grid/color_0");
                run(0.4);
                tapNode("clothC/tickBtn");
                run(0.7);
                ASSERT_TRUE(progress().toolReady[4]) << "expected the jewellery box ready after the dress";
                break;
            case Step::JewelleryBoxTool:
                tapNode("btns/grid/btn_4");
                run(1.5);
                ASSERT_TRUE(progress().locketReady[0]) << "expected the first box button ready";
                break;
            case Step::LocketButtons:
                for (int i = 0; i < 3; ++i) {
                    tapNode("locket/frame/btn_" + std::to_string(i));
                    run(i < 2 ? 1.1 : 4.0);
                }
                ASSERT_TRUE(progress().necklaceColoursReady) << "expected the necklace colours after the box";
                break;
            case Step::NecklaceColours:
                break;
        }
    }

    GamePlaySceneWakeUp* level_ = nullptr;
};
