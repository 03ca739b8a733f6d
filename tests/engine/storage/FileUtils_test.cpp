// File lookup (root, search paths in order, writable folder, absolute names), refusal of names that
// climb out of the roots, whole-file reads with a limit, the writable folder and atomic replacement.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "TempFolder.hpp"
#include "engine/storage/FileUtils.hpp"

using engine::FileUtils;
using namespace storage_test;

namespace {

// Restores an environment variable when the test ends.
class EnvGuard {
public:
    // getenv() may return storage that a later setenv() changes, so the value is copied. An unset
    // variable leaves old_ without a value, which the destructor tells apart from a variable set
    // to empty text.
    explicit EnvGuard(const char* name) : name_(name) {
        if (const char* v = std::getenv(name)) old_ = v;
    }
    ~EnvGuard() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    void set(const std::string& value) { ::setenv(name_, value.c_str(), 1); }
    void unset() { ::unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Gives each test a temporary folder with assets as the root and data as the writable folder.
// FileUtils is one shared instance, so it is reset before and after each test; otherwise one
// test's search paths would show in the next.
class FileUtilsTest : public ::testing::Test {
protected:
    FileUtilsTest() {
        files().reset();
        files().setAssetRoot(root);
        files().setWritablePath(folder.path("data"));
    }
    ~FileUtilsTest() override { files().reset(); }

    static FileUtils& files() { return FileUtils::instance(); }
    // Creates an asset file holding its own relative path, so a lookup shows where it came from.
    void asset(const std::string& relative) { writeBytes(root + "/" + relative, relative); }

    // Must stay above root, whose initialiser calls folder.path(), since members are initialised
    // in the order they are declared.
    TempFolder folder;
    std::string root = folder.path("assets");
    RecordTrace trace;
};

TEST_F(FileUtilsTest, LookupTakesRootThenSearchPathsInOrderThenWritableFolder) {
    asset("both.txt");
    asset("images/both.txt");
    asset("images/x.txt");
    asset("ui/x.txt");
    asset("ui/only-ui.txt");
    asset("ui/sub/nested.txt");
    // x.txt is now in images, ui and data. The table expects the images copy, so the search path
    // added first must win over the later one and over the writable folder.
    writeBytes(folder.path("data/x.txt"), "data/x.txt");
    writeBytes(folder.path("data/downloaded.png"), "data/downloaded.png");
    files().addSearchPath("images");
    files().addSearchPath("ui/");

    struct Case {
        const char* name;
        const char* from;  // "" when it must not be found
    };
    const Case cases[] = {
        {"both.txt", "both.txt"},
        {"x.txt", "images/x.txt"},
        {"only-ui.txt", "ui/only-ui.txt"},
        {"sub/nested.txt", "ui/sub/nested.txt"},
        {"downloaded.png", "data/downloaded.png"},
        {"missing.txt", ""},
        {"images", ""},  // a folder is not a file
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("name \"") + c.name + "\"");
        std::string found = files().fullPath(c.name);
        EXPECT_EQ(found.empty() ? "" : readBytes(found), c.from);
        EXPECT_EQ(files().exists(c.name), c.from[0] != '\0');
    }
    EXPECT_TRUE(eventsOf("log").empty()) << "a miss is the caller's to report";
    EXPECT_TRUE(eventsOf("warn").empty());

    // Had clearing kept the old list, both paths added next would be ignored as duplicates and
    // images/x.txt would be found again.
    files().clearSearchPaths();
    files().addSearchPath("ui");
    files().addSearchPath("images");
    EXPECT_EQ(readBytes(files().fullPath("x.txt")), "ui/x.txt") << "the search order must follow the adding order";
}

// Six paths are offered and two are kept. The second images differs from the first only by its
// slash, so the slash must go before duplicates are compared. The repeat, the two climbing paths
// and the empty one make the four log lines.
TEST_F(FileUtilsTest, SearchPathsAreKeptInOrderWithoutDuplicatesOrClimbing) {
    files().addSearchPath("images/");
    files().addSearchPath("ui");
    files().addSearchPath("images");
    files().addSearchPath("../elsewhere");
    files().addSearchPath("ui/../..");
    files().addSearchPath("");
    std::vector<std::string> expected = {"images", "ui"};
    EXPECT_EQ(files().searchPaths(), expected);
    EXPECT_EQ(eventsOf("log").size(), 4u) << "each ignored search path must be logged";
}

TEST_F(FileUtilsTest, AbsoluteNameIsReturnedAsIsWhenItExists) {
    std::string outside = folder.path("elsewhere/picture.png");
    writeBytes(outside, "png");
    EXPECT_EQ(files().fullPath(outside), outside);
    EXPECT_EQ(files().fullPath(folder.path("elsewhere/none.png")), "");
}

TEST_F(FileUtilsTest, NamesThatClimbOutOfTheRootsAreRefusedAndLogged) {
    writeBytes(folder.path("secret.txt"), "secret");  // what a naive join would reach
    asset("images/a.txt");
    asset("..hidden");
    files().addSearchPath("images");
    // The name a/.. only leads back to the root, yet it is refused like the names that leave it.
    const char* refused[] = {"../secret.txt", "images/../../secret.txt", "..", "a/..", "./../secret.txt"};
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        engine::Trace::instance().clear();
        EXPECT_EQ(files().fullPath(name), "");
        EXPECT_FALSE(files().readFile(name).has_value());
        EXPECT_TRUE(logged(name)) << "the refusal must name what was refused";
    }
    // Once resolved, this path is the secret.txt written above, so an empty answer shows a refusal
    // and not a miss.
    EXPECT_EQ(files().fullPath(folder.path("assets/../secret.txt")), "") << "also in an absolute name";
    // The length 30 keeps what follows the NUL: 12 bytes for images/a.txt, 1 for the NUL and 17
    // for the rest. Cut at the NUL, the name would be an existing asset and would be found.
    EXPECT_EQ(files().fullPath(std::string("images/a.txt\0/../../secret.txt", 30)), "")
        << "a NUL byte must not cut the name";
    EXPECT_EQ(readBytes(files().fullPath("..hidden")), "..hidden") << "a name merely starting with dots is fine";
}

TEST_F(FileUtilsTest, ReadFileGivesTheWholeFileWithinTheLimit) {
    // 7 bytes with a NUL among them and 93 more make 100, the size that the limits 100 and 99
    // below sit on either side of.
    std::string bytes = std::string("\x89PNG\0\r\n", 7) + std::string(93, 'z');
    writeBytes(root + "/pic.png", bytes);

    EXPECT_EQ(files().readFile("pic.png"), bytes);
    EXPECT_EQ(files().readFile(root + "/pic.png"), bytes) << "a path works as well as a name";
    EXPECT_EQ(files().readFile("pic.png", 100), bytes) << "a file exactly at the limit is read";
    EXPECT_TRUE(eventsOf("log").empty());

    EXPECT_EQ(files().readFile("pic.png", 99), std::nullopt);
    EXPECT_TRUE(logged("pic.png")) << "a refused read must be logged with the name";
    engine::Trace::instance().clear();
    EXPECT_EQ(files().readFile("nothing.png"), std::nullopt);
    EXPECT_TRUE(eventsOf("log").empty()) << "a missing file is not logged here";

    // An empty file gives a string of no bytes, which is a different answer from the nullopt of a
    // missing file.
    writeBytes(root + "/empty.txt", "");
    EXPECT_EQ(files().readFile("empty.txt"), std::string());
}

TEST_F(FileUtilsTest, WritablePathIsCreatedWithItsParentsAndEndsWithASlash) {
    std::string deep = folder.path("a/b/c");
    ASSERT_TRUE(files().setWritablePath(deep));
    EXPECT_EQ(files().writablePath(), deep + "/");
    EXPECT_TRUE(fs::is_directory(deep));
    ASSERT_TRUE(files().setWritablePath(deep + "/"));
    EXPECT_EQ(files().writablePath(), deep + "/") << "no doubled slash";

    // A plain file stands where a folder is needed, so the path cannot be created whatever rights
    // the test runs with.
    writeBytes(folder.path("plain-file"), "x");
    EXPECT_FALSE(files().setWritablePath(folder.path("plain-file/sub")));
    EXPECT_EQ(files().writablePath(), deep + "/") << "a failed change must keep the old folder";
    EXPECT_TRUE(logged("plain-file/sub"));
}

TEST_F(FileUtilsTest, DefaultWritablePathFollowsXdgThenHome) {
    EnvGuard xdg("XDG_DATA_HOME");
    EnvGuard home("HOME");
    struct Case {
        const char* what;
        std::optional<std::string> xdgValue;
        std::string expected;
    };
    // HOME points into the temporary folder, so the default folder made by these cases does not
    // land in the user's real home.
    home.set(folder.path("home"));
    // A relative XDG_DATA_HOME is passed over as if it were unset, which is why the last two cases
    // expect the same path below HOME.
    const Case cases[] = {
        {"XDG_DATA_HOME set", folder.path("xdg"), folder.path("xdg") + "/tessaly/"},
        {"XDG_DATA_HOME unset", std::nullopt, folder.path("home") + "/.local/share/tessaly/"},
        {"XDG_DATA_HOME relative", std::string("relative/dir"), folder.path("home") + "/.local/share/tessaly/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.xdgValue)
            xdg.set(*c.xdgValue);
        else
            xdg.unset();
        // Drops the folder set by the fixture or worked out in the previous case; otherwise
        // writablePath() would not follow the changed environment.
        files().reset();
        EXPECT_EQ(files().writablePath(), c.expected);
        EXPECT_TRUE(fs::is_directory(c.expected)) << "the default folder must exist once asked for";
    }
}

TEST_F(FileUtilsTest, AtomicWriteReplacesTheFileAndLeavesNothingBehind) {
    std::string target = folder.path("out/file.bin");
    fs::create_directories(folder.path("out"));
    ASSERT_TRUE(FileUtils::writeFileAtomically(target, "old"));
    ASSERT_TRUE(FileUtils::writeFileAtomically(target, std::string("new\0bytes", 9)));
    EXPECT_EQ(readBytes(target), std::string("new\0bytes", 9));
    EXPECT_EQ(listFolder(folder.path("out")), std::vector<std::string>{"file.bin"});
}

TEST_F(FileUtilsTest, FailedAtomicWriteKeepsTheOldContentAndCleansUp) {
    std::string error;
    EXPECT_FALSE(FileUtils::writeFileAtomically(folder.path("no-such-folder/f.txt"), "x", &error));
    EXPECT_FALSE(error.empty()) << "the reason must be given";

    // Renaming a file over a non-empty folder fails after the temporary file is written.
    std::string busy = folder.path("busy");
    writeBytes(busy + "/inside.txt", "kept");
    // Emptied so that the next check cannot pass on the text of the first failure.
    error.clear();
    EXPECT_FALSE(FileUtils::writeFileAtomically(busy, "x", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(readBytes(busy + "/inside.txt"), "kept");
    // data was made by the fixture's setWritablePath(). assets is not listed because setting the
    // asset root creates no folder and this test writes no asset.
    std::vector<std::string> expected = {"busy", "data"};
    EXPECT_EQ(listFolder(folder.path()), expected) << "the temporary file must be removed";

    EXPECT_FALSE(FileUtils::writeFileAtomically(busy, "x"));
    EXPECT_TRUE(logged(busy)) << "without an error string the failure goes to the log";
}

}  // namespace
