// The transfer loop on a libcurl multi handle. All curl calls except curl_multi_wakeup happen on
// the worker thread, so easy handles never cross threads.
#include "engine/net/TransferWorker.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cassert>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/Trace.hpp"
#include "engine/net/TlsTrust.hpp"

namespace engine {
namespace {

constexpr long kMaxRedirects = 5;
constexpr int kIdlePollMs = 1000;  // curl shortens it to its own next timer

void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) logf("net: curl_global_init failed");
    });
}

struct Transfer {
    CURL* easy = nullptr;
    std::unique_ptr<TransferSink> sink;
    std::size_t maxBytes = 0;
    std::size_t received = 0;
    bool tooLarge = false;
    bool sinkRefused = false;
    char errorText[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
    }
};

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::size_t bytes = size * count;
    if (bytes > t->maxBytes - t->received) {
        t->tooLarge = true;
        return 0;  // anything but `bytes` aborts the transfer
    }
    if (!t->sink->write(data, bytes)) {
        t->sinkRefused = true;
        return 0;
    }
    t->received += bytes;
    curl_off_t announced = -1;
    curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    t->sink->progress(static_cast<std::int64_t>(t->received), announced >= 0 ? announced : -1);
    return bytes;
}

// The host's own certificate authorities, when it named them (TlsTrust.hpp); libcurl copies the blob.
bool trustConfigured(Transfer& t) {
    std::string pem = trustedCertificates();
    if (pem.empty()) return true;
    curl_blob blob{pem.data(), pem.size(), CURL_BLOB_COPY};
    return curl_easy_setopt(t.easy, CURLOPT_CAINFO_BLOB, &blob) == CURLE_OK;
}

// Every option that makes a transfer safe; false if one of them is refused.
bool configure(Transfer& t, const TransferSpec& job) {
    CURL* e = t.easy;
    bool ok = true;
    ok &= curl_easy_setopt(e, CURLOPT_URL, job.url.c_str()) == CURLE_OK;
    ok &= curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
    // A request that starts secure stays secure: no redirect may downgrade it to plain http.
    bool secure = job.url.rfind("https://", 0) == 0;
    ok &= curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https") == CURLE_OK;
    ok &= curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK;
    ok &= curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects) == CURLE_OK;
    ok &= curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    ok &= curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, static_cast<long>(std::max(0, job.connectTimeoutSeconds))) ==
          CURLE_OK;
    ok &= curl_easy_setopt(e, CURLOPT_TIMEOUT, static_cast<long>(std::max(0, job.timeoutSeconds))) == CURLE_OK;
    ok &= curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &onBody) == CURLE_OK;
    ok &= curl_easy_setopt(e, CURLOPT_WRITEDATA, &t) == CURLE_OK;
    ok &= curl_easy_setopt(e, CURLOPT_PRIVATE, &t) == CURLE_OK;
    ok &= curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorText) == CURLE_OK;
    if (job.maxBodyBytes > 0) {
        // Refuses an answer whose Content-Length is already over the limit, before any byte of it.
        auto limit = static_cast<curl_off_t>(job.maxBodyBytes);
        ok &= curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, limit) == CURLE_OK;
    }
    curl_easy_setopt(e, CURLOPT_USERAGENT, "Tessaly");
    ok &= trustConfigured(t);
#if LIBCURL_VERSION_NUM >= 0x075700
    // Cleaning up a handle in the middle of a name lookup must not wait for the lookup.
    curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
#endif
    return ok;
}

// curl writes the time a transfer took into its messages ("... port 9 after 6 ms: Connection
// refused", "timed out after 10001 milliseconds"). Those texts reach the log and the trace, which
// must read the same on every run, so the elapsed time is left out.
std::string withoutElapsedTime(const char* text) {
    static const std::regex elapsed(" after [0-9]+ (ms|milliseconds)");
    return std::regex_replace(text, elapsed, "");
}

TransferOutcome outcomeOf(const Transfer& t, CURLcode result) {
    TransferOutcome outcome;
    if (result == CURLE_OK) {
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &outcome.status);
        return outcome;
    }
    if (t.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
        outcome.error = kBodyTooLarge;
    } else if (t.sinkRefused) {
        outcome.error = "the body could not be stored";
    } else {
        outcome.error = withoutElapsedTime(t.errorText[0] ? t.errorText : curl_easy_strerror(result));
    }
    return outcome;
}

}  // namespace

struct TransferWorker::Impl {
    struct Queued {
        TransferSpec job;
        std::unique_ptr<TransferSink> sink;
    };

    CURLM* multi = nullptr;
    std::mutex mutex;
    std::vector<Queued> queued;                                    // guarded by mutex
    bool stopping = false;                                         // guarded by mutex
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> running;  // worker thread only
    std::thread thread;

    void run();
    void begin(Queued q);
    void collectFinished();
    void abandonAll();
};

void TransferWorker::Impl::run() {
    for (;;) {
        std::vector<Queued> incoming;
        {
            std::lock_guard lock(mutex);
            if (stopping) break;
            incoming.swap(queued);
        }
        for (Queued& q : incoming) begin(std::move(q));
        int stillRunning = 0;
        curl_multi_perform(multi, &stillRunning);
        collectFinished();
        curl_multi_poll(multi, nullptr, 0, kIdlePollMs, nullptr);
    }
    abandonAll();
}

void TransferWorker::Impl::begin(Queued q) {
    auto t = std::make_unique<Transfer>();
    t->easy = curl_easy_init();
    t->sink = std::move(q.sink);
    t->maxBytes = q.job.maxBodyBytes;
    if (!t->easy || !configure(*t, q.job)) {
        logf("net: cannot set up a transfer of %s", q.job.url.c_str());
        t->sink->finish({0, "the transfer could not be set up"});
        return;
    }
    if (curl_multi_add_handle(multi, t->easy) != CURLM_OK) {
        t->sink->finish({0, "the transfer could not be started"});
        return;
    }
    CURL* key = t->easy;
    running.emplace(key, std::move(t));
}

void TransferWorker::Impl::collectFinished() {
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        auto it = running.find(msg->easy_handle);
        assert(it != running.end() && "curl reported a transfer we did not start");
        if (it == running.end()) continue;
        std::unique_ptr<Transfer> t = std::move(it->second);
        running.erase(it);
        TransferOutcome outcome = outcomeOf(*t, msg->data.result);
        curl_multi_remove_handle(multi, t->easy);
        t->sink->finish(std::move(outcome));
    }
}

void TransferWorker::Impl::abandonAll() {
    for (auto& [easy, t] : running) curl_multi_remove_handle(multi, easy);
    running.clear();
}

TransferWorker::TransferWorker() : impl_(std::make_unique<Impl>()) {
    initCurlOnce();
    impl_->multi = curl_multi_init();
    assert(impl_->multi && "curl_multi_init failed");
    impl_->thread = std::thread([impl = impl_.get()] { impl->run(); });
}

TransferWorker::~TransferWorker() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    curl_multi_wakeup(impl_->multi);
    impl_->thread.join();
    curl_multi_cleanup(impl_->multi);
}

void TransferWorker::start(TransferSpec job, std::unique_ptr<TransferSink> sink) {
    assert(sink && "a transfer needs a sink");
    {
        std::lock_guard lock(impl_->mutex);
        impl_->queued.push_back({std::move(job), std::move(sink)});
    }
    curl_multi_wakeup(impl_->multi);
}

}  // namespace engine
