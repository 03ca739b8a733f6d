// The main-thread task queue.
#include "engine/base/MainQueue.hpp"

namespace engine {

// Tasks gather under the lock in one vector; runPending swaps them into a second and runs them
// with the lock released, so a task may itself call post.
MainQueue& MainQueue::instance() {
    static MainQueue queue;
    return queue;
}

void MainQueue::post(Task task) {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
}

void MainQueue::runPending() {
    {
        std::lock_guard lock(mutex_);
        if (tasks_.empty()) return;
        running_.swap(tasks_);
    }
    for (Task& task : running_) task();
    running_.clear();
}

bool MainQueue::empty() {
    std::lock_guard lock(mutex_);
    return tasks_.empty();
}

}  // namespace engine
