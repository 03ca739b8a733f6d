// The autoplay plan: what runs in which order for what the build and the source tree hold, and
// where it says it stops.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "proj.linux/Autoplay.hpp"

namespace {

namespace fs = std::filesystem;

// Gives each test its own folder, emptied first, so that scripts left by an earlier run cannot add
// levels to the plan. An environment variable that is set but empty counts as unset, and the
// system's temporary folder is used.
fs::path tempRoot(const char* name) {
    const char* base = std::getenv("TESSALY_TEST_TMP");
    fs::path root = fs::path(base && *base ? base : fs::temp_directory_path().string()) / name;
    fs::remove_all(root);
    fs::create_directories(root / "levels");
    return root;
}

// Creates the file, or cuts an existing one down to an empty JSON array. The tests here compare
// only the plan's labels, so no script is ever played.
void touch(const fs::path& p) { std::ofstream(p) << "[]"; }

bool levelsOneToThree(int level) { return level >= 1 && level <= 3; }

// Level 3 exists but has no script, so the plan cannot go from 2 to 4 by the next button and
// enters 4 through the level table instead.
TEST(AutoplayPlan, PlaysLevelsWithScriptsInOrderAndSkipsThroughTheLevelTable) {
    fs::path root = tempRoot("autoplay-skip");
    touch(root / "levels/GamePlaySceneWakeUp.play.json");
    touch(root / "levels/GamePlaySceneEating.play.json");
    touch(root / "levels/GamePlaySceneShopping.play.json");
    host::AutoplayConfig c{root.string(), 1, true, true, levelsOneToThree};
    // Replaces the predicate given above, which would have ended the build at level 3 and left the
    // script of level 4 without a level.
    c.levelExists = [](int level) { return level >= 1 && level <= 4; };
    host::Autoplay autoplay(c);
    std::vector<std::string> expected = {
        "launch",
        "enter level 1 by its hut",
        "level 1",
        "next button to level 2",
        "level 2",
        "enter level 4 through the level table",
        "wait for level 4",
        "level 4",
        "back to the map",
        "stop: after level 4: no playthrough script (levels/<ClassName>.play.json) for level 5 or later",
    };
    EXPECT_EQ(autoplay.planLabels(), expected);
}

TEST(AutoplayPlan, StartsAtTheRequestedLevelAndWithoutAMapThroughTheLevelTable) {
    fs::path root = tempRoot("autoplay-nomap");
    touch(root / "levels/GamePlaySceneMeeting.play.json");
    // The second flag is false here, which takes the map out of the plan: the launch ends at the
    // title, and level 3 is entered through the table instead of by its hut.
    host::Autoplay autoplay(host::AutoplayConfig{root.string(), 3, true, false, levelsOneToThree});
    std::vector<std::string> expected = {
        "launch to the title",
        "enter level 3 through the level table",
        "wait for level 3",
        "level 3",
        "stop: after level 3: no playthrough script (levels/<ClassName>.play.json) for level 4 or later",
    };
    EXPECT_EQ(autoplay.planLabels(), expected);
}

TEST(AutoplayPlan, StopsCleanlyWhereTheBuildEnds) {
    fs::path root = tempRoot("autoplay-empty");
    // With the first flag false there is no title scene, so the plan ends right after the launch
    // scenes, before scripts matter.
    host::Autoplay noTitle(host::AutoplayConfig{root.string(), 1, false, false, levelsOneToThree});
    EXPECT_EQ(noTitle.planLabels(),
              (std::vector<std::string>{
                  "launch scenes", "stop: after the launch scenes: the title scene MainMenu is not in this build"}));
    host::Autoplay noScripts(host::AutoplayConfig{root.string(), 1, true, true, levelsOneToThree});
    EXPECT_EQ(noScripts.planLabels().back(),
              "stop: at the map: no playthrough script (levels/<ClassName>.play.json) for level 1 or later");
    // Running out of scripts is a normal end of the plan, not a failure.
    EXPECT_FALSE(noScripts.failed());
}

}  // namespace

namespace {

// Make-up and dress-up have no overlay: they are left by their next buttons, the last one into the
// party, or, in a build without it, to the level map.
TEST(AutoplayPlan, FreePlayLevelsLeadOnByTheirNextButtons) {
    fs::path root = tempRoot("autoplay-freeplay");
    touch(root / "levels/GamePlaySceneMakeUp.play.json");
    touch(root / "levels/GamePlaySceneDressUp.play.json");
    host::AutoplayConfig c{root.string(), 8, true, true, [](int level) { return level == 8 || level == 9; }};
    std::vector<std::string> labels = host::Autoplay(c).planLabels();
    std::vector<std::string> expected = {
        "launch",
        "enter level 8 by its hut",
        "level 8",
        "next button to level 9",
        "level 9",
        "next button to the map (level 10 is not in this build)",
        "stop: after level 9: no playthrough script (levels/<ClassName>.play.json) for level 10",
    };
    EXPECT_EQ(labels, expected);
    // Now level 10 exists too, so the same two scripts lead into it instead of back to the map.
    c.levelExists = [](int level) { return level >= 8; };
    labels = host::Autoplay(c).planLabels();
    // Guards the index below: size() is unsigned, so size() - 2 would wrap round on a shorter
    // list. The last label is the stop, and the one before it is the step checked.
    ASSERT_GE(labels.size(), 2u);
    EXPECT_EQ(labels[labels.size() - 2], "next button to level 10") << "expected the party entered by next";
}

}  // namespace
