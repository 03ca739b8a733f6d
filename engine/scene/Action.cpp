// The time base every interval action shares: progress over its duration, and the leftover of the
// frame that finishes it.
#include "engine/scene/Action.hpp"

namespace engine {

Micros IntervalAction::advance(Micros dt) {
    if (done_) return dt;
    elapsed_ += dt;
    if (duration_ == 0 || elapsed_ >= duration_) {
        Micros leftover = duration_ == 0 ? dt : elapsed_ - duration_;
        elapsed_ = duration_;
        update(1.0f);
        done_ = true;
        return leftover;
    }
    update(static_cast<float>(static_cast<double>(elapsed_) / static_cast<double>(duration_)));
    return 0;
}

}  // namespace engine
