// The engine's start-up on Android, driven by the GL surface's life cycle.
//
// The first surface starts everything: files (the asset folder and the writable folder the host
// passed in), the settings store (flushed at every frame end), name resolution for pictures and
// sounds, audio, the frame rate, the view size and a renderer in the host's GL context; then the
// application object launches the game. A later surface means the GL context was lost and made
// again (the app came back from the background): the renderer is rebuilt in the new context, whose
// pictures and programs upload again on first use. With no GL context current (a JVM test) the
// engine runs without a renderer. Main (GL) thread only.
#pragma once

#include <jni.h>

#include <string>

namespace android_host {

// Before the first surface; empty strings keep the defaults.
void setEnginePaths(const std::string& assetRoot, const std::string& writablePath);

// The application package's assets, through the Java AssetManager object; assets stay on disk
// when it cannot be used. Before the first surface.
void setPackageAssets(JNIEnv* env, jobject assetManager);

void surfaceCreated(int width, int height);
void surfaceChanged(int width, int height);
// One frame: the accelerometer's readings (when a scene switched it on), then the display driver's step.
void drawFrame();
// The app goes to the background / comes back: the frame loop stops and starts, and the
// application object hears of it.
void enterBackground();
void enterForeground();

bool engineStarted();

}  // namespace android_host
