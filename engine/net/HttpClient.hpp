// The HTTP GET client. Requests run off the main thread, all at once, on the client's transfer
// worker; each completion comes back on the main thread through the MainQueue, is traced as `http`
// (url, status, tag) and then handed to the request's onComplete.
//
// Threads: every call here, and every callback, is on the main thread. The callbacks never leave it,
// so they may hold engine objects (nodes, RefPtrs) that are not thread-safe.
//
// Lifetime: destroyShared() (or destroying a client) abandons every request still in flight. Their
// completions are never delivered, not even those already waiting in the MainQueue, and no `http`
// event is traced for them. It returns at once even when a server hangs. The host calls
// destroyShared() on shut-down, before the MainQueue and the Trace go away.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine {

class TransferWorker;
struct HttpDeliveries;  // the main-thread side: callbacks waiting for their completion

struct HttpResponse {
    std::string tag;         // as given in the request
    std::string url;         // as requested (before redirects)
    long status = 0;         // final HTTP status; 0 when no complete answer arrived
    bool succeeded = false;  // a complete answer with a 2xx status
    std::string body;        // the answer's body, whatever its status; empty when error is set
    // Why no complete answer arrived (time-out, refused, dropped connection, "body too large",
    // redirect loop, protocol not allowed); empty when one did.
    std::string error;
};

struct HttpRequest {
    std::string url;  // http:// or https:// only, also for every redirect (at most 5)
    std::string tag;  // returned in the response, for the caller to tell requests apart
    int connectTimeoutSeconds = 10;
    int timeoutSeconds = 30;  // the whole exchange, redirects included
    std::size_t maxBodyBytes = 4 * 1024 * 1024;
    std::function<void(const HttpResponse&)> onComplete;  // may be empty
};

class HttpClient {
public:
    // The client of the game, created on first use.
    static HttpClient* shared();
    static void destroyShared();

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    void send(HttpRequest request);
    // Requests sent whose completion has not been delivered yet.
    std::size_t pendingCount() const;

private:
    std::shared_ptr<HttpDeliveries> deliveries_;
    std::unique_ptr<TransferWorker> worker_;
};

}  // namespace engine
