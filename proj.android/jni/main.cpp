// The native entry of the Android library.
//
// The host activity loads the library (System.loadLibrary("tessaly")); JNI_OnLoad caches the Java
// VM, routes the log to the system log, finds the Java glue's classes, and wires the host message
// bridge and the URL opener. From then on the host
// drives the engine through the static native methods of com.quorvelstudio.Tessaly.TessalyNative,
// all called on its GL thread (the GLSurfaceView renderer, and queueEvent for the activity's
// pause and resume):
//   nativeSetPaths(String assetRoot, String writablePath)   before the first surface
//   nativeSetAssetManager(Object assetManager)              before the first surface: the
//                                                           package's android.content.res.AssetManager
//   nativeSurfaceCreated(int width, int height)             starts the engine and the game once
//   nativeSurfaceChanged(int width, int height)             the view size in pixels
//   boolean nativeRender()                                  one frame (1/30 s of virtual time); false
//                                                           once the game has asked to end (the exit
//                                                           popup's "yes"): the activity finishes
//   nativeOnPause() / nativeOnResume()                      the frame loop stops / starts
// Touches and keys are in InputJni.cpp, the bridge's entry in HostBridgeJni.cpp.
#include <jni.h>

#include <optional>
#include <string>

#include "engine/scene/Director.hpp"
#include "proj.android/jni/AndroidEngine.hpp"
#include "proj.android/jni/AndroidLog.hpp"
#include "proj.android/jni/HostBridgeJni.hpp"
#include "proj.android/jni/JavaGlue.hpp"
#include "proj.android/jni/JavaLinks.hpp"
#include "proj.android/jni/JniHelper.hpp"

using namespace android_host;

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    JniHelper::setJavaVM(vm);
    installLogForwarding();
    if (JNIEnv* env = JniHelper::env())
        JniHelper::preloadClasses(env, {std::begin(glue::kAllClasses), std::end(glue::kAllClasses)});
    installHostBridge();
    installUrlOpener();
    androidLog(LogLevel::Info, "engine: library loaded");
    return JNI_VERSION_1_6;
}

extern "C" JNIEXPORT void JNICALL Java_com_quorvelstudio_Tessaly_TessalyNative_nativeSetPaths(JNIEnv* env, jclass,
                                                                                              jstring assetRoot,
                                                                                              jstring writablePath) {
    setEnginePaths(JniHelper::toUtf8(env, assetRoot).value_or(""), JniHelper::toUtf8(env, writablePath).value_or(""));
}

extern "C" JNIEXPORT void JNICALL
Java_com_quorvelstudio_Tessaly_TessalyNative_nativeSetAssetManager(JNIEnv* env, jclass, jobject assetManager) {
    setPackageAssets(env, assetManager);
}

extern "C" JNIEXPORT void JNICALL Java_com_quorvelstudio_Tessaly_TessalyNative_nativeSurfaceCreated(JNIEnv*, jclass,
                                                                                                    jint width,
                                                                                                    jint height) {
    surfaceCreated(width, height);
}

extern "C" JNIEXPORT void JNICALL Java_com_quorvelstudio_Tessaly_TessalyNative_nativeSurfaceChanged(JNIEnv*, jclass,
                                                                                                    jint width,
                                                                                                    jint height) {
    surfaceChanged(width, height);
}

extern "C" JNIEXPORT jboolean JNICALL Java_com_quorvelstudio_Tessaly_TessalyNative_nativeRender(JNIEnv*, jclass) {
    drawFrame();
    return engine::Director::instance().exitRequested() ? JNI_FALSE : JNI_TRUE;
}

extern "C" JNIEXPORT void JNICALL Java_com_quorvelstudio_Tessaly_TessalyNative_nativeOnPause(JNIEnv*, jclass) {
    enterBackground();
}

extern "C" JNIEXPORT void JNICALL Java_com_quorvelstudio_Tessaly_TessalyNative_nativeOnResume(JNIEnv*, jclass) {
    enterForeground();
}
