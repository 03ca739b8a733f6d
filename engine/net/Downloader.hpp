// The batch file downloader. Each download streams into a temporary file beside its destination
// ("<name>.part-XXXXXX") and is renamed onto the destination only once the whole body has arrived
// with a 2xx status, so the destination holds either its old content or the complete new file,
// never a piece. A failed download removes its temporary file and leaves the old file untouched.
// Downloads run at once, off the main thread, on the downloader's own transfer worker (started on
// the first download). Progress and completions come back on the main thread through the
// MainQueue; each completion is traced as `download` (url, path, ok) just before its callback.
//
// Threads: every call here, and every callback, is on the main thread.
// Lifetime: destroying a Downloader abandons its pending downloads: their temporary files are
// removed and none of its callbacks runs afterwards, not even for completions already posted.
// A callback may destroy the Downloader that calls it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine {

class TransferWorker;

struct DownloadTask {
    std::string identifier;
    std::string url;
    std::string storagePath;
};

// The errorCode handed to onError.
enum class DownloadError : int {
    Network = 1,     // no complete answer: refused, time-out, dropped, redirect loop, bad URL
    HttpStatus = 2,  // a complete answer, but not 2xx (the message names the status)
    TooLarge = 3,    // the body went over maxBytes
    Storage = 4,     // the file could not be written or put in place
};

struct DownloaderAnchor;  // what posted progress and completions find when the Downloader lives

class Downloader {
public:
    Downloader();
    ~Downloader();
    Downloader(const Downloader&) = delete;
    Downloader& operator=(const Downloader&) = delete;

    std::function<void(const DownloadTask&)> onSuccess;
    std::function<void(const DownloadTask&, int errorCode, const std::string& message)> onError;
    // received counts body bytes; total is -1 while the server has not announced the size.
    std::function<void(const DownloadTask&, std::int64_t received, std::int64_t total)> onProgress;

    // Read when a download starts.
    std::size_t maxBytes = 8 * 1024 * 1024;
    int connectTimeoutSeconds = 10;
    int timeoutSeconds = 120;

    // Missing folders of storagePath are created.
    void download(const std::string& url, const std::string& storagePath, const std::string& identifier);
    // Downloads started whose completion has not been delivered yet.
    std::size_t pendingCount() const;

private:
    std::shared_ptr<DownloaderAnchor> anchor_;
    std::unique_ptr<TransferWorker> worker_;
};

}  // namespace engine
