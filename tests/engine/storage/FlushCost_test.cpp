// The frame loop flushes the settings every frame, so a flush with nothing to save must not
// allocate; scenes read settings from their timers, so a read must not allocate either; every sound
// played resolves its name through the search paths, which should cost the answer alone. This
// program counts C++ and jansson allocations around them.
#include <gtest/gtest.h>
#include <jansson.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "TempFolder.hpp"
#include "engine/storage/FileUtils.hpp"
#include "engine/storage/Settings.hpp"

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void* countedMalloc(std::size_t size) {
    if (counting) ++allocations;
    return std::malloc(size ? size : 1);
}

}  // namespace

// The replacements pair malloc with free, which is right; gcc sees only the names new and free.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    if (void* p = countedMalloc(size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

TEST(SettingsFlushCost, CleanFlushAllocatesNothing) {
    json_set_alloc_funcs(countedMalloc, std::free);
    storage_test::TempFolder folder;
    engine::Settings& s = engine::Settings::instance();
    s.reset();
    s.open(folder.path("settings.json"));
    for (int i = 0; i < 50; ++i) s.setInt("key_" + std::to_string(i), i);
    ASSERT_TRUE(s.flush());

    allocations = 0;
    counting = true;
    for (int frame = 0; frame < 100; ++frame) s.flush();
    counting = false;
    EXPECT_EQ(allocations.load(), 0) << "expected no allocation in 100 clean flushes";

    counting = true;
    s.setInt("key_0", 1);
    s.flush();
    counting = false;
    EXPECT_GT(allocations.load(), 0) << "the counter must see the allocations of a real save";
    s.reset();
    json_set_alloc_funcs(std::malloc, std::free);
}

TEST(SettingsReadCost, ReadsWithLiteralKeysAllocateNothing) {
    storage_test::TempFolder folder;
    engine::Settings& s = engine::Settings::instance();
    s.reset();
    s.open(folder.path("settings.json"));
    // Keys longer than a short string holds, as the promotion's picture keys are.
    s.setBool("downloadedPictureIsUsable", true);
    s.setInt("levelReachedOnTheMapSoFar", 3);
    s.setString("downloadedPictureFilePath", "p");

    allocations = 0;
    counting = true;
    bool flag = s.getBool("downloadedPictureIsUsable");
    int level = s.getInt("levelReachedOnTheMapSoFar");
    std::string path = s.getString("downloadedPictureFilePath");
    bool missing = s.getBool("aKeyThatWasNeverWrittenHere", true) && !s.has("aKeyThatWasNeverWrittenHere");
    counting = false;
    EXPECT_EQ(allocations.load(), 0) << "expected no allocation in four reads by literal key";
    EXPECT_TRUE(flag && missing);
    EXPECT_EQ(level, 3);
    EXPECT_EQ(path, "p");
    s.reset();
}

TEST(FileLookupCost, FindingANameInTheLastSearchPathAllocatesOnlyTheAnswer) {
    storage_test::TempFolder folder;
    for (const char* sub : {"Armatures", "misc", "scenes", "sounds"})
        std::filesystem::create_directories(folder.path(sub));
    std::ofstream(folder.path("sounds/a-long-sound-name.mp3")) << "x";
    engine::FileUtils& files = engine::FileUtils::instance();
    files.reset();
    files.setAssetRoot(folder.path());
    for (const char* sub : {"Armatures", "misc", "scenes", "sounds"}) files.addSearchPath(sub);

    const std::string name = "a-long-sound-name.mp3";
    allocations = 0;
    counting = true;
    std::string found = files.fullPath(name);
    counting = false;
    EXPECT_EQ(found, folder.path("sounds/a-long-sound-name.mp3"));
    EXPECT_EQ(allocations.load(), 1) << "expected one allocation (the path found) for a lookup through four folders";
    files.reset();
}

}  // namespace
