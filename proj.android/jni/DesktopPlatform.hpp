// The desktop build's stand-ins for the platform pieces (Platform.hpp), for the JVM test's library:
// there is no asset manager (assets stay on disk), and the accelerometer is a queue the test fills
// through its own natives (TestHooks.cpp). The NDK build leaves this and DesktopPlatform.cpp out.
#pragma once

#include <deque>

#include "proj.android/jni/Platform.hpp"

namespace android_host {

class TestAccelerometer : public AccelerometerPort {
public:
    bool enable(int intervalMicros) override;
    void disable() override;
    int drain(SensorReading* out, int capacity) override;

    // A reading of the device; lost while the sensor is off, as on a device.
    void push(SensorReading reading) {
        if (on_) pending_.push_back(reading);
    }
    bool on() const { return on_; }
    int enableCalls() const { return enableCalls_; }
    int intervalMicros() const { return intervalMicros_; }

private:
    std::deque<SensorReading> pending_;
    bool on_ = false;
    int enableCalls_ = 0;
    int intervalMicros_ = 0;
};

TestAccelerometer& testAccelerometer();

}  // namespace android_host
