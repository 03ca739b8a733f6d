// The intro pop-up of the shopping, pool and party levels: for each level's script, when the pop-up
// comes in, when the girls talk, when each voice plays and when the level goes on; what a child sees
// before, during and after the chat; the girls breathing from the build; home cutting the chat
// short.
#include <string>
#include <vector>

#include "services/IntroPopUp.hpp"
#include "services/LevelScene.hpp"
#include "tests/support/GameSceneFixture.hpp"

namespace {

using gametest::framesFor;

// The level is created through functions without arguments, so its script reaches buildLevel()
// through this variable. It has to be set before the scene is created.
IntroPopUp::Script script;
// The director's frame on which the chat handed over to the level, or -1 while that has not
// happened.
long long doneFrame = -1;

// A real level's row with its class name, scene file and hint replaced, so the skeleton gets a
// complete layout. The lambda runs once and the row lives as long as the program, which keeps the
// returned reference valid.
const LevelLayout& popUpRow() {
    static const LevelLayout row = [] {
        LevelLayout r = levelLayout(4);
        r.className = "PopUpLevel";
        r.sceneFile = TESSALY_SOURCE_DIR "/tests/fixtures/popUp/popUpLevel.csb";
        r.hintFile = nullptr;
        return r;
    }();
    return row;
}

class PopUpLevel : public LevelScene {
public:
    PopUpLevel() : LevelScene(popUpRow()) {}
    static PopUpLevel* create() { return LevelScene::create<PopUpLevel>(); }
    static engine::Scene* createScene() { return createSceneWithLayer<PopUpLevel>("PopUpLevel"); }
    IntroPopUp popUp;

protected:
    // The pop-up is built here but its clock starts only in startLevel(). The breathing test
    // relies on the build alone to set the girls moving.
    bool buildLevel() override {
        popUp.build(*this, script);
        return true;
    }
    void startLevel() override {
        popUp.start([] { doneFrame = static_cast<long long>(engine::Director::instance().frame()); });
    }
};

class IntroPopUpTest : public GameSceneTest {
protected:
    // The order matters: the script is stored and the frame mark reset before the scene is
    // created, because the level reads the script while it builds.
    PopUpLevel* startLevel(const IntroPopUp::Script& s) {
        script = s;
        doneFrame = -1;
        start(PopUpLevel::createScene());
        startFrame_ = director().frame() - 1;  // the entry finished on the first step
        return runningLayer<PopUpLevel>();
    }
    // Steps until `seconds` after the start of the chat.
    void stepToSecond(double seconds) {
        while (director().frame() < startFrame_ + static_cast<std::uint64_t>(framesFor(seconds))) step();
    }
    // The zero point of the chat's clock. stepToSecond() counts from here and not from the current
    // frame, so waits do not add up: going to second 2.0 and then to 2.5 steps only half a second
    // more.
    std::uint64_t startFrame_ = 0;
};

TEST_F(IntroPopUpTest, EachLevelsChatComesAtItsTimesAndTheLevelGoesOnAfterIt) {
    struct Case {
        const char* level;
        IntroPopUp::Script script;
        std::vector<std::string> voices;
        // In each row this is showAt plus 7.5 seconds: 2.0 gives 9.5 and 1.0 gives 8.5. A change
        // to the chat's length has to be made in all three rows.
        double goesOnAt;
    };
    const Case cases[] = {
        {"shopping",
         {.showAt = 2.0, .talk = "talking_1", .firstVoice = 0},
         {"popups/popups_0.mp3", "popups/popups_1.mp3", "popups/popups_2.mp3"},
         9.5},
        {"pool",
         {.showAt = 1.0, .talk = "talking_0", .firstVoice = 3},
         {"popups/popups_3.mp3", "popups/popups_4.mp3", "popups/popups_5.mp3"},
         8.5},
        {"party",
         {.showAt = 1.0, .talk = "talking_2", .firstVoice = 6},
         {"popups/popups_6.mp3", "popups/popups_7.mp3", "popups/popups_8.mp3"},
         8.5},
    };
    for (const Case& c : cases) {
        // Every script gets a fresh stage, so the sounds and frames of one level's chat do not
        // count towards the next.
        SetUp();
        PopUpLevel* level = startLevel(c.script);
        ASSERT_NE(level, nullptr);
        const double show = c.script.showAt;
        EXPECT_DOUBLE_EQ(level->popUp.doneAt(), c.goesOnAt) << c.level;
        EXPECT_EQ(level->popUp.popUpTimeline()->currentAnimation(), "") << c.level << ": nothing before " << show;
        stepToSecond(show);
        EXPECT_EQ(level->popUp.popUpTimeline()->currentAnimation(), "ani") << c.level << " at " << show << " s";
        EXPECT_EQ(level->popUp.talkTimeline()->currentAnimation(), "") << c.level;
        stepToSecond(show + 0.5);
        EXPECT_EQ(level->popUp.talkTimeline()->currentAnimation(), c.script.talk) << c.level;
        // One frame before the end, at 30 frames a second. Together with the exact frame checked
        // below, it rules out both an early and a late finish.
        stepToSecond(c.goesOnAt - 1.0 / 30);
        EXPECT_EQ(doneFrame, -1) << c.level << ": the level goes on at " << c.goesOnAt << " s, not before";
        stepToSecond(c.goesOnAt);
        EXPECT_EQ(doneFrame, static_cast<long long>(startFrame_) + framesFor(c.goesOnAt)) << c.level;
        // The voices, each on its frame.
        std::vector<std::string> voices;
        std::vector<long long> at;
        for (const engine::TraceEvent& e : events("effect")) {
            const std::string file = e["file"].asString();
            // The scene may play other effects; only the pop-up's voices are compared.
            if (file.rfind("popups/", 0) != 0) continue;
            voices.push_back(file);
            // Made relative to the start of the chat, so the frames can be compared with the
            // script's times. For the shopping script the voices fall at 2.5, 4.5 and 6.5 seconds.
            at.push_back(static_cast<long long>(e.frame - startFrame_));
        }
        EXPECT_EQ(voices, c.voices) << c.level;
        EXPECT_EQ(at, (std::vector<long long>{framesFor(show + 0.5), framesFor(show + 2.5), framesFor(show + 4.5)}))
            << c.level << ": voices two seconds apart from the talk";
        // The message asks for the first warning, which exists only when the check fails. The text
        // after the check is evaluated only then, so an empty list is never asked for its front.
        EXPECT_TRUE(warningsSince(0).empty()) << c.level << ": " << warningsSince(0).front();
    }
}

TEST_F(IntroPopUpTest, ThePopUpIsUnseenUntilItComesInShowsTheGirlsAndIsGoneWhenTheLevelGoesOn) {
    PopUpLevel* level = startLevel({.showAt = 1.0, .talk = "talking_0", .firstVoice = 3});
    engine::Node* layer = level->popUp.layer();
    engine::Node* board = layer->childByName("board");
    engine::Node* girls = level->popUp.girls();
    ASSERT_NE(board, nullptr);
    ASSERT_EQ(girls->parent(), layer) << "the girls are the pop-up's child \"girls\"";
    EXPECT_EQ(layer->position(), engine::Vec2{}) << "the pop-up lays itself out in design space";
    // An animation can hide a node by its visible flag, by shrinking it to almost nothing or by
    // fading it out, so all three have to show it.
    auto seen = [](engine::Node* n) { return n->isVisible() && n->scaleX() > 0.01f && n->opacity() > 0; };
    EXPECT_FALSE(seen(board) || seen(girls)) << "nothing shows before the chat";
    // With showAt at 1.0 the talk starts at 1.5 and the level goes on at 8.5, so second 3.0 is
    // well inside the chat.
    stepToSecond(3.0);
    EXPECT_TRUE(seen(board) && seen(girls)) << "the board and the girls show while they talk";
    EXPECT_FLOAT_EQ(board->scaleX(), 1.0f);
    stepToSecond(level->popUp.doneAt());
    EXPECT_FALSE(seen(board) || seen(girls)) << "gone when the level goes on";
}

TEST_F(IntroPopUpTest, TheGirlsBreatheFromTheBuildWhereTheLevelSaysSo) {
    for (bool breathing : {true, false}) {
        SetUp();
        startLevel({.showAt = 1.0, .talk = "talking_2", .firstVoice = 6, .breathing = breathing});
        engine::Node* body = runningLayer<PopUpLevel>()->popUp.girls()->childByPath("girl_0/body");
        ASSERT_NE(body, nullptr);
        step(30);  // half of a breath
        // One comparison covers both rounds: the body must have grown when breathing is on and
        // must not have when it is off.
        EXPECT_EQ(body->scaleY() > 1.01f, breathing) << "breathing " << breathing << ": scale " << body->scaleY();
    }
}

TEST_F(IntroPopUpTest, HomeCutsTheChatShort) {
    PopUpLevel* level = startLevel({.showAt = 2.0, .talk = "talking_1", .firstVoice = 0});
    stepToSecond(3.0);
    // Taken after the first voice, which is due at 2.5 seconds, so only voices after leaving are
    // counted. The others would come at 4.5 and 6.5.
    const std::size_t from = mark();
    level->goHome();
    // Well past 9.5, when this script would have let the level go on, so a callback that survived
    // the exit would have set doneFrame.
    stepToSecond(12.0);
    for (const std::string& file : effectsSince(from)) EXPECT_EQ(file.rfind("popups/", 0), std::string::npos) << file;
    EXPECT_EQ(doneFrame, -1) << "the level never goes on";
    EXPECT_EQ(runningScene(), "GamePlaySceneSelection");
}

}  // namespace
