// The decoding jobs and the worker pool.
#include "engine/render/PictureDecoder.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <span>

#include "engine/base/MainQueue.hpp"

namespace engine {
namespace {
constexpr int kWorkerNiceness = 10;
}  // namespace

bool DecodeJob::claim() {
    std::lock_guard lock(mutex_);
    if (state_ != State::Queued) return false;
    state_ = State::Running;
    return true;
}

void DecodeJob::run() {
    DecodedPicture out;
    std::optional<Image> image =
        decodePng({reinterpret_cast<const std::uint8_t*>(bytes_.data()), bytes_.size()}, &out.error);
    if (image) {
        if (premultiply_) out.premultiplied = premultiplied(*image);
        out.straight = std::move(*image);
        out.error.clear();
    } else if (out.error.empty()) {
        out.error = "not a picture";
    }
    std::lock_guard lock(mutex_);
    result_ = std::move(out);
    bytes_.clear();
    bytes_.shrink_to_fit();
    state_ = State::Done;
    finished_.notify_all();
}

DecodedPicture& DecodeJob::wait() {
    if (claim()) {
        run();
        return result_;
    }
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [this] { return state_ == State::Done; });
    return result_;
}

bool DecodeJob::done() {
    std::lock_guard lock(mutex_);
    return state_ == State::Done;
}

PictureDecoder& PictureDecoder::instance() {
    static PictureDecoder decoder;
    return decoder;
}

PictureDecoder::PictureDecoder() {
    // The queue the workers post to must outlive them: made first, it is destroyed after.
    MainQueue::instance();
    setWorkerCount(defaultWorkerCount());
}

PictureDecoder::~PictureDecoder() { stopWorkers(); }

int PictureDecoder::defaultWorkerCount() {
    // TESSALY_PICTURE_WORKERS=N overrides, for comparisons (0: decode on the main thread).
    if (const char* forced = std::getenv("TESSALY_PICTURE_WORKERS"); forced && *forced) {
        char* end = nullptr;
        long n = std::strtol(forced, &end, 10);
        if (*end == '\0' && n >= 0 && n <= 64) return static_cast<int>(n);
    }
    unsigned cores = std::thread::hardware_concurrency();
    return std::clamp(static_cast<int>(cores / 2), 2, 4);
}

void PictureDecoder::stopWorkers() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
    workers_.clear();
    std::lock_guard lock(mutex_);
    stopping_ = false;
}

void PictureDecoder::setWorkerCount(int count) {
    stopWorkers();
    if (count <= 0) {
        std::lock_guard lock(mutex_);
        queue_.clear();  // whoever holds one of these jobs decodes it when it waits for it
    }
    for (int i = 0; i < count; ++i) workers_.emplace_back([this] { work(); });
}

std::shared_ptr<DecodeJob> PictureDecoder::submit(std::string name, std::string bytes, bool premultiply,
                                                  std::function<void()> completion) {
    auto job = std::make_shared<DecodeJob>(std::move(name), std::move(bytes), premultiply);
    if (workers_.empty()) {
        job->wait();
        return job;
    }
    {
        std::lock_guard lock(mutex_);
        queue_.push_back({job, std::move(completion)});
    }
    wake_.notify_one();
    return job;
}

void PictureDecoder::work() {
    // Below the frame's own threads (the main thread, the rasteriser's): a decode that is late
    // only delays a picture not shown yet, a late frame is seen. Linux niceness is per thread.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kWorkerNiceness);
    for (;;) {
        Queued next;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            next = std::move(queue_.front());
            queue_.pop_front();
            ++running_;
        }
        // A job the main thread took while it waited in the queue is already done.
        if (next.job->claim()) {
            next.job->run();
            if (next.completion) MainQueue::instance().post(std::move(next.completion));
        }
        next = {};
        std::lock_guard lock(mutex_);
        --running_;
        if (running_ == 0 && queue_.empty()) idle_.notify_all();
    }
}

void PictureDecoder::waitIdle() {
    std::unique_lock lock(mutex_);
    if (workers_.empty()) return;
    idle_.wait(lock, [this] { return running_ == 0 && queue_.empty(); });
}

}  // namespace engine
