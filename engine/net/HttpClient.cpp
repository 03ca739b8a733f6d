// The HTTP client: a body-in-memory sink on the transfer worker, and the main-thread table of
// callbacks. Posted completions hold only a weak reference to that table, so once the client is
// gone they find nothing and deliver nothing.
#include "engine/net/HttpClient.hpp"

#include <cassert>
#include <unordered_map>
#include <utility>

#include "engine/base/MainQueue.hpp"
#include "engine/base/Trace.hpp"
#include "engine/net/TransferWorker.hpp"

namespace engine {

struct HttpDeliveries {
    std::uint64_t nextId = 1;
    std::unordered_map<std::uint64_t, std::function<void(const HttpResponse&)>> callbacks;
};

namespace {

HttpClient* sharedClient = nullptr;

// Main thread: the last step of a request.
void deliver(const std::weak_ptr<HttpDeliveries>& weak, std::uint64_t id, const HttpResponse& response) {
    std::shared_ptr<HttpDeliveries> deliveries = weak.lock();
    if (!deliveries) return;  // the client was destroyed: the request is abandoned
    auto it = deliveries->callbacks.find(id);
    assert(it != deliveries->callbacks.end() && "a request completed twice");
    if (it == deliveries->callbacks.end()) return;
    // Moved out first: the callback may send again or even destroy the client.
    std::function<void(const HttpResponse&)> callback = std::move(it->second);
    deliveries->callbacks.erase(it);
    if (!response.error.empty()) {
        logf("http: %s failed: %s", response.url.c_str(), response.error.c_str());
    }
    Trace::instance().emit(
        "http", {{"url", response.url}, {"status", static_cast<std::int64_t>(response.status)}, {"tag", response.tag}});
    if (callback) callback(response);
}

class MemorySink final : public TransferSink {
public:
    MemorySink(std::weak_ptr<HttpDeliveries> deliveries, std::uint64_t id, HttpResponse response)
        : deliveries_(std::move(deliveries)), id_(id), response_(std::move(response)) {}

    bool write(const char* data, std::size_t size) override {
        response_.body.append(data, size);
        return true;
    }

    void finish(TransferOutcome outcome) override {
        response_.status = outcome.status;
        response_.error = std::move(outcome.error);
        response_.succeeded = response_.error.empty() && response_.status >= 200 && response_.status < 300;
        if (!response_.error.empty()) response_.body.clear();
        MainQueue::instance().post(
            [weak = std::move(deliveries_), id = id_, r = std::move(response_)] { deliver(weak, id, r); });
    }

private:
    std::weak_ptr<HttpDeliveries> deliveries_;  // never locked off the main thread
    std::uint64_t id_;
    HttpResponse response_;
};

}  // namespace

HttpClient* HttpClient::shared() {
    if (!sharedClient) sharedClient = new HttpClient();
    return sharedClient;
}

void HttpClient::destroyShared() {
    HttpClient* client = sharedClient;
    sharedClient = nullptr;  // a callback run later may already ask for a fresh one
    delete client;
}

HttpClient::HttpClient()
    : deliveries_(std::make_shared<HttpDeliveries>()), worker_(std::make_unique<TransferWorker>()) {}

HttpClient::~HttpClient() {
    // Dropping the table first: whatever the worker still posts finds it gone.
    deliveries_.reset();
    worker_.reset();
}

void HttpClient::send(HttpRequest request) {
    std::uint64_t id = deliveries_->nextId++;
    deliveries_->callbacks.emplace(id, std::move(request.onComplete));
    HttpResponse response;
    response.tag = request.tag;
    response.url = request.url;
    TransferSpec job{std::move(request.url), request.connectTimeoutSeconds, request.timeoutSeconds,
                     request.maxBodyBytes};
    worker_->start(std::move(job), std::make_unique<MemorySink>(deliveries_, id, std::move(response)));
}

std::size_t HttpClient::pendingCount() const { return deliveries_->callbacks.size(); }

}  // namespace engine
