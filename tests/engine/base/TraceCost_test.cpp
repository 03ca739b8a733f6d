// The trace builds an event (its fields by key, its JSON line) only when something reads it: a file,
// an observer or the test recording. Events with nobody listening cost no allocation, warnings are
// counted all the same, and each kind of listener still gets every event. This program counts heap
// allocations; AddressSanitizer owns operator new, so there the count is not checked.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>

#include "engine/base/Trace.hpp"
#include "tests/support/CountingAllocator.hpp"

namespace {
using testsupport::kCountsAllocations;
std::atomic<long>& allocations = testsupport::allocations;
}  // namespace

namespace {

using engine::Trace;

class TraceCost : public ::testing::Test {
protected:
    void SetUp() override { quiet(); }
    void TearDown() override { quiet(); }
    static void quiet() {
        Trace& t = Trace::instance();
        t.close();
        t.setRecording(false);
        t.clear();
    }
    // Short texts and numbers: the fields themselves need no heap.
    static void emitOne() {
        Trace::instance().emit("effect", {{"file", "a.mp3"}, {"loop", false}, {"id", std::int64_t{7}}});
    }
};

TEST_F(TraceCost, EventsNobodyReadsAreNotBuiltButWarningsAreStillCounted) {
    Trace& t = Trace::instance();
    ASSERT_FALSE(t.listening());
    long before = allocations.load();
    for (int i = 0; i < 100; ++i) emitOne();
    for (int i = 0; i < 3; ++i) t.emit("warn", {{"what", "file"}, {"name", "x.png"}});
    long made = allocations.load() - before;
    EXPECT_EQ(t.warningCount(), 3u) << "expected the warnings counted with nobody listening, got " << t.warningCount();
    if (!kCountsAllocations) GTEST_SKIP() << "allocation counting is off under AddressSanitizer";
    EXPECT_EQ(made, 0) << "expected no allocation for 103 events nobody reads, got " << made;
}

TEST_F(TraceCost, EachKindOfListenerGetsEveryEvent) {
    enum class Kind { Observer, Recording, File };
    struct Case {
        const char* what;
        Kind kind;
    } cases[] = {{"an observer", Kind::Observer}, {"the recording", Kind::Recording}, {"a trace file", Kind::File}};
    const std::string expected = R"({"t":0.0,"frame":0,"ev":"effect","file":"a.mp3","loop":false,"id":7})";
    for (const Case& c : cases) {
        Trace& t = Trace::instance();
        quiet();
        std::string seen;
        int observer = 0;
        std::string path = ::testing::TempDir() + "trace-cost.jsonl";
        if (c.kind == Kind::Observer) observer = t.addObserver([&seen](const engine::TraceEvent& e) { seen = e.json; });
        if (c.kind == Kind::Recording) t.setRecording(true);
        if (c.kind == Kind::File) {
            ASSERT_TRUE(t.openFile(path)) << "cannot write " << path;
        }
        t.setClock(0, 0);
        EXPECT_TRUE(t.listening()) << c.what;
        emitOne();
        if (c.kind == Kind::Observer) t.removeObserver(observer);
        if (c.kind == Kind::Recording && !t.events().empty()) seen = t.events().back().json;
        if (c.kind == Kind::File) {
            t.close();
            std::ifstream in(path);
            std::getline(in, seen);
            std::remove(path.c_str());
        }
        EXPECT_EQ(seen, expected) << "expected " << c.what << " to get the event " << expected << ", got \"" << seen
                                  << "\"";
    }
}

}  // namespace
