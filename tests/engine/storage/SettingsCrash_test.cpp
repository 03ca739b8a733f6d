// A crash while saving: a child process saves the store in a loop, alternating two contents, and is
// killed with SIGKILL at random moments. After every kill the file must be exactly one of the two
// contents — never a mix, never a torn or empty file — and the next open must load it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>

#include "TempFolder.hpp"
#include "engine/storage/Settings.hpp"

using engine::Settings;
using namespace storage_test;

namespace {

constexpr int kKeys = 300;
constexpr int kKills = 50;

// Two contents that differ in every key, some even in type, so a file mixing them is detected.
void fill(int generation) {
    Settings& s = Settings::instance();
    s.setInt("generation", generation);
    for (int i = 0; i < kKeys; ++i) {
        std::string key = "key_" + std::to_string(i);
        switch ((i + generation) % 3) {
            case 0:
                s.setBool(key, generation == 0);
                break;
            case 1:
                s.setInt(key, generation == 0 ? i : -i - 1000);
                break;
            default:
                s.setString(key, std::string(static_cast<std::size_t>(i % 40), generation == 0 ? 'a' : 'b'));
                break;
        }
    }
}

std::string contentOf(const std::string& path, int generation) {
    Settings::instance().reset();
    Settings::instance().open(path);
    fill(generation);
    EXPECT_TRUE(Settings::instance().flush());
    Settings::instance().reset();
    return readBytes(path);
}

// The child: saves the other content first (so every round changes the file at least once), tells
// the parent it has saved, then keeps saving until it is killed.
[[noreturn]] void saveForever(const std::string& path, int readyFd) {
    engine::Trace::instance().setRecording(false);
    Settings& s = Settings::instance();
    s.reset();
    s.open(path);
    int generation = 1 - s.getInt("generation", 1);
    bool told = false;
    for (;;) {
        fill(generation);
        if (!s.flush()) ::_exit(3);
        if (!told) {
            char byte = 1;
            if (::write(readyFd, &byte, 1) != 1) ::_exit(4);
            told = true;
        }
        generation = 1 - generation;
    }
}

TEST(SettingsCrash, KilledWhileSavingLeavesTheOldOrTheNewFile) {
    TempFolder folder;
    RecordTrace trace;
    const std::string file = folder.path("settings.json");
    const std::string contents[2] = {contentOf(folder.path("a.json"), 0), contentOf(folder.path("b.json"), 1)};
    ASSERT_NE(contents[0], contents[1]);
    writeBytes(file, contents[0]);

    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> delayMicros(0, 20000);
    int seen[2] = {0, 0};
    for (int round = 0; round < kKills; ++round) {
        SCOPED_TRACE("kill " + std::to_string(round));
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            saveForever(file, pipeFds[1]);
        }
        ::close(pipeFds[1]);
        char byte = 0;
        bool ready = ::read(pipeFds[0], &byte, 1) == 1;
        ::close(pipeFds[0]);
        ::usleep(static_cast<useconds_t>(delayMicros(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(ready) << "the child stopped before its first save, exit status " << status;
        ASSERT_TRUE(WIFSIGNALED(status)) << "expected the child to die by the kill, got status " << status;

        std::string now = readBytes(file);
        bool isOld = now == contents[0], isNew = now == contents[1];
        ASSERT_TRUE(isOld || isNew) << "expected one of the two contents, got " << now.size() << " bytes:\n"
                                    << now.substr(0, 200);
        ++seen[isNew ? 1 : 0];
    }
    RecordProperty("first_content_seen", seen[0]);
    RecordProperty("second_content_seen", seen[1]);

    Settings::instance().reset();
    EXPECT_TRUE(Settings::instance().open(file)) << "the surviving file must load";
    EXPECT_EQ(Settings::instance().size(), static_cast<std::size_t>(kKeys + 1));
    EXPECT_TRUE(eventsOf("warn").empty());
    for (const std::string& name : listFolder(folder.path()))
        EXPECT_TRUE(name == "settings.json" || name == "a.json" || name == "b.json") << "left behind: " << name;
    Settings::instance().reset();
}

}  // namespace
