// The transfer loop the net module is built on: one worker thread that runs every HTTP GET of its
// owner at once on a libcurl multi handle. HttpClient and Downloader each own one and plug in a sink
// that decides where the bytes go (a string, a temporary file) and what reaches the main thread.
// The rules every transfer follows live here, once: http/https only (also after a redirect), at
// most 5 redirects, time-outs, a body limit enforced while receiving, no signals.
//
// Threads: start() may be called from any thread. Sinks are called on the worker thread only.
// Destroying the worker abandons every transfer still running: their sinks are destroyed without
// finish(). It never waits on the network: the loop is woken and stops at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

struct TransferSpec {
    std::string url;
    int connectTimeoutSeconds = 10;              // 0: no limit of our own
    int timeoutSeconds = 30;                     // whole transfer, redirects included; 0: no limit
    std::size_t maxBodyBytes = 4 * 1024 * 1024;  // 0 allows only an empty body
};

struct TransferOutcome {
    long status = 0;    // the final HTTP status; 0 when no complete answer arrived
    std::string error;  // empty exactly when a complete answer arrived
};

// The error text of an answer whose body went over the limit.
inline constexpr const char* kBodyTooLarge = "body too large";

class TransferSink {
public:
    virtual ~TransferSink() = default;
    // A piece of the final answer's body. Returning false aborts the transfer.
    virtual bool write(const char* data, std::size_t size) = 0;
    // Bytes of body received so far; total is -1 when the server did not announce it.
    virtual void progress(std::int64_t received, std::int64_t total) {
        (void)received;
        (void)total;
    }
    // Called once, when the transfer has ended one way or the other (unless abandoned).
    virtual void finish(TransferOutcome outcome) = 0;
};

class TransferWorker {
public:
    TransferWorker();
    ~TransferWorker();
    TransferWorker(const TransferWorker&) = delete;
    TransferWorker& operator=(const TransferWorker&) = delete;

    void start(TransferSpec job, std::unique_ptr<TransferSink> sink);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
