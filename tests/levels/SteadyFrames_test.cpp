// Once a scene has settled — its entry animations over, nobody touching it — its frames allocate
// nothing: timers that poll settings, looping timelines and particles, idle hints. Checked on the
// title, the map and the levels without a renderer (the renderer's own steady frames are checked
// in render_tests). This program counts heap allocations; AddressSanitizer owns operator new, so
// there the test is skipped.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <ostream>
#include <string>

#include "levels/GamePlaySceneCakeMaking.hpp"
#include "levels/GamePlaySceneDressUp.hpp"
#include "levels/GamePlaySceneEating.hpp"
#include "levels/GamePlaySceneInauguration.hpp"
#include "levels/GamePlaySceneMakeUp.hpp"
#include "levels/GamePlaySceneMeeting.hpp"
#include "levels/GamePlaySceneParty.hpp"
#include "levels/GamePlaySceneShopping.hpp"
#include "levels/GamePlaySceneSpa.hpp"
#include "levels/GamePlaySceneWakeUp.hpp"
#include "proj.linux/DevOverlay.hpp"
#include "shell/GamePlaySceneSelection.hpp"
#include "shell/MainMenu.hpp"
#include "tests/support/CountingAllocator.hpp"
#include "tests/support/GameSceneFixture.hpp"

namespace {
using testsupport::kCountsAllocations;
std::atomic<long>& allocations = testsupport::allocations;
}  // namespace

namespace {

struct SceneCase {
    const char* className;
    engine::Scene* (*create)();
};

// Seconds until the scene waits for the player: the entry animations and the first hints are over
// (the shopping level's chat and its first wish take longer).
double settleSeconds(const std::string& className) { return className == "GamePlaySceneShopping" ? 14.0 : 10.0; }

void PrintTo(const SceneCase& c, std::ostream* out) { *out << c.className; }

class SteadyFrames : public GameSceneTest, public ::testing::WithParamInterface<SceneCase> {};

TEST_P(SteadyFrames, SettledSceneStepsWithoutAllocating) {
    if (!kCountsAllocations) GTEST_SKIP() << "allocation counting is off under AddressSanitizer";
    const SceneCase& c = GetParam();
    start(c.create());
    run(settleSeconds(c.className));
    ASSERT_EQ(runningScene(), c.className) << "expected the scene to wait for the player";
    long before = allocations.load();
    run(3.0);  // six rounds of the title's half-second poll
    long made = allocations.load() - before;
    EXPECT_EQ(made, 0) << "expected no allocation in 90 settled frames of " << c.className << ", got " << made;
}

// The window host's developer overlay, hidden, is in every shown frame: its frame hooks (timing,
// the keys' frame steps) must add nothing to a settled frame.
TEST_F(GameSceneTest, TheHiddenDeveloperOverlayAddsNoAllocationToASettledFrame) {
    if (!kCountsAllocations) GTEST_SKIP() << "allocation counting is off under AddressSanitizer";
    host::DevOverlay overlay("unused-screenshots");
    start(MainMenu::createScene());
    run(settleSeconds("MainMenu"));
    long before = allocations.load();
    for (int i = 0; i < 90; ++i) {
        overlay.beginFrame();
        for (int n = overlay.controls().takeFrameSteps(); n > 0; --n) step();
        overlay.endFrame();
    }
    long made = allocations.load() - before;
    EXPECT_EQ(made, 0) << "expected no allocation in 90 settled frames with the overlay hidden, got " << made;
    EXPECT_TRUE(overlay.queue().commands().empty()) << "hidden, it builds nothing";
}

INSTANTIATE_TEST_SUITE_P(Scenes, SteadyFrames,
                         ::testing::Values(SceneCase{"MainMenu", &MainMenu::createScene},
                                           SceneCase{"GamePlaySceneSelection", &GamePlaySceneSelection::createScene},
                                           SceneCase{"GamePlaySceneWakeUp", &GamePlaySceneWakeUp::createScene},
                                           SceneCase{"GamePlaySceneEating", &GamePlaySceneEating::createScene},
                                           SceneCase{"GamePlaySceneCakeMaking", &GamePlaySceneCakeMaking::createScene},
                                           SceneCase{"GamePlaySceneMeeting", &GamePlaySceneMeeting::createScene},
                                           SceneCase{"GamePlaySceneSpa", &GamePlaySceneSpa::createScene},
                                           SceneCase{"GamePlaySceneInauguration",
                                                     &GamePlaySceneInauguration::createScene},
                                           SceneCase{"GamePlaySceneShopping", &GamePlaySceneShopping::createScene},
                                           SceneCase{"GamePlaySceneMakeUp", &GamePlaySceneMakeUp::createScene},
                                           SceneCase{"GamePlaySceneDressUp", &GamePlaySceneDressUp::createScene},
                                           SceneCase{"GamePlaySceneParty", &GamePlaySceneParty::createScene}),
                         [](const ::testing::TestParamInfo<SceneCase>& p) { return std::string(p.param.className); });

}  // namespace
