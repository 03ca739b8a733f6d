// Misuse reports: a log line naming the misuse and where it was caught; a stop where misuse stops.
#include <gtest/gtest.h>

#include "engine/base/Misuse.hpp"
#include "engine/base/Trace.hpp"
#include "support/MisuseLogsOnly.hpp"

namespace {
using namespace engine;

class MisuseReport : public ::testing::Test {
protected:
    void SetUp() override {
        Trace::instance().clear();
        Trace::instance().setRecording(true);
    }
    void TearDown() override {
        Trace::instance().setRecording(false);
        Trace::instance().clear();
    }
};

TEST_F(MisuseReport, LogsWhatAndWhereAndGoesOnWhereMisuseDoesNotStop) {
    testsupport::MisuseLogsOnly logsOnly;
    // Must stay directly above the misuse call: the expected text is built from this number, and a
    // line put between them would make it wrong.
    const int line = __LINE__ + 1;
    misuse("addChild: \"a\" already has a parent");
    const auto& events = Trace::instance().events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].ev, "log");
    EXPECT_EQ(events[0]["text"].asString(),
              "misuse: addChild: \"a\" already has a parent (Misuse_test.cpp:" + std::to_string(line) + ")")
        << "the file's own name, without the build's folders";
}

TEST_F(MisuseReport, StopsTheProgramWhereMisuseStops) {
    // The setting is global, so it is saved here and put back at the end for the tests that
    // follow.
    bool was = misuseStops();
    setMisuseStops(true);
    // EXPECT_DEATH runs the statement in a child process, so this one lives on to restore the
    // setting. The pattern is a regular expression, hence the escaped parenthesis.
    EXPECT_DEATH(misuse("removeChild while drawing"), "misuse: removeChild while drawing \\(Misuse_test.cpp:");
    setMisuseStops(was);
}

TEST_F(MisuseReport, StopsInDebugBuildsOnlyByDefault) {
#ifdef NDEBUG
    EXPECT_FALSE(misuseStops());
#else
    EXPECT_TRUE(misuseStops());
#endif
}

}  // namespace
