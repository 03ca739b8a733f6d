// The game launched with its assets inside a package (the AssetSource the Android asset manager
// implements) instead of a folder on disk: the same scenes at the same frames, every picture,
// scene file, particle file and sound found, and nothing looked for on disk under the asset root.
#include <algorithm>
#include <memory>

#include "shell/AppDelegate.hpp"
#include "support/PackageAssets.hpp"
#include "tests/support/GameFixture.hpp"

namespace gametest {
namespace {

using testsupport::PackageAssets;

class PackageAssetsTest : public GameTest {
protected:
    // The launch from the title's first frame on, with the assets in `package`.
    void launchFromPackage() {
        engine::FileUtils& files = engine::FileUtils::instance();
        files.setAssetRoot("");
        files.clearSearchPaths();  // the application adds them itself
        auto owned = std::make_unique<PackageAssets>(std::string(TESSALY_SOURCE_DIR) + "/assets");
        package = owned.get();
        files.setAssetSource(std::move(owned));
        app.initGLContextAttrs();
        ASSERT_TRUE(app.applicationDidFinishLaunching());
    }
    bool read(const std::string& suffix) const {
        return std::any_of(package->reads.begin(), package->reads.end(),
                           [&](const std::string& p) { return p.ends_with(suffix); });
    }

    AppDelegate app;
    PackageAssets* package = nullptr;
};

TEST_F(PackageAssetsTest, TheLaunchReachesTheTitleWithEveryAssetFromThePackage) {
    launchFromPackage();
    stepTo(260);  // the splash, its jingle and the title's entry
    std::vector<std::string> scenes;
    for (const auto& e : eventsOf("scene_ready")) scenes.push_back(e["name"].asString());
    EXPECT_EQ(scenes, (std::vector<std::string>{"Policy", "Splash", "MainMenu"}));
    EXPECT_EQ(warnings(), std::vector<std::string>{}) << "every asset must be found in the package";
    EXPECT_FALSE(eventsOf("effect").empty()) << "the splash's jingle plays";
    EXPECT_TRUE(read(".csb")) << "scene files are read from the package";
    EXPECT_TRUE(read(".png")) << "pictures are read from the package";
    for (const std::string& p : package->asked) EXPECT_NE(p.front(), '/') << p;
    for (const auto& e : eventsOf("effect"))
        EXPECT_TRUE(
            engine::FileUtils::instance().isPackagePath(engine::FileUtils::instance().fullPath(e["file"].asString())))
            << e.json;
}

}  // namespace
}  // namespace gametest
