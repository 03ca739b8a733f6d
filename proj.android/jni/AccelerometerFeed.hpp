// The accelerometer follows the switch a scene sets on the event dispatcher: on while a scene
// wants it and the app is in the foreground, off otherwise (it costs battery). Once a frame,
// before the frame steps, the readings since the last frame reach the acceleration listeners, in
// units of g (9.80665 m/s²) along the device's natural axes. GL (main) thread only.
#pragma once

#include "proj.android/jni/Platform.hpp"

namespace android_host {

// 60 readings a second at most: two a frame.
inline constexpr int kAccelerometerIntervalMicros = 1000000 / 60;

void feedAccelerometer(AccelerometerPort& port, bool foreground);

}  // namespace android_host
