// File lookup with the asset root inside a package (the AssetSource the Android asset manager
// implements): the same search order as on disk, the writable folder and absolute search paths
// still on disk, refusals before the package is asked, reads through the package with their
// limits, and pictures and scene files loaded from it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TempFolder.hpp"
#include "engine/render/Image.hpp"
#include "engine/render/Texture.hpp"
#include "engine/scene/Node.hpp"
#include "engine/storage/FileUtils.hpp"
#include "engine/timeline/SceneFile.hpp"
#include "support/PackageAssets.hpp"

using engine::FileUtils;
using testsupport::PackageAssets;
using namespace storage_test;

namespace {

// Runs the lookup with a PackageAssets as the asset source while the writable folder stays on the
// disk. Tests add files through the package pointer and read from its asked list which paths the
// lookup tried. The shared FileUtils is reset on both sides of each test, so no source is carried
// over.
class PackageLookupTest : public ::testing::Test {
protected:
    PackageLookupTest() {
        files().reset();
        files().setWritablePath(folder.path("data"));
        auto owned = std::make_unique<PackageAssets>();
        package = owned.get();
        // Ownership passes to FileUtils here and owned is left null, so the raw pointer had to be
        // taken before the move.
        files().setAssetSource(std::move(owned));
    }
    ~PackageLookupTest() override { files().reset(); }

    static FileUtils& files() { return FileUtils::instance(); }
    // A packaged file holding its own path, so a lookup shows where it came from.
    void packed(const std::string& path) { package->add(path, "package:" + path); }
    // readPath() takes what fullPath() returned, whether it leads into the package or to the disk.
    // The text <unreadable> keeps a file that was found but could not be read apart from a miss,
    // which gives empty text.
    std::string contentOf(const std::string& found) {
        return found.empty() ? "" : files().readPath(found, 1 << 20).value_or("<unreadable>");
    }

    TempFolder folder;
    // Not owned. FileUtils holds the object from setAssetSource() on and lets it go in reset(), so
    // the pointer must not be used after a reset.
    PackageAssets* package = nullptr;
    RecordTrace trace;
};

TEST_F(PackageLookupTest, SearchOrderIsTheDisksRootThenSearchPathsThenWritableFolder) {
    packed("both.txt");
    packed("images/both.txt");
    packed("images/x.txt");
    packed("ui/x.txt");
    packed("ui/sub/nested.txt");
    writeBytes(folder.path("data/x.txt"), "disk:data/x.txt");
    writeBytes(folder.path("data/downloaded.png"), "disk:data/downloaded.png");
    writeBytes(folder.path("extra/only-extra.txt"), "disk:extra/only-extra.txt");
    files().addSearchPath("images");
    files().addSearchPath("ui");
    files().addSearchPath(folder.path("extra"));  // absolute: on disk even with a package

    struct Case {
        const char* name;
        const char* content;  // "" when it must not be found
        bool inPackage;
    };
    const Case cases[] = {
        {"both.txt", "package:both.txt", true},
        {"x.txt", "package:images/x.txt", true},
        {"sub/nested.txt", "package:ui/sub/nested.txt", true},
        {"only-extra.txt", "disk:extra/only-extra.txt", false},
        {"downloaded.png", "disk:data/downloaded.png", false},
        {"missing.txt", "", false},
        {"images", "", false},  // a package folder is not a file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("name \"") + c.name + "\"");
        std::string found = files().fullPath(c.name);
        EXPECT_EQ(contentOf(found), c.content);
        // An empty path is a miss and is not handed to isPackagePath(); it counts as not in the
        // package.
        EXPECT_EQ(!found.empty() && files().isPackagePath(found), c.inPackage) << found;
        EXPECT_EQ(files().readFile(c.name).value_or(""), c.content);
    }
    EXPECT_TRUE(eventsOf("log").empty()) << "a miss is the caller's to report";

    package->asked.clear();
    files().fullPath("missing.txt");
    // Neither the absolute extra folder nor the writable folder appears, although both are
    // searched for this name too: they are looked up on the disk.
    std::vector<std::string> expected = {"missing.txt", "images/missing.txt", "ui/missing.txt"};
    EXPECT_EQ(package->asked, expected) << "the package is asked for root and relative search paths, in order";
}

TEST_F(PackageLookupTest, AnAssetRootIsAFolderInsideThePackage) {
    packed("game/scenes/a.csb");
    packed("scenes/a.csb");
    files().setAssetRoot("game");
    files().addSearchPath("scenes");
    // Both copies are packed, so the answer shows that the root goes in front of the search path:
    // game, then scenes, then the name.
    EXPECT_EQ(files().fullPath("a.csb"), "game/scenes/a.csb");
    // The disk's files under the same relative name are not the package's.
    writeBytes(folder.path("data/game/scenes/b.csb"), "disk");
    // The writable folder is searched for b.csb itself, not for game/scenes/b.csb, so the file
    // just written is not found.
    EXPECT_EQ(files().fullPath("b.csb"), "");
}

TEST_F(PackageLookupTest, RefusedNamesNeverReachThePackage) {
    packed("secret.txt");
    files().addSearchPath("images");
    for (const char* name : {"../secret.txt", "images/../../secret.txt", "a/.."}) {
        SCOPED_TRACE(name);
        engine::Trace::instance().clear();
        EXPECT_EQ(files().fullPath(name), "");
        EXPECT_TRUE(logged(name));
    }
    // The length 14 covers secret.txt (10), the NUL (1) and the climbing part after it (3). Cut at
    // the NUL, the name would be a packed file and would be found.
    EXPECT_EQ(files().fullPath(std::string("secret.txt\0/..", 14)), "");
    // The list has been recording since the fixture made the package, so an empty one shows that
    // each refusal came before any question to it. front() runs only when the check fails, as
    // gtest builds the message only then; on an empty list it would be undefined.
    EXPECT_TRUE(package->asked.empty()) << "asked for " << package->asked.front();
}

TEST_F(PackageLookupTest, ReadsKeepTheirLimitAndSayWhatFailed) {
    package->add("pic.png", std::string(100, 'z'));
    EXPECT_EQ(files().readFile("pic.png", 100), std::string(100, 'z')) << "exactly at the limit";
    EXPECT_TRUE(eventsOf("log").empty());
    EXPECT_EQ(files().readFile("pic.png", 99), std::nullopt);
    EXPECT_TRUE(logged("pic.png")) << "a refused read is logged with the name";
    EXPECT_TRUE(logged("in the package")) << "and says where the file was";

    std::string error;
    EXPECT_EQ(files().readPath("gone.png", 100, &error), std::nullopt);
    EXPECT_NE(error.find("no such asset"), std::string::npos) << error;
}

TEST_F(PackageLookupTest, PicturesAndSceneFilesLoadFromThePackage) {
    engine::Image red;
    red.width = 3;
    red.height = 2;
    // Four bytes a pixel, so 3 by 2 pixels take 24 bytes. Only the size is compared later, not the
    // colour.
    red.rgba.assign(3 * 2 * 4, 0xff);
    std::optional<std::vector<std::uint8_t>> png = engine::encodePng(red);
    ASSERT_TRUE(png);
    package->add("misc/red.png", std::string(png->begin(), png->end()));
    package->add("scenes/one.csb", R"({"version": 1, "fps": 60, "size": [960, 640], "root": {"name": "one",
        "children": [{"type": "sprite", "name": "red", "picture": "red.png", "position": [10, 10]}]}})");
    files().addSearchPath("misc");
    files().addSearchPath("scenes");

    std::string error;
    std::optional<engine::Image> image = engine::decodePngFile(files().fullPath("red.png"), &error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->width, 3);
    EXPECT_EQ(image->height, 2);
    EXPECT_FALSE(engine::decodePngFile("misc/none.png", &error));
    EXPECT_NE(error.find("misc/none.png"), std::string::npos) << "the error names the file: " << error;

    // The scene file and texture caches outlive a test. Emptying them first makes the load below
    // read one.csb and red.png anew rather than reuse an earlier result.
    engine::clearSceneFileCache();
    engine::setSceneFileResolver({});
    engine::TextureCache::instance().removeAll();
    engine::TextureCache::instance().setResolver([](const std::string& n) { return files().fullPath(n); });
    engine::RefPtr<engine::Node> node(engine::loadSceneFile("one.csb"));
    ASSERT_TRUE(node);
    EXPECT_EQ(node->name(), "one");
    engine::Node* sprite = node->childByName("red");
    ASSERT_TRUE(sprite);
    // The scene file gives the sprite a position but no size, so a width of 3 can come only from
    // the decoded picture.
    EXPECT_EQ(sprite->contentSize().width, 3) << "the picture's own size, read from the package";
    EXPECT_TRUE(eventsOf("warn").empty()) << "the scene file and its picture came from the package";
    // The tree's own reference goes first, then the pool's, and only then are the caches emptied.
    // Removing the resolver keeps later tests from looking up pictures through this one.
    node = nullptr;
    engine::ReleasePool::drain();  // the tree was made for the end-of-frame pool
    engine::clearSceneFileCache();
    engine::TextureCache::instance().removeAll();
    engine::TextureCache::instance().setResolver({});
}

TEST_F(PackageLookupTest, ResetGoesBackToTheDisk) {
    packed("a.txt");
    files().reset();
    EXPECT_EQ(files().assetSource(), nullptr);
    EXPECT_FALSE(files().isPackagePath("a.txt"));
    EXPECT_EQ(files().fullPath("a.txt"), "");
}

}  // namespace
