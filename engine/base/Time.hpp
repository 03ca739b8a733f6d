// Virtual time. The engine counts time in whole microseconds, so that ten waits of 0.1 s end on the
// same frame as one wait of 1.0 s; seconds appear only at the edges (actions' durations, the trace).
#pragma once

#include <cmath>
#include <cstdint>

namespace engine {

using Micros = std::int64_t;

constexpr Micros kMicrosPerSecond = 1'000'000;

inline Micros secondsToMicros(double seconds) { return static_cast<Micros>(std::llround(seconds * 1e6)); }
inline double microsToSeconds(Micros us) { return static_cast<double>(us) / 1e6; }

}  // namespace engine
