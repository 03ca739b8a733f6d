// The scene preview on files written here: it shows the file's tree and plays the animation
// looped, lists nodes and animations, reloads a changed file once a second of its clock, keeps the
// last good tree (with one clear log line) when the file is broken or gone, and takes the mended
// file again.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/base/Trace.hpp"
#include "engine/scene/Director.hpp"
#include "engine/scene/Scene.hpp"
#include "proj.linux/ScenePreview.hpp"

namespace {

namespace fs = std::filesystem;
using engine::kMicrosPerSecond;

// The tests drive one preview through real files: write() saves a scene and moves its modification
// time on, start() builds the preview on it, and poll() or reloadIfChanged() makes it look at the
// file again. The outcome is then read from the node tree under root(), the listing in lines() and
// the events in the shared Trace. Director and Trace are process-wide, so they are reset around
// each test. The two scenes differ in children, size and animations, so a reload from one to the
// other shows in each of those.
const char* kRoomWithA = R"({"root": {"name": "room", "children": [{"name": "a", "size": [10, 10]}]},
  "animations": {"wave": {"start": 0, "end": 10}},
  "tracks": [{"path": "a", "property": "rotation", "keys": [{"frame": 0, "value": 0}, {"frame": 10, "value": 90}]}]})";
// Keeps the name "wave", with another length, so a preview asked for "wave" still finds it after a
// reload from the first scene.
const char* kRoomWithBC = R"({"size": [960, 640], "root": {"name": "room", "children": [{"name": "b"}, {"name": "c"}]},
  "animations": {"wave": {"start": 0, "end": 20}, "jump": {"start": 30, "end": 40}}})";

// Owns the file, the listing stream and the preview of one test. start() has to come before
// childNames() and listed(), which use the preview without a null check.
class ScenePreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("TESSALY_TEST_TMP");
        folder_ = fs::path(tmp ? tmp : "/tmp") / "scene-preview";
        fs::create_directories(folder_);
        // Named after the running test, so no two tests here share a file.
        file_ = folder_ / (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".csb");
        engine::Director::instance().reset();
        engine::Trace::instance().clear();
        engine::Trace::instance().setRecording(true);
        listing_ = std::tmpfile();
    }
    void TearDown() override {
        // The preview goes first: it was given listing_ and shows its tree through the Director,
        // so it must not outlive the reset or the stream closed below.
        preview_.reset();
        engine::Director::instance().reset();
        engine::Trace::instance().setRecording(false);
        engine::Trace::instance().clear();
        std::fclose(listing_);
        fs::remove(file_);
    }

    // Writes the file with a modification time two seconds on, so every write is seen as a change.
    void write(const std::string& text) {
        // The stream is a temporary that is flushed and closed at the end of this statement. The
        // time has to be set after that, since a later flush would put the present time back on
        // the file.
        std::ofstream(file_, std::ios::binary | std::ios::trunc) << text;
        // The first write is stamped 2 s ahead of now, the second 4 s, so two writes in the same
        // instant still get different times.
        stamp_ += 2;
        fs::last_write_time(file_, fs::file_time_type::clock::now() + std::chrono::seconds(stamp_));
    }
    // The reference returned holds until TearDown or another start(), which replaces the preview.
    host::ScenePreview& start(const std::string& text, const std::string& animation = "wave") {
        write(text);
        preview_ = std::make_unique<host::ScenePreview>(file_.string(), animation, listing_);
        preview_->start();
        return *preview_;
    }
    // Direct children only, in tree order. root() must not be null, so a file has to have loaded
    // once.
    std::vector<std::string> childNames() const {
        std::vector<std::string> names;
        for (const auto& c : preview_->root()->children()) names.push_back(c->name());
        return names;
    }
    // textPart is looked for in the event's raw JSON, so quotes inside a message must be given in
    // their escaped form. An empty textPart counts every event of that kind.
    std::size_t count(const std::string& ev, const std::string& textPart = "") const {
        std::size_t n = 0;
        for (const auto& e : engine::Trace::instance().events())
            if (e.ev == ev && (textPart.empty() || e.json.find(textPart) != std::string::npos)) ++n;
        return n;
    }
    // Matches a whole line with its indentation, so the leading spaces also check the depth of a
    // node in the listing.
    bool listed(const std::string& line) const {
        const auto& lines = preview_->lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    fs::path folder_, file_;
    int stamp_ = 0;
    std::FILE* listing_ = nullptr;
    std::unique_ptr<host::ScenePreview> preview_;
};

TEST_F(ScenePreviewTest, ShowsTheFilePlaysItsAnimationLoopedAndListsIt) {
    host::ScenePreview& p = start(kRoomWithA);
    ASSERT_EQ(p.loads(), 1u);
    EXPECT_EQ(engine::Director::instance().runningScene()->className(), "ScenePreview");
    EXPECT_EQ(p.root()->name(), "room");
    EXPECT_EQ(childNames(), std::vector<std::string>{"a"});
    // No top-level size: a part, held at the middle of the screen.
    engine::Vec2 origin = p.root()->toWorldSpace({0, 0});
    EXPECT_FLOAT_EQ(origin.x, 480);
    EXPECT_FLOAT_EQ(origin.y, 320);
    EXPECT_EQ(count("anim", "\"name\":\"wave\",\"loop\":true"), 1u);
    for (int i = 0; i < 2; ++i) engine::Director::instance().step();  // 4 of its 10 frames
    // The keys turn "a" from 0 to 90 over 10 frames, so a rotation above zero is enough to prove
    // that the new tree is being animated.
    EXPECT_GT(p.root()->childByName("a")->rotation(), 0.0f) << "the animation runs";
    EXPECT_TRUE(listed("    wave 0-10 (playing, looped)"));
    EXPECT_TRUE(listed("    room"));
    EXPECT_TRUE(listed("      a"));
    EXPECT_EQ(count("warn"), 0u);
}

TEST_F(ScenePreviewTest, AChangedFileIsReadAgainAtTheNextSecondOfTheClock) {
    host::ScenePreview& p = start(kRoomWithA);
    // Spends the check at time 0 on the unchanged file, so the next one falls due a full second
    // later.
    p.poll(0);
    write(kRoomWithBC);
    p.poll(kMicrosPerSecond / 2);
    EXPECT_EQ(p.loads(), 1u) << "checked once a second only";
    p.poll(kMicrosPerSecond);
    ASSERT_EQ(p.loads(), 2u);
    EXPECT_EQ(childNames(), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(p.scene()->children().size(), 1u) << "the old tree is gone";
    // A top-level size: a screen layout, placed as it is.
    EXPECT_FLOAT_EQ(p.root()->toWorldSpace({0, 0}).x, 0);
    // One event from start() and one from the reload, as the trace is not cleared in between.
    EXPECT_EQ(count("anim", "\"name\":\"wave\""), 2u) << "the animation plays again on the new tree";
    EXPECT_TRUE(listed("    jump 30-40"));
    p.poll(2 * kMicrosPerSecond);
    EXPECT_EQ(p.loads(), 2u) << "an unchanged file is not read again";
}

TEST_F(ScenePreviewTest, ABrokenFileKeepsTheLastGoodTreeAndSaysWhy) {
    struct Case {
        const char* text;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {R"({"root": {"name": "room", )", "syntax error at line 1"},
        {"[1, 2]", "the top level must be an object"},
        {"", "syntax error"},
    };
    host::ScenePreview& p = start(kRoomWithA);
    // Kept in step with p.loads(): 1 from start(), then one more for each mended file, so 4 after
    // the three cases. A broken save must not raise it.
    std::size_t loads = 1;
    for (const Case& c : cases) {
        engine::Node* shown = p.root();
        write(c.text);
        // Called directly, so the once-a-second limit of poll() plays no part here.
        EXPECT_FALSE(p.reloadIfChanged()) << c.reason;
        EXPECT_TRUE(p.broken());
        EXPECT_EQ(p.root(), shown) << c.reason << ": the last good tree stays";
        EXPECT_EQ(count("log", "cannot be used (" + std::string(c.reason)), 1u) << c.reason;
        EXPECT_EQ(count("log", "keeping load " + std::to_string(loads)), 1u);
        ASSERT_GE(p.lines().size(), 3u);
        EXPECT_EQ(p.lines()[1], "BROKEN, keeping load " + std::to_string(loads) + ":");
        EXPECT_NE(p.lines()[2].find(std::string(c.reason).substr(0, 12)), std::string::npos) << p.lines()[2];
        std::size_t lineCount = p.lines().size();
        // The same text under a new time still counts as a change, so the broken file is read a
        // second time.
        write(c.text);
        p.reloadIfChanged();
        EXPECT_EQ(p.lines().size(), lineCount) << "a second broken save replaces the problem, it does not add one";
        write(kRoomWithA);
        EXPECT_TRUE(p.reloadIfChanged()) << "mended after " << c.reason;
        EXPECT_FALSE(p.broken());
        EXPECT_EQ(p.loads(), ++loads);
        EXPECT_EQ(p.problemLines(), 0u);
        EXPECT_TRUE(listed("      a")) << "the listing is the tree's again";
        // The log counts above expect exactly one event, so each case has to begin with an empty
        // trace.
        engine::Trace::instance().clear();
    }
}

TEST_F(ScenePreviewTest, AFileGoneForAMomentIsWaitedFor) {
    host::ScenePreview& p = start(kRoomWithA);
    fs::remove(file_);
    EXPECT_FALSE(p.reloadIfChanged());
    // The second look at the missing file is what shows that the log line is not repeated.
    EXPECT_FALSE(p.reloadIfChanged());
    EXPECT_EQ(count("log", "is gone"), 1u) << "said once";
    EXPECT_EQ(childNames(), std::vector<std::string>{"a"});
    write(kRoomWithBC);
    EXPECT_TRUE(p.reloadIfChanged());
    EXPECT_EQ(childNames(), (std::vector<std::string>{"b", "c"}));
}

TEST_F(ScenePreviewTest, AFileBrokenFromTheStartShowsNothingUntilItIsMended) {
    host::ScenePreview& p = start("{", "");
    EXPECT_EQ(p.loads(), 0u);
    EXPECT_EQ(p.root(), nullptr);
    EXPECT_EQ(count("log", "nothing to show until it loads"), 1u);
    write(kRoomWithA);
    EXPECT_TRUE(p.reloadIfChanged());
    EXPECT_EQ(p.root()->name(), "room");
    EXPECT_EQ(count("anim"), 0u) << "no --play, no animation";
}

TEST_F(ScenePreviewTest, AnAnimationTheFileDoesNotHaveIsSaidAndNothingPlays) {
    host::ScenePreview& p = start(kRoomWithA, "dance");
    EXPECT_EQ(p.loads(), 1u);
    // The trace holds the message as JSON, where its quotes are escaped, so the text searched for
    // needs the backslashes too.
    EXPECT_EQ(count("log", "has no animation \\\"dance\\\""), 1u);
    EXPECT_EQ(count("anim"), 0u);
}

TEST_F(ScenePreviewTest, FilesThatCannotBePreviewedAreRefusedAtStart) {
    EXPECT_NE(host::checkPreviewFile((folder_ / "none.csb").string()).find("No such file"), std::string::npos);
    EXPECT_NE(host::checkPreviewFile(folder_.string()).find("it is a folder"), std::string::npos);
    write("{");
    EXPECT_EQ(host::checkPreviewFile(file_.string()), "") << "a broken file is waited for, not refused";
}

}  // namespace
