// The accelerometer through the platform's sensor API (ASensorManager), as the port the feed
// drives. Built for Android; the desktop build compiles it against Debian's copy of the platform
// headers but cannot link it (there is no libandroid).
//
// The event queue lives on the GL thread's looper (prepared here when the thread has none); the
// feed drains it once a frame with ASensorEventQueue_getEvents, which reads the queue directly, so
// nothing waits on the looper.
#include <android/looper.h>
#include <android/sensor.h>

#include "proj.android/jni/AndroidLog.hpp"
#include "proj.android/jni/Platform.hpp"

namespace android_host {
namespace {

constexpr int kLooperIdent = 3;  // any positive id: the queue has no call-back

ASensorManager* sensorManager() {
#if __ANDROID_API__ >= 26
    return ASensorManager_getInstanceForPackage("com.quorvelstudio.Tessaly");
#else
    return ASensorManager_getInstance();
#endif
}

class SensorAccelerometer : public AccelerometerPort {
public:
    bool enable(int intervalMicros) override {
        if (!open()) return false;
        if (ASensorEventQueue_enableSensor(queue_, sensor_) < 0) {
            androidLog(LogLevel::Warn, "sensors: the accelerometer cannot be switched on");
            return false;
        }
        ASensorEventQueue_setEventRate(queue_, sensor_, intervalMicros);
        return true;
    }

    void disable() override {
        if (queue_ && sensor_) ASensorEventQueue_disableSensor(queue_, sensor_);
    }

    int drain(SensorReading* out, int capacity) override {
        if (!queue_) return 0;
        int count = 0;
        ASensorEvent event;
        while (ASensorEventQueue_getEvents(queue_, &event, 1) > 0) {
            if (event.type != ASENSOR_TYPE_ACCELEROMETER) continue;
            if (count == capacity) {  // keep the newest: shift the oldest out
                for (int i = 1; i < capacity; ++i) out[i - 1] = out[i];
                --count;
            }
            out[count++] = {event.acceleration.x, event.acceleration.y, event.acceleration.z};
        }
        return count;
    }

private:
    // The manager, the sensor and the queue, once; false when the device has no accelerometer.
    bool open() {
        if (queue_) return true;
        if (triedAndFailed_) return false;
        ASensorManager* manager = sensorManager();
        sensor_ = manager ? ASensorManager_getDefaultSensor(manager, ASENSOR_TYPE_ACCELEROMETER) : nullptr;
        ALooper* looper = ALooper_forThread();
        if (!looper) looper = ALooper_prepare(ALOOPER_PREPARE_ALLOW_NON_CALLBACKS);
        if (sensor_ && looper)
            queue_ = ASensorManager_createEventQueue(manager, looper, kLooperIdent, nullptr, nullptr);
        if (!queue_) {
            triedAndFailed_ = true;
            androidLog(LogLevel::Warn, "sensors: no accelerometer on this device");
        }
        return queue_ != nullptr;
    }

    const ASensor* sensor_ = nullptr;
    ASensorEventQueue* queue_ = nullptr;
    bool triedAndFailed_ = false;
};

}  // namespace

AccelerometerPort& accelerometerPort() {
    static SensorAccelerometer port;
    return port;
}

}  // namespace android_host
