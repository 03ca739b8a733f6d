// Switching the accelerometer with the dispatcher's flag and handing its readings to the listeners.
#include "proj.android/jni/AccelerometerFeed.hpp"

#include "engine/input/EventDispatcher.hpp"
#include "engine/scene/Director.hpp"

namespace android_host {
namespace {

constexpr double kStandardGravity = 9.80665;
constexpr int kMaxReadingsPerFrame = 8;

// What the port was last told; the port itself is the platform's (one per process).
bool portOn = false;
bool portMissing = false;

}  // namespace

void feedAccelerometer(AccelerometerPort& port, bool foreground) {
    engine::EventDispatcher& events = engine::EventDispatcher::instance();
    bool wanted = foreground && events.accelerometerEnabled() && !portMissing;
    if (wanted && !portOn) {
        portOn = port.enable(kAccelerometerIntervalMicros);
        portMissing = !portOn;  // asked once: a device without one is not asked every frame
    } else if (!wanted && portOn) {
        port.disable();
        portOn = false;
    }
    if (!portOn) return;
    SensorReading readings[kMaxReadingsPerFrame];
    int count = port.drain(readings, kMaxReadingsPerFrame);
    for (int i = 0; i < count; ++i)
        events.acceleration(
            {readings[i].x / kStandardGravity, readings[i].y / kStandardGravity, readings[i].z / kStandardGravity});
}

}  // namespace android_host
