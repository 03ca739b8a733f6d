// A scene's automatic screenshot waits until the scene has settled: the title's shows the play
// button come in (its intro is part of the entrance), a level's is not hidden by the ad-loading
// card. The grabber looks at the scene at the moment of the shot, so the test sees what the picture
// holds without reading pixels.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bridge/loadAd.hpp"
#include "engine/timeline/Timeline.hpp"
#include "proj.linux/Screenshots.hpp"
#include "proj.linux/ScriptRunner.hpp"
#include "proj.linux/Settled.hpp"
#include "proj.linux/SimulatedHost.hpp"
#include "shell/MainMenu.hpp"
#include "shell/Navigation.hpp"
#include "tests/support/GameSceneFixture.hpp"

namespace {

namespace fs = std::filesystem;

struct Shot {
    std::uint64_t frame;
    std::string scene;
    bool adCard;            // the ad-loading overlay is up
    float playButtonScale;  // the title's play button ("playBtn/btn"), -1 elsewhere
    std::string playing;    // the title's play-button animation
};

class SettledShotsTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        folder_ = (dataFolder() / "shots").string();
        shots_.emplace(folder_, [this] {
            taken_.push_back(look());
            engine::Image image;
            image.width = image.height = 1;
            image.rgba.assign(4, 255);
            return std::optional<engine::Image>(image);
        });
    }
    void TearDown() override {
        shots_.reset();
        GameSceneTest::TearDown();
    }

    static Shot look() {
        engine::Scene* s = director().runningScene();
        Shot shot{director().frame(), s ? s->className() : "", false, -1, ""};
        if (!s) return shot;
        shot.adCard = s->findDescendant(loadAd::kOverlayName) != nullptr;
        if (engine::Node* btn = host::resolveNodePath(s, "playBtn/btn")) shot.playButtonScale = btn->scaleX();
        if (auto* title = dynamic_cast<MainMenu*>(s->children().front().get()))
            shot.playing = title->playTimeline()->currentAnimation();
        return shot;
    }

    // Frame steps as the host makes them: the step, then the screenshots.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            director().step();
            shots_->afterFrame();
        }
    }

    std::string folder_;
    std::optional<host::Screenshots> shots_;
    std::vector<Shot> taken_;
};

TEST_F(SettledShotsTest, TheTitlesShotShowsThePlayButtonAfterItsIntro) {
    director().runWithScene(MainMenu::createScene());
    frames(6 * 30);
    ASSERT_EQ(taken_.size(), 1u) << "one shot of the title";
    const Shot& shot = taken_.front();
    EXPECT_GE(shot.playButtonScale, 1.0f) << "the play button has come in to its full size, got scale "
                                          << shot.playButtonScale << " on frame " << shot.frame;
    EXPECT_EQ(shot.playing, "stay") << "taken once the button's incoming animation has given way to its pulse";
    EXPECT_TRUE(fs::is_regular_file(fs::path(folder_) / "001-MainMenu.png"));
}

TEST_F(SettledShotsTest, ALevelsEntryShotWaitsForTheAdCardToGo) {
    host::SimulatedHost simulated;
    simulated.install();
    director().runWithScene(createLevelScene(1));
    std::uint64_t cardGone = 0;
    for (int i = 0; i < 20 * 30 && taken_.empty(); ++i) {
        bool card = director().runningScene()->findDescendant(loadAd::kOverlayName) != nullptr;
        if (i == 0) {
            EXPECT_TRUE(card) << "the level enters under the ad-loading card";
        }
        if (card) cardGone = director().frame() + 1;
        frames(1);
    }
    simulated.uninstall();
    ASSERT_EQ(taken_.size(), 1u) << "one shot of the level within 20 s";
    EXPECT_EQ(taken_.front().scene, "GamePlaySceneWakeUp");
    EXPECT_FALSE(taken_.front().adCard) << "the shot is not of the ad-loading card";
    EXPECT_GE(taken_.front().frame, cardGone);
    EXPECT_EQ(host::whatUnsettles(), host::Unsettled::None) << "taken at the moment the scene settled";
}

}  // namespace
