// The main-thread queue. Worker threads (HTTP, downloads, captures) and the host (touches, keys,
// host messages) post tasks here; the display driver runs them at the start of the next frame, in
// the order posted. post() may be called from any thread; runPending() only from the main thread.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainQueue {
public:
    using Task = std::function<void()>;

    static MainQueue& instance();

    void post(Task task);
    // Runs the tasks posted before this call; tasks they post wait for the next frame.
    void runPending();
    bool empty();

private:
    std::mutex mutex_;
    std::vector<Task> tasks_;
    std::vector<Task> running_;
};

}  // namespace engine
