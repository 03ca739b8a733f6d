// The HTTP client against a scripted server on loopback: answers, failures that give no answer,
// the body limit, concurrency, and abandoning requests when the shared client is destroyed.
#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "LoopbackServer.hpp"
#include "NetTestSupport.hpp"
#include "engine/net/HttpClient.hpp"

using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;
using namespace nettest;
using namespace std::chrono_literals;

namespace {

// Comes to 104,857,600 bytes, the size of the body that the flood paths offer.
constexpr std::uint64_t k100MB = 100ull * 1024 * 1024;

class HttpClientTest : public testing::Test {
protected:
    void SetUp() override {
        startRecordingTrace();
        server.on("/ok", reply(200, "hello"));
        server.on("/missing", reply(404, "not here"));
        server.on("/empty", reply(204, ""));
        server.on("/moved", redirect("/ok"));
        server.on("/chunked", chunked("hello"));
        // The 10 seconds of silence outlast the one-second limit set in request(), so this path
        // times out.
        server.on("/slow", silentFor(10s, "late"));
        // Announces 1000 bytes and hangs up before the first of them; the path below does so after
        // 100. Both bodies are incomplete, though the headers arrived.
        server.on("/drop-headers", hangUpAfter(1000, 0));
        server.on("/drop-body", hangUpAfter(1000, 100));
        server.on("/loop", redirect("/loop"));
        server.on("/to-file", redirect("file:///etc/hostname"));
        server.on("/huge-announced", flood(k100MB, true));
        server.on("/huge-chunked", flood(k100MB, false));
        // The first 5 bytes, "hello", go out at once and " world" waits for server.release().
        server.on("/held", heldAfter(5, "hello world"));
    }

    void TearDown() override {
        // The client goes first: callbacks may refer to locals of the test body, which are gone by
        // now, and destroying the client makes completions still in the queue drop when runPending
        // reaches them.
        HttpClient::destroyShared();
        server.stop();
        engine::MainQueue::instance().runPending();
    }

    // Sends through the shared client and runs the main queue until the completion arrives.
    std::optional<HttpResponse> fetch(HttpRequest request) {
        std::optional<HttpResponse> got;
        // Replaces a callback already set on the request, so tests that need their own callback
        // send the request themselves.
        request.onComplete = [&got](const HttpResponse& r) { got = r; };
        HttpClient::shared()->send(std::move(request));
        // A fatal assertion cannot be used in a function that returns a value, so a missing
        // completion is reported here and the empty result is left for the caller to check.
        EXPECT_TRUE(pumpUntil([&] { return got.has_value(); })) << "no completion arrived";
        return got;
    }

    HttpRequest request(const std::string& path, const std::string& tag = {}) {
        HttpRequest r;
        r.url = server.url(path);
        r.tag = tag;
        // Short limits keep the failing cases quick. Tests that need a request to hang set
        // timeoutSeconds back to 0.
        r.connectTimeoutSeconds = 1;
        r.timeoutSeconds = 1;
        return r;
    }

    LoopbackServer server;
};

TEST_F(HttpClientTest, CompleteAnswersArriveOnTheMainThreadWithStatusBodyAndTag) {
    struct Case {
        const char* path;
        long status;
        const char* body;
        bool succeeded;
    };
    // A 404 is a complete answer: succeeded is false, yet the status and body are handed over and
    // error stays empty. The /moved case reports the status and body of the redirect's target but,
    // as checked below, the URL that was asked for.
    const Case cases[] = {
        {"/ok", 200, "hello", true},    {"/missing", 404, "not here", false}, {"/empty", 204, "", true},
        {"/moved", 200, "hello", true}, {"/chunked", 200, "hello", true},
    };
    // The test body pumps the main queue itself, so its own thread is the one on which completions
    // must run.
    const auto mainThread = std::this_thread::get_id();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        engine::Trace::instance().clear();
        std::optional<HttpResponse> got;
        bool tracedBeforeCallback = false;
        HttpRequest r = request(c.path, std::string("tag") + c.path);
        r.onComplete = [&](const HttpResponse& response) {
            EXPECT_EQ(std::this_thread::get_id(), mainThread) << "completion delivered off the main thread";
            // Counted inside the callback because afterwards the order of event and callback could
            // no longer be told. The trace was cleared for this case, so exactly one event is
            // expected.
            tracedBeforeCallback = traced("http").size() == 1;
            got = response;
        };
        HttpClient::shared()->send(std::move(r));
        ASSERT_TRUE(pumpUntil([&] { return got.has_value(); }));
        EXPECT_EQ(got->status, c.status);
        EXPECT_EQ(got->body, c.body);
        EXPECT_EQ(got->succeeded, c.succeeded);
        EXPECT_EQ(got->error, "") << "an answer arrived, so there must be no error";
        EXPECT_EQ(got->tag, std::string("tag") + c.path);
        EXPECT_EQ(got->url, server.url(c.path));
        EXPECT_TRUE(tracedBeforeCallback) << "the `http` event must be emitted before the callback runs";
        auto events = traced("http");
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0]["url"].asString(), server.url(c.path));
        EXPECT_EQ(events[0]["status"].asInt(), c.status);
        EXPECT_EQ(events[0]["tag"].asString(), std::string("tag") + c.path);
    }
}

TEST_F(HttpClientTest, ExchangesWithoutACompleteAnswerGiveStatusZeroAndAnError) {
    std::string refused;
    {
        LoopbackServer gone;
        // The server is destroyed at the end of this block, which leaves a URL whose port has no
        // listener any more.
        refused = gone.url("/ok");
    }
    struct Case {
        const char* name;
        std::string url;
        std::string error;  // empty: any text
    };
    // The ftp case points at the live server's port, so it does not fail merely because nothing
    // listens there. For most cases the error text is left open; the two oversized bodies must
    // give the exact text.
    const Case cases[] = {
        {"time-out", server.url("/slow"), ""},
        {"hang-up after the headers", server.url("/drop-headers"), ""},
        {"hang-up mid-body", server.url("/drop-body"), ""},
        {"redirect loop", server.url("/loop"), ""},
        {"connection refused", refused, ""},
        {"file URL", "file:///etc/hostname", ""},
        {"ftp URL", "ftp://127.0.0.1:" + std::to_string(server.port()) + "/x", ""},
        {"redirect to a file URL", server.url("/to-file"), ""},
        {"announced body over the limit", server.url("/huge-announced"), "body too large"},
        {"streamed body over the limit", server.url("/huge-chunked"), "body too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Trace::instance().clear();
        // The path is a placeholder that the next line overwrites; the call is made for the short
        // time limits it sets.
        HttpRequest r = request("/");
        r.url = c.url;
        r.tag = c.name;
        std::optional<HttpResponse> got = fetch(std::move(r));
        ASSERT_TRUE(got);
        EXPECT_EQ(got->status, 0) << "no complete answer, expected status 0";
        EXPECT_FALSE(got->succeeded);
        EXPECT_NE(got->error, "");
        // Error texts must be the same on every run, so a measured time has no place in them.
        EXPECT_EQ(got->error.find(" ms"), std::string::npos) << got->error << ": the elapsed time varies run to run";
        EXPECT_EQ(got->error.find("milliseconds"), std::string::npos) << got->error;
        if (!c.error.empty()) {
            EXPECT_EQ(got->error, c.error);
        }
        // In the mid-body case 100 bytes had arrived before the hang-up, and they must be
        // discarded.
        EXPECT_EQ(got->body, "") << "a failed exchange must not hand over a partial body";
        auto events = traced("http");
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0]["status"].asInt(), 0);
        EXPECT_EQ(events[0]["tag"].asString(), c.name);
    }
}

TEST_F(HttpClientTest, BodyLimitAllowsExactlyTheLimit) {
    struct Case {
        const char* path;  // both carry "hello": announced, then chunked with no length
        std::size_t limit;
        bool fits;
    };
    // "hello" has 5 bytes, so a limit of 5 fits and 4 is one byte short. With an announced length
    // the excess can be seen beforehand; with chunks it shows only as the bytes are counted.
    const Case cases[] = {{"/ok", 5, true}, {"/ok", 4, false}, {"/chunked", 5, true}, {"/chunked", 4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " limit " + std::to_string(c.limit));
        HttpRequest r = request(c.path);
        r.maxBodyBytes = c.limit;
        std::optional<HttpResponse> got = fetch(std::move(r));
        ASSERT_TRUE(got);
        EXPECT_EQ(got->succeeded, c.fits);
        EXPECT_EQ(got->body, c.fits ? "hello" : "");
        EXPECT_EQ(got->error, c.fits ? "" : "body too large");
    }
}

TEST_F(HttpClientTest, OversizedBodyIsAbandonedLongBeforeItEnds) {
    for (const char* path : {"/huge-announced", "/huge-chunked"}) {
        SCOPED_TRACE(path);
        // No maxBodyBytes is set here, so the limit that applies is the request's default.
        std::optional<HttpResponse> got = fetch(request(path));
        ASSERT_TRUE(got);
        EXPECT_EQ(got->error, "body too large");
        // Once the client hangs up the server's writes fail; what it managed to send is bounded by
        // the limit plus the socket buffers, far from the 100 MB it offered.
        ASSERT_TRUE(waitUntil([&] { return server.hits(path) == 1; }));
        std::uint64_t sent = server.bytesSent(path);
        // A quarter is 26,214,400 bytes, which leaves ample room for buffered data and still shows
        // that the transfer was cut short.
        EXPECT_LT(sent, k100MB / 4) << "expected the transfer cut short, the server sent " << sent << " bytes";
    }
}

TEST_F(HttpClientTest, RedirectLoopStopsAfterFiveRedirects) {
    std::optional<HttpResponse> got = fetch(request("/loop"));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->status, 0);
    // The path redirects to itself, so each redirect followed is one more hit: 1 + 5 = 6.
    EXPECT_EQ(server.hits("/loop"), 6) << "expected the first request and five redirects";
}

TEST_F(HttpClientTest, AHangingRequestDoesNotHoldBackOthers) {
    std::optional<HttpResponse> held;
    HttpRequest slow = request("/held");
    // Lifts the one-second limit from request(), which could otherwise end the held request before
    // the test releases it.
    slow.timeoutSeconds = 0;
    slow.onComplete = [&](const HttpResponse& r) { held = r; };
    HttpClient::shared()->send(std::move(slow));
    // The held request must have reached the server before the quick one is sent, or the two might
    // not overlap.
    ASSERT_TRUE(server.waitForHits("/held", 1));

    std::optional<HttpResponse> quick = fetch(request("/ok"));
    ASSERT_TRUE(quick);
    EXPECT_EQ(quick->body, "hello");
    EXPECT_FALSE(held) << "the held answer cannot be complete before the server releases it";
    // The quick request stopped counting once it was delivered, so the one still pending is the
    // held request.
    EXPECT_EQ(HttpClient::shared()->pendingCount(), 1u);

    server.release();
    ASSERT_TRUE(pumpUntil([&] { return held.has_value(); }));
    EXPECT_EQ(held->body, "hello world");
    EXPECT_EQ(HttpClient::shared()->pendingCount(), 0u);
}

TEST_F(HttpClientTest, DestroySharedDropsCompletionsAlreadyPosted) {
    int delivered = 0;
    HttpRequest r = request("/ok");
    r.onComplete = [&](const HttpResponse&) { ++delivered; };
    HttpClient::shared()->send(std::move(r));
    // Nothing else posts in this program: a task in the queue is the completion.
    ASSERT_TRUE(waitUntil([] { return !engine::MainQueue::instance().empty(); }));
    // The completion has been posted but not run, since waiting did not run the queue. Destroying
    // the client now must turn the queued task into one that does nothing.
    HttpClient::destroyShared();
    engine::MainQueue::instance().runPending();
    EXPECT_EQ(delivered, 0) << "a completion of a destroyed client was delivered";
    EXPECT_TRUE(traced("http").empty()) << "an abandoned request must not be traced";
}

TEST_F(HttpClientTest, DestroySharedAbandonsHangingRequestsWithoutWaiting) {
    int delivered = 0;
    // The two paths hang at different points: /held after part of its body, /slow before any
    // answer.
    for (const char* path : {"/held", "/slow"}) {
        HttpRequest r = request(path);
        // With no time limit the requests cannot end by timing out, so it is left to destroyShared
        // to end them.
        r.timeoutSeconds = 0;
        r.onComplete = [&](const HttpResponse&) { ++delivered; };
        HttpClient::shared()->send(std::move(r));
        // Waits until the server has seen the request, so that both are truly under way when the
        // client is destroyed.
        ASSERT_TRUE(server.waitForHits(path, 1));
    }
    // The release comes after this call, so if destruction waited for the held answer the test
    // would hang here.
    HttpClient::destroyShared();  // the server still holds both answers back
    server.release();

    // A later request on a fresh client completes; nothing of the old one arrives before or with it.
    std::optional<HttpResponse> after = fetch(request("/ok"));
    ASSERT_TRUE(after);
    EXPECT_EQ(after->body, "hello");
    EXPECT_EQ(delivered, 0) << "an abandoned request was delivered";
    auto events = traced("http");
    // The one event belongs to the later request, which shows that the two abandoned ones left no
    // trace.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["url"].asString(), server.url("/ok"));
}

TEST_F(HttpClientTest, ACallbackMaySendTheNextRequestAndThenDestroyTheClient) {
    std::vector<std::string> bodies;
    HttpRequest first = request("/ok");
    // Sends the second request while the first completion is still being delivered, so the client
    // has to accept new work from inside a callback.
    first.onComplete = [&](const HttpResponse& r) {
        bodies.push_back(r.body);
        HttpRequest second = request("/missing");
        second.onComplete = [&](const HttpResponse& r2) {
            bodies.push_back(r2.body);
            // Destroys the client during the delivery of its own completion. The body is stored
            // first, so the wait below can see both results.
            HttpClient::destroyShared();
        };
        HttpClient::shared()->send(std::move(second));
    };
    HttpClient::shared()->send(std::move(first));
    ASSERT_TRUE(pumpUntil([&] { return bodies.size() == 2; }));
    EXPECT_EQ(bodies[0], "hello");
    EXPECT_EQ(bodies[1], "not here");
}

}  // namespace
