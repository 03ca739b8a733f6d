// Picture decoding off the main thread. The main thread reads a PNG file and hands its bytes over;
// a worker thread inflates them into RGBA and premultiplies a copy, the form most pictures are
// uploaded in. When a job is done the worker posts the submitter's completion to the main-thread
// queue. Whoever needs the pixels sooner waits for them: wait() takes a job no worker has started
// and decodes it on the calling thread, so a scene never waits behind the queue of another.
//
// The pixels are the same whichever thread decodes them and whenever; only when the work is done
// varies from run to run, and nothing the game sees may depend on that (see TextureCache).
//
// With no workers (setWorkerCount(0)) submit() decodes at once on the calling thread and posts no
// completion: the synchronous path, for comparisons and for machines with one core.
// submit(), wait() and setWorkerCount(): main thread. The workers touch only the jobs.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/Image.hpp"

namespace engine {

// What a job gives: the picture, straight and premultiplied, or why it could not be decoded.
struct DecodedPicture {
    Image straight;
    Image premultiplied;
    std::string error;  // empty when the picture decoded
};

class DecodeJob {
public:
    DecodeJob(std::string name, std::string bytes, bool premultiply)
        : name_(std::move(name)), bytes_(std::move(bytes)), premultiply_(premultiply) {}
    const std::string& name() const { return name_; }
    // The result, once there: waits for a worker that has started it, or decodes it here.
    DecodedPicture& wait();
    bool done();

private:
    friend class PictureDecoder;
    enum class State { Queued, Running, Done };
    // Takes the job if nobody has: true when the caller must run it.
    bool claim();
    void run();

    std::string name_;
    std::string bytes_;
    bool premultiply_;
    DecodedPicture result_;
    std::mutex mutex_;
    std::condition_variable finished_;
    State state_ = State::Queued;
};

class PictureDecoder {
public:
    static PictureDecoder& instance();
    ~PictureDecoder();
    PictureDecoder(const PictureDecoder&) = delete;
    PictureDecoder& operator=(const PictureDecoder&) = delete;

    // The worker threads: 0 decodes on the caller at submit(). Jobs already queued are kept and run
    // by the new workers (or by whoever waits for them).
    void setWorkerCount(int count);
    int workerCount() const { return static_cast<int>(workers_.size()); }
    // Two to four workers (the renderer's own threads need the other cores), or what
    // TESSALY_PICTURE_WORKERS says (0 to 64), for comparisons.
    static int defaultWorkerCount();

    // Queues the decoding of a PNG (and of its premultiplied copy when asked); `completion` is
    // posted to the main-thread queue when a worker has done it (not when the caller's own wait()
    // did it, nor on the synchronous path).
    std::shared_ptr<DecodeJob> submit(std::string name, std::string bytes, bool premultiply,
                                      std::function<void()> completion);

    // Blocks until no job is queued or running and every completion is posted (tests, benchmarks).
    void waitIdle();

private:
    PictureDecoder();
    struct Queued {
        std::shared_ptr<DecodeJob> job;
        std::function<void()> completion;
    };
    void work();
    void stopWorkers();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    int running_ = 0;
    std::deque<Queued> queue_;
    std::vector<std::thread> workers_;
    bool stopping_ = false;
};

}  // namespace engine
