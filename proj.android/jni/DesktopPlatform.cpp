// The desktop stand-ins for the asset manager and the accelerometer (see DesktopPlatform.hpp).
#include "proj.android/jni/DesktopPlatform.hpp"

#include "proj.android/jni/AndroidLog.hpp"

namespace android_host {

// Readings pushed while the sensor is on wait in a queue until drain hands them out, oldest first.
// Both accessors return the same static instance, so a test fills the very port the frame loop
// empties.
std::unique_ptr<engine::AssetSource> packageAssets(JNIEnv*, jobject assetManager) {
    if (assetManager)
        androidLog(LogLevel::Info, "assets: this build has no Android asset manager; assets stay on disk");
    return nullptr;
}

bool TestAccelerometer::enable(int intervalMicros) {
    ++enableCalls_;
    intervalMicros_ = intervalMicros;
    on_ = true;
    return true;
}

void TestAccelerometer::disable() {
    on_ = false;
    // Undrained readings are dropped, so the next enable starts with an empty queue.
    pending_.clear();
}

int TestAccelerometer::drain(SensorReading* out, int capacity) {
    int count = 0;
    // With ten readings queued and a capacity of eight, eight are copied and two stay for the next
    // call.
    for (; !pending_.empty() && count < capacity; ++count) {
        out[count] = pending_.front();
        pending_.pop_front();
    }
    return count;
}

TestAccelerometer& testAccelerometer() {
    static TestAccelerometer port;
    return port;
}

AccelerometerPort& accelerometerPort() { return testAccelerometer(); }

}  // namespace android_host
