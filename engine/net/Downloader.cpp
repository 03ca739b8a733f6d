// The downloader: a temporary-file sink on the transfer worker, and the main-thread delivery of
// progress and completions. Files are written, synced and renamed on the worker thread, so the
// main thread never waits on the disk. Posted tasks hold only a weak reference to the anchor the
// Downloader owns; once it is gone they deliver nothing.
#include "engine/net/Downloader.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "engine/base/MainQueue.hpp"
#include "engine/base/Trace.hpp"
#include "engine/net/TransferWorker.hpp"

namespace engine {

struct DownloaderAnchor {
    Downloader* owner = nullptr;
    std::size_t pending = 0;
};

namespace {

// One download as both threads see it. The worker writes the progress counters; at most one
// progress task per download waits in the queue, so a fast stream costs one report a frame.
struct DownloadState {
    std::weak_ptr<DownloaderAnchor> anchor;  // never locked off the main thread
    DownloadTask task;
    std::atomic<std::int64_t> received{0};
    std::atomic<std::int64_t> total{-1};
    std::atomic<bool> progressQueued{false};
    std::int64_t lastReported = -1;  // main thread only
    bool completed = false;          // main thread only
};

using StatePtr = std::shared_ptr<DownloadState>;

struct Result {
    int code = 0;  // 0 for success, else a DownloadError
    std::string message;
};

Result failure(DownloadError error, std::string message) { return {static_cast<int>(error), std::move(message)}; }

std::string errnoText(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// Main thread.
void reportProgress(const StatePtr& state) {
    state->progressQueued.store(false);
    std::shared_ptr<DownloaderAnchor> anchor = state->anchor.lock();
    if (!anchor || state->completed) return;
    std::int64_t received = state->received.load();
    if (received == state->lastReported) return;
    state->lastReported = received;
    // A copy: the callback may destroy the Downloader and with it the original.
    auto callback = anchor->owner->onProgress;
    if (callback) callback(state->task, received, state->total.load());
}

// Main thread.
void complete(const StatePtr& state, const Result& result) {
    std::shared_ptr<DownloaderAnchor> anchor = state->anchor.lock();
    if (!anchor) return;  // the Downloader was destroyed: the download is abandoned
    state->completed = true;
    --anchor->pending;
    const DownloadTask& task = state->task;
    if (result.code != 0) {
        logf("download: %s to %s failed: %s", task.url.c_str(), task.storagePath.c_str(), result.message.c_str());
    }
    Trace::instance().emit("download", {{"url", task.url}, {"path", task.storagePath}, {"ok", result.code == 0}});
    if (result.code == 0) {
        auto callback = anchor->owner->onSuccess;
        if (callback) callback(task);
    } else {
        auto callback = anchor->owner->onError;
        if (callback) callback(task, result.code, result.message);
    }
}

// Worker thread: streams the body into a temporary file beside the destination.
class FileSink final : public TransferSink {
public:
    explicit FileSink(StatePtr state) : state_(std::move(state)) {}
    ~FileSink() override { discard(); }  // also when abandoned mid-transfer

    bool write(const char* data, std::size_t size) override {
        if (!file_ && !open()) return false;
        if (std::fwrite(data, 1, size, file_) != size) {
            storageError_ = errnoText("cannot write", temp_);
            return false;
        }
        return true;
    }

    void progress(std::int64_t received, std::int64_t total) override {
        state_->received.store(received);
        state_->total.store(total);
        if (state_->progressQueued.exchange(true)) return;
        MainQueue::instance().post([state = state_] { reportProgress(state); });
    }

    void finish(TransferOutcome outcome) override {
        Result result = settle(outcome);
        if (result.code != 0) discard();
        MainQueue::instance().post([state = state_, result = std::move(result)] { complete(state, result); });
    }

private:
    Result settle(const TransferOutcome& outcome) {
        if (!storageError_.empty()) return failure(DownloadError::Storage, storageError_);
        if (outcome.error == kBodyTooLarge) return failure(DownloadError::TooLarge, outcome.error);
        if (!outcome.error.empty()) return failure(DownloadError::Network, outcome.error);
        if (outcome.status < 200 || outcome.status >= 300) {
            return failure(DownloadError::HttpStatus, "HTTP status " + std::to_string(outcome.status));
        }
        if (!file_ && !open()) return failure(DownloadError::Storage, storageError_);
        return commit();
    }

    bool open() {
        const std::string& path = state_->task.storagePath;
        std::filesystem::path parent = std::filesystem::path(path).parent_path();
        std::error_code ec;
        if (!parent.empty()) std::filesystem::create_directories(parent, ec);
        std::vector<char> name(path.begin(), path.end());
        const char suffix[] = ".part-XXXXXX";
        name.insert(name.end(), suffix, suffix + sizeof suffix);  // with the terminating zero
        int fd = ::mkstemp(name.data());
        if (fd < 0) {
            storageError_ = errnoText("cannot create a temporary file for", path);
            return false;
        }
        temp_ = name.data();
        ::fchmod(fd, 0644);  // mkstemp's 0600 would make the final file private to us
        file_ = ::fdopen(fd, "wb");
        if (!file_) {
            storageError_ = errnoText("cannot open", temp_);
            ::close(fd);
            return false;
        }
        return true;
    }

    // The file is synced before the rename, so after a crash the destination is old or whole.
    Result commit() {
        bool written = std::fflush(file_) == 0 && ::fsync(::fileno(file_)) == 0;
        written = (std::fclose(file_) == 0) && written;
        file_ = nullptr;
        if (!written) return failure(DownloadError::Storage, errnoText("cannot write", temp_));
        if (std::rename(temp_.c_str(), state_->task.storagePath.c_str()) != 0) {
            return failure(DownloadError::Storage, errnoText("cannot rename onto", state_->task.storagePath));
        }
        temp_.clear();
        return {};
    }

    void discard() {
        if (file_) std::fclose(file_);
        file_ = nullptr;
        if (!temp_.empty()) std::remove(temp_.c_str());
        temp_.clear();
    }

    StatePtr state_;
    std::FILE* file_ = nullptr;
    std::string temp_;
    std::string storageError_;
};

}  // namespace

Downloader::Downloader() : anchor_(std::make_shared<DownloaderAnchor>()) { anchor_->owner = this; }

Downloader::~Downloader() {
    // The anchor goes first, so nothing the worker still posts can reach this object.
    anchor_.reset();
    worker_.reset();
}

void Downloader::download(const std::string& url, const std::string& storagePath, const std::string& identifier) {
    auto state = std::make_shared<DownloadState>();
    state->anchor = anchor_;
    state->task = {identifier, url, storagePath};
    ++anchor_->pending;
    if (url.empty() || storagePath.empty()) {
        // Still answered through the queue, like every other outcome.
        Result result = url.empty() ? failure(DownloadError::Network, "no URL given")
                                    : failure(DownloadError::Storage, "no storage path given");
        MainQueue::instance().post([state, result] { complete(state, result); });
        return;
    }
    if (!worker_) worker_ = std::make_unique<TransferWorker>();
    worker_->start({url, connectTimeoutSeconds, timeoutSeconds, maxBytes}, std::make_unique<FileSink>(state));
}

std::size_t Downloader::pendingCount() const { return anchor_->pending; }

}  // namespace engine
