// The pieces of the glue that need the Android platform library (libandroid): the package's
// assets through the asset manager and the accelerometer through the sensor API. On a device they
// are platform/*.cpp; the desktop build of the glue (the JVM test's library) has no libandroid and
// links DesktopPlatform.cpp instead, which keeps the assets on disk and reads a test sensor.
// GL (main) thread only.
#pragma once

#include <jni.h>

#include <memory>

#include "engine/storage/AssetSource.hpp"

namespace android_host {

// The application package's assets, read through the Java AssetManager object the activity hands
// over (a global reference keeps it alive for the process). Null when it cannot be used: the asset
// root then stays on disk.
std::unique_ptr<engine::AssetSource> packageAssets(JNIEnv* env, jobject assetManager);

// One raw accelerometer reading in the device's natural axes, m/s².
struct SensorReading {
    float x = 0, y = 0, z = 0;
};

// The accelerometer as the feed (AccelerometerFeed.hpp) drives it.
class AccelerometerPort {
public:
    virtual ~AccelerometerPort() = default;
    // False when the device has no accelerometer or it cannot be switched on.
    virtual bool enable(int intervalMicros) = 0;
    virtual void disable() = 0;
    // Readings since the last call, oldest first, into `out` (at most `capacity`); their number.
    virtual int drain(SensorReading* out, int capacity) = 0;
};

// The platform's accelerometer; never null (a port that cannot enable when there is none).
AccelerometerPort& accelerometerPort();

}  // namespace android_host
