// The downloader against a scripted server on loopback: a file appears only when complete, a
// failure leaves the old file and no temporary behind, progress is reported, and a destroyed
// downloader calls nothing and leaves nothing.
#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "LoopbackServer.hpp"
#include "NetTestSupport.hpp"
#include "engine/net/Downloader.hpp"

using engine::Downloader;
using engine::DownloadError;
using engine::DownloadTask;
using namespace nettest;
using namespace std::chrono_literals;

namespace {

// Large enough to be cut after 1000 bytes with most of the body still to come, and well below the
// 8 MiB limit used in the failure cases.
constexpr std::size_t kFileSize = 300 * 1000;

// What a downloader reported, in order.
struct Record {
    // Each error adds one entry to errors and one to messages, so the same index in both describes
    // the same failure.
    std::vector<DownloadTask> successes;
    std::vector<std::pair<DownloadTask, int>> errors;
    std::vector<std::string> messages;
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;
    // A download ends in one success or one error, so the sum counts finished downloads however
    // they ended.
    std::size_t completions() const { return successes.size() + errors.size(); }
};

// The callbacks keep a reference to record, so record has to outlive the downloader or at least
// its last callback.
void listen(Downloader& d, Record& record) {
    d.onSuccess = [&record](const DownloadTask& t) { record.successes.push_back(t); };
    d.onError = [&record](const DownloadTask& t, int code, const std::string& message) {
        record.errors.emplace_back(t, code);
        record.messages.push_back(message);
    };
    d.onProgress = [&record](const DownloadTask&, std::int64_t received, std::int64_t total) {
        record.progress.emplace_back(received, total);
    };
}

class DownloaderTest : public testing::Test {
protected:
    void SetUp() override {
        startRecordingTrace();
        dir = scratchDir();
        server.on("/file", reply(200, pattern(kFileSize)));
        // Sends the first 1000 bytes and keeps the rest until server.release(), which lets a test
        // look at a half-finished download for as long as it needs.
        server.on("/held", heldAfter(1000, pattern(kFileSize)));
        server.on("/missing", reply(404, "not here"));
        // Announces the full size but hangs up after 1000 bytes, so the body ends short.
        server.on("/drop-body", hangUpAfter(kFileSize, 1000));
        server.on("/slow", silentFor(10s, "late"));
        server.on("/loop", redirect("/loop"));
        // The same oversized body twice: here with its length announced, below without, so the
        // size limit has to work both from the announcement and by counting what arrives.
        server.on("/huge-announced", flood(100ull * 1024 * 1024, true));
        server.on("/huge-chunked", flood(100ull * 1024 * 1024, false));
        listen(downloader, record);
        downloader.connectTimeoutSeconds = 1;
        // Far below the 10 seconds of silence at /slow, so that case fails by timing out. Tests
        // that hold a reply back set this to 0 so the limit does not end their download.
        downloader.timeoutSeconds = 1;
    }

    void TearDown() override {
        // The server stops first, then what is left in the shared main queue runs while record and
        // downloader still exist, so nothing is left over for the next test.
        server.stop();
        engine::MainQueue::instance().runPending();
    }

    // Errors count as well as successes, so a download that fails ends the wait at once and the
    // test can report its message. A false result means the awaited number did not arrive in time.
    bool pumpUntilDone(std::size_t completions = 1) {
        return pumpUntil([&] { return record.completions() >= completions; });
    }

    fs::path dir;
    LoopbackServer server;
    // Declared before downloader and so destroyed after it: the callbacks set in SetUp refer to
    // this object.
    Record record;
    Downloader downloader;
};

TEST_F(DownloaderTest, CompleteDownloadIsRenamedIntoPlaceAndTraced) {
    // The test does not create the directory sub; the download has to do so.
    const fs::path target = dir / "sub" / "picture.png";
    downloader.download(server.url("/file"), target.string(), "pic");
    ASSERT_TRUE(pumpUntilDone());

    // On a failure this shows the first error message; the check for an empty list keeps
    // messages[0] from being read when there is none.
    ASSERT_EQ(record.successes.size(), 1u) << (record.messages.empty() ? "" : record.messages[0]);
    EXPECT_EQ(record.successes[0].identifier, "pic");
    EXPECT_EQ(record.successes[0].url, server.url("/file"));
    EXPECT_EQ(record.successes[0].storagePath, target.string());
    // Compared inside EXPECT_TRUE so that a mismatch does not print two bodies of 300,000 bytes.
    EXPECT_TRUE(readFile(target) == pattern(kFileSize)) << "the file differs from what the server sent";
    EXPECT_EQ(listDir(target.parent_path()), std::set<std::string>{"picture.png"})
        << "expected no temporary file left, got " << show(listDir(target.parent_path()));
    EXPECT_EQ(downloader.pendingCount(), 0u);

    auto events = traced("download");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["url"].asString(), server.url("/file"));
    EXPECT_EQ(events[0]["path"].asString(), target.string());
    // The fallback passed to asBool is the opposite of the expected value, so an event without an
    // ok field fails the check.
    EXPECT_EQ(events[0]["ok"].asBool(false), true);
}

TEST_F(DownloaderTest, ProgressRisesToTheAnnouncedSizeBeforeSuccess) {
    const fs::path target = dir / "progress.bin";
    bool progressBeforeSuccess = true;
    // Replaces the callback set by the fixture, so it must add to record.successes itself, or
    // pumpUntilDone would not see the download finish.
    downloader.onSuccess = [&](const DownloadTask& t) {
        progressBeforeSuccess = !record.progress.empty() && record.progress.back().first == std::int64_t(kFileSize);
        record.successes.push_back(t);
    };
    downloader.download(server.url("/file"), target.string(), "p");
    ASSERT_TRUE(pumpUntilDone());
    ASSERT_EQ(record.successes.size(), 1u);
    ASSERT_FALSE(record.progress.empty());
    EXPECT_TRUE(progressBeforeSuccess) << "the full size must be reported before onSuccess";
    // Starting from 0 with a strict comparison, a first report of zero bytes or a repeated figure
    // fails as well as a falling one.
    std::int64_t last = 0;
    for (auto [received, total] : record.progress) {
        EXPECT_GT(received, last) << "progress must rise, got " << received << " after " << last;
        EXPECT_EQ(total, std::int64_t(kFileSize));
        last = received;
    }
}

TEST_F(DownloaderTest, NothingAppearsAtTheDestinationWhileTheBodyIsIncomplete) {
    const fs::path target = dir / "level.json";
    downloader.timeoutSeconds = 0;
    downloader.download(server.url("/held"), target.string(), "held");
    // Progress shows that part of the body has arrived, so the checks below look at a download
    // that is under way and not at one that has yet to start.
    ASSERT_TRUE(pumpUntil([&] { return !record.progress.empty(); })) << "no progress reported for the first part";

    EXPECT_FALSE(fs::exists(target)) << "the destination exists before the body is complete";
    std::set<std::string> partial = listDir(dir);
    ASSERT_EQ(partial.size(), 1u) << "expected one temporary file, got " << show(partial);
    // The temporary file lies in the destination's own directory and its name begins with the
    // destination's; the rest of the name is left open.
    EXPECT_TRUE(partial.begin()->starts_with("level.json.part")) << "temporary file " << *partial.begin();
    EXPECT_EQ(record.completions(), 0u);

    server.release();
    ASSERT_TRUE(pumpUntilDone());
    ASSERT_EQ(record.successes.size(), 1u);
    EXPECT_TRUE(readFile(target) == pattern(kFileSize));
    EXPECT_EQ(listDir(dir), std::set<std::string>{"level.json"});
}

TEST_F(DownloaderTest, FailureRemovesTheTemporaryFileAndKeepsTheOldFile) {
    struct Case {
        const char* path;
        std::size_t maxBytes;
        DownloadError error;
    };
    // The limit 8u << 20 is 8,388,608 bytes: above the 300,000 of the ordinary file, so those
    // cases fail for their own reason, and below the 104,857,600 of the floods. The /file case
    // sets the limit to 299,999, one byte too few.
    const Case cases[] = {
        {"/missing", 8u << 20, DownloadError::HttpStatus},    {"/drop-body", 8u << 20, DownloadError::Network},
        {"/slow", 8u << 20, DownloadError::Network},          {"/loop", 8u << 20, DownloadError::Network},
        {"/file", kFileSize - 1, DownloadError::TooLarge},    {"/huge-announced", 8u << 20, DownloadError::TooLarge},
        {"/huge-chunked", 8u << 20, DownloadError::TooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Directory, trace and record start afresh for each case, or the counts below would add up
        // across cases. Assigning to record keeps the same object, which the callbacks refer to.
        fs::remove_all(dir);
        fs::create_directories(dir);
        engine::Trace::instance().clear();
        record = {};
        writeFile(dir / "old.bin", "old content");
        downloader.maxBytes = c.maxBytes;
        // Each failure is tried on a destination that exists and on one that does not: the first
        // must keep its old content, the second must not appear.
        downloader.download(server.url(c.path), (dir / "old.bin").string(), "old");
        downloader.download(server.url(c.path), (dir / "new.bin").string(), "new");
        ASSERT_TRUE(pumpUntilDone(2));

        EXPECT_TRUE(record.successes.empty());
        ASSERT_EQ(record.errors.size(), 2u);
        for (const auto& [task, code] : record.errors) {
            EXPECT_EQ(code, static_cast<int>(c.error))
                << task.identifier << ": expected error " << static_cast<int>(c.error) << ", got " << code;
        }
        EXPECT_EQ(readFile(dir / "old.bin"), "old content");
        EXPECT_EQ(listDir(dir), std::set<std::string>{"old.bin"})
            << "expected only the old file, got " << show(listDir(dir));
        auto events = traced("download");
        ASSERT_EQ(events.size(), 2u);
        for (const auto& e : events) EXPECT_EQ(e["ok"].asBool(true), false);
    }
}

TEST_F(DownloaderTest, UnwritableDestinationIsAStorageError) {
    writeFile(dir / "plain-file", "x");
    // A plain file stands where a directory is needed, so the destination cannot be created. The
    // next call covers an empty path; both must give the storage error although the server would
    // answer.
    downloader.download(server.url("/file"), (dir / "plain-file" / "inside.bin").string(), "bad");
    downloader.download(server.url("/file"), "", "empty");
    ASSERT_TRUE(pumpUntilDone(2));
    ASSERT_EQ(record.errors.size(), 2u);
    for (const auto& [task, code] : record.errors) {
        EXPECT_EQ(code, static_cast<int>(DownloadError::Storage)) << task.identifier << ": got " << code;
    }
    EXPECT_EQ(listDir(dir), std::set<std::string>{"plain-file"});
}

TEST_F(DownloaderTest, DestroyedDownloaderCallsNothingAndLeavesNoTemporaryFile) {
    // Lives outside the block so that a late callback would still have a valid place to be
    // recorded in.
    Record gone;
    {
        Downloader d;
        listen(d, gone);
        d.timeoutSeconds = 0;
        d.download(server.url("/held"), (dir / "held.bin").string(), "held");
        ASSERT_TRUE(server.waitForHits("/held", 1));
        // Without a file on disk at this point, the empty directory checked after the block would
        // prove nothing about clean-up.
        ASSERT_TRUE(waitUntil([&] { return !listDir(dir).empty(); })) << "the first part never reached the disk";
    }
    // Checked before the server releases the rest, so it is the destruction that removed the file
    // and not the end of the transfer.
    EXPECT_EQ(listDir(dir), std::set<std::string>{}) << "left behind: " << show(listDir(dir));
    server.release();

    // A download on a live downloader gets through; nothing of the destroyed one arrives with it.
    downloader.download(server.url("/file"), (dir / "after.bin").string(), "after");
    ASSERT_TRUE(pumpUntilDone());
    EXPECT_EQ(gone.completions() + gone.progress.size(), 0u) << "a destroyed downloader called back";
    EXPECT_EQ(traced("download").size(), 1u);
}

TEST_F(DownloaderTest, DestroyedDownloaderDropsCompletionsAlreadyPosted) {
    Record gone;
    const fs::path target = dir / "done.bin";
    {
        Downloader d;
        listen(d, gone);
        d.download(server.url("/file"), target.string(), "done");
        // The rename comes just before the completion is posted, and destruction waits for the
        // worker to finish its step: after this block the completion sits in the queue.
        ASSERT_TRUE(waitUntil([&] { return fs::exists(target); }));
    }
    // Shows that something really was waiting; with an empty queue the checks below would pass
    // without testing the drop.
    EXPECT_FALSE(engine::MainQueue::instance().empty());
    engine::MainQueue::instance().runPending();
    EXPECT_EQ(gone.completions() + gone.progress.size(), 0u) << "a destroyed downloader called back";
    // The trace event comes with the delivery, so a dropped completion leaves none even though the
    // file is in place.
    EXPECT_TRUE(traced("download").empty());
}

TEST_F(DownloaderTest, ACallbackMayDestroyItsDownloader) {
    auto owned = std::make_unique<Downloader>();
    int successes = 0;
    owned->onSuccess = [&](const DownloadTask&) {
        ++successes;
        // Destroys the downloader from within its own callback. It is the last statement, so
        // nothing captured is used afterwards.
        owned.reset();
    };
    owned->download(server.url("/file"), (dir / "a.bin").string(), "a");
    // Whichever of the two finishes first destroys the downloader, and the other must then stay
    // silent.
    owned->download(server.url("/file"), (dir / "b.bin").string(), "b");
    ASSERT_TRUE(pumpUntil([&] { return successes > 0; }));
    // Runs what is still queued, for two seconds at most, so that a second completion already
    // posted would be counted. The result is not needed.
    pumpUntil([] { return engine::MainQueue::instance().empty(); }, 2s);
    EXPECT_EQ(successes, 1) << "the second completion reached a destroyed downloader";
}

}  // namespace
