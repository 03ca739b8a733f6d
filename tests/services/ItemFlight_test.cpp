// The shared fly-to-target: each level's style as the flight shows it (the copy's scales, the touch
// gate, which burst waits at the landing point and whether it fires), leaving the scene mid-flight,
// and a target that dies during the flight. A small test level on the skeleton's fixture scene file.
#include <string>
#include <vector>

#include "engine/particles/ParticleSystem.hpp"
#include "engine/scene/Sprite.hpp"
#include "services/ItemFlight.hpp"
#include "services/LevelScene.hpp"
#include "tests/support/GameSceneFixture.hpp"

namespace {

using engine::Vec2;

// One number holds both arguments of an arrival, so a single comparison checks how many came and
// what they carried: value 2 with extra 5 is 205. It is unambiguous while extra stays between 0
// and 99.
std::vector<int> arrivals;  // value * 100 + extra
// Counted apart from the arrivals, because a landing without a target is still recorded there with
// its value and extra.
int nullArrivals = 0;

// The cake's row on the skeleton's test scene: "source" at (300, 200), the hidden "slot" at world
// (700, 300) inside a "shelf" scaled 2.
const LevelLayout& flightRow() {
    // Built once from a real level's row and kept for the whole program, with only the class name
    // and the scene file replaced.
    static const LevelLayout row = [] {
        LevelLayout r = levelLayout(6);
        r.className = "FlightLevel";
        r.sceneFile = TESSALY_SOURCE_DIR "/tests/fixtures/skeleton/testLevel.csb";
        return r;
    }();
    return row;
}

class FlightLevel : public LevelScene {
public:
    FlightLevel() : LevelScene(flightRow()) {}
    static FlightLevel* create() { return LevelScene::create<FlightLevel>(); }
    static engine::Scene* createScene() { return createSceneWithLayer<FlightLevel>("FlightLevel"); }
    // Null when the node is missing or is no sprite, which SetUp() checks before any test uses the
    // result.
    engine::Sprite* sprite(const char* name) const { return dynamic_cast<engine::Sprite*>(findNode(name)); }
    // Null when no copy is in the air, so the tests use it both to find the copy and to prove that
    // it was removed.
    engine::Sprite* flyingCopy() const { return dynamic_cast<engine::Sprite*>(childByName(itemflight::kFlyingName)); }

protected:
    // Opens nothing: what the gate does is the style's business.
    void itemArrived(int value, const std::string&, engine::Sprite* to, int extra) override {
        if (!to) ++nullArrivals;
        arrivals.push_back(value * 100 + extra);
    }
};

class ItemFlightTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        // These two are globals and outlive the test object, so they are emptied before each test.
        arrivals.clear();
        nullArrivals = 0;
        start(FlightLevel::createScene());
        level_ = runningLayer<FlightLevel>();
        ASSERT_NE(level_, nullptr);
        source_ = level_->sprite("source");
        slot_ = level_->sprite("slot");
        ASSERT_TRUE(source_ && slot_);
    }
    FlightLevel* level_ = nullptr;
    engine::Sprite* source_ = nullptr;
    engine::Sprite* slot_ = nullptr;
};

TEST_F(ItemFlightTest, EachStyleFliesScalesGatesAndBurstsAsItSays) {
    // Which emitter the flight should use: the one the scene already has, or one the style brings
    // along.
    enum class Burst { Scenes, Own };
    struct Case {
        const char* name;
        float start, end;
        FlightGate gate;
        Burst burst;
        bool fires;
        // The touch gate as expected while the copy flies and once it has landed. In the standard
        // row it stays shut after landing, because opening it is left to the level and this
        // level's itemArrived() does not do so.
        bool gateDuring, gateAfterLanding;
    };
    const Case cases[] = {
        {"standard", 0.3f, 0.6f, FlightGate::ClosedTillLevel, Burst::Scenes, true, false, false},
        {"cake design", 0.4f, 1.0f, FlightGate::ClosedTillLanding, Burst::Scenes, false, false, true},
        {"make-up item", 0.5f, 1.0f, FlightGate::Open, Burst::Own, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one level, so what the last one left behind is undone: a gate that may be
        // shut and a slot already shown by the landing.
        level_->enableSceneTouch();
        slot_->setVisible(false);
        engine::ParticleSystem* own = nullptr;
        if (c.burst == Burst::Own) {
            own = engine::ParticleSystem::create("particles/dressSparkleR.plist");
            level_->addChild(own, 6);
            // Silenced first, so that if it emits later the landing must have started it.
            own->stopSystem();
        }
        engine::ParticleSystem* burst = own ? own : level_->particle(Fx::ArrivalBurst);
        engine::ParticleSystem* scenes = level_->particle(Fx::ArrivalBurst);
        // Parked away from the slot. The scene's burst must then move to (700, 300) when the
        // flight uses it, and stay here when the style brings its own.
        scenes->setPosition({480, 320});
        ItemFlightStyle style{.startScale = c.start,
                              .endScale = c.end,
                              .gate = c.gate,
                              .arrivalBurst = own,
                              .firesArrivalBurst = c.fires};
        arrivals.clear();
        // Marked before take-off, so the list of sounds begins with the take-off sound and the
        // voice and the praise are its second and third entries.
        std::size_t from = mark();

        level_->updateTexture(2, "next_btn.png", source_, slot_, 5, style);
        engine::Sprite* copy = level_->flyingCopy();
        ASSERT_NE(copy, nullptr) << "expected the flying copy on the scene";
        EXPECT_EQ(copy->localZ(), 5);
        EXPECT_EQ(copy->position(), (Vec2{300, 200}));
        EXPECT_FLOAT_EQ(copy->scaleX(), c.start);
        EXPECT_EQ(level_->isSceneTouchEnable(), c.gateDuring) << "gate at take-off";
        EXPECT_EQ(burst->position(), (Vec2{700, 300})) << "expected the burst waiting at the slot's world position";
        if (own) {
            EXPECT_EQ(scenes->position(), (Vec2{480, 320})) << "the scene's own burst is not this flight's";
        }
        EXPECT_EQ(effectsSince(from), std::vector<std::string>{"applyItem.mp3"});

        // The landing is bracketed: at 0.6 seconds nothing has arrived, and three frames later, at
        // 0.7, everything has.
        run(0.6);
        EXPECT_EQ(level_->isSceneTouchEnable(), c.gateDuring) << "gate during the flight";
        EXPECT_TRUE(arrivals.empty());
        EXPECT_FALSE(burst->emitter().isEmitting());
        step(3);  // 0.7 s
        ASSERT_EQ(arrivals, std::vector<int>{205}) << "expected the level's arrival with value 2 and extra 5";
        EXPECT_EQ(level_->flyingCopy(), nullptr) << "expected the copy removed on landing";
        EXPECT_TRUE(slot_->isVisible());
        EXPECT_NE(slot_->texture()->name().find("next_btn.png"), std::string::npos);
        EXPECT_EQ(level_->isSceneTouchEnable(), c.gateAfterLanding) << "gate after landing";
        std::vector<std::string> sounds = effectsSince(from);
        ASSERT_EQ(sounds.size(), 3u);
        EXPECT_EQ(sounds[1].rfind("nEx_", 0), 0u) << "expected a voice first, got " << sounds[1];
        EXPECT_EQ(sounds[2].rfind("sounds/success_", 0), 0u) << "expected the praise second, got " << sounds[2];
        // The cake design has its burst waiting at the slot but must not set it off, so here the
        // right result can also be silence.
        EXPECT_EQ(burst->emitter().isEmitting(), c.fires) << "burst at the landing";
        EXPECT_FALSE(level_->particle(Fx::MoveTrail)->emitter().isEmitting()) << "expected the trail stopped";
        if (c.fires) {
            run(1.1);
            EXPECT_FALSE(burst->emitter().isEmitting()) << "expected the burst stopped a second on";
        }
        // Lets the rest of the landing play out before the next row starts on the same level.
        run(1.2);
        // The level outlives the row, so the row's own emitter is taken off it again.
        if (own) own->removeFromParent();
    }
}

TEST_F(ItemFlightTest, TheEndScaleIsReachedWithTheMoveOnTheLandingFrame) {
    level_->updateTexture(0, "next_btn.png", source_, slot_, 0, {.startScale = 0.4f, .endScale = 1.0f});
    engine::Sprite* copy = level_->flyingCopy();
    ASSERT_NE(copy, nullptr);
    // Part of the way through the flight. Scale and position must both lie strictly between their
    // start and end values, so the copy neither jumps to its full size nor finishes growing long
    // before it arrives.
    run(0.35);
    EXPECT_GT(copy->scaleX(), 0.4f);
    EXPECT_LT(copy->scaleX(), 1.0f);
    EXPECT_GT(copy->position().x, 300.0f);
    EXPECT_LT(copy->position().x, 700.0f);
}

// Make-up and dress-up leave the gate open, so home can come mid-flight: no praise after leaving.
TEST_F(ItemFlightTest, LeavingTheSceneMidFlightCancelsTheLanding) {
    level_->updateTexture(1, "next_btn.png", source_, slot_, 1, {.gate = FlightGate::Open});
    run(0.3);
    // Marked after take-off, so the take-off sound is not counted among the sounds after home.
    std::size_t from = mark();
    tap(onScreen(level_->homeButton()));
    ASSERT_EQ(scenesSince(from), std::vector<std::string>{"GamePlaySceneSelection"});
    // Far longer than the 0.7 seconds a flight takes, so a landing that had not been cancelled
    // would show. The arrivals can still be read after the level is left because they are not its
    // members.
    run(1.5);
    EXPECT_TRUE(arrivals.empty()) << "expected no arrival after the scene was left";
    for (const std::string& file : effectsSince(from))
        EXPECT_TRUE(file.rfind("nEx_", 0) != 0 && file.rfind("sounds/success_", 0) != 0)
            << "expected no landing sound after home, got " << file;
    EXPECT_EQ(runningScene(), "GamePlaySceneSelection");
}

TEST_F(ItemFlightTest, ATargetThatDiesMidFlightLandsOnNothing) {
    level_->updateTexture(1, "next_btn.png", source_, slot_, 2, {.gate = FlightGate::ClosedTillLanding});
    // The target goes while the copy is in the air, so the flight has to notice by itself that
    // there is nothing to land on.
    slot_->removeFromParent();
    // Cleared so that nothing in the test can use the removed sprite.
    slot_ = nullptr;
    run(0.8);
    // The arrival still comes, with value 1 and extra 2, only without a target. A level that waits
    // for it to go on would otherwise be stuck.
    EXPECT_EQ(arrivals, std::vector<int>{102});
    EXPECT_EQ(nullArrivals, 1) << "expected the level told the target is gone";
    EXPECT_EQ(level_->flyingCopy(), nullptr);
    // The gate has to open even on this path, or a lost target would leave the scene deaf to
    // touches.
    EXPECT_TRUE(level_->isSceneTouchEnable());
}

}  // namespace
