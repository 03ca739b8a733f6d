// The native library's entry points (libtessaly.so, proj.android/jni). Every method is static and
// uses no Android type, so the JVM test (tests/proj.android/jvm) compiles this very file and checks each method
// against the library's exports. Threads: see proj.android/README.md.
package com.quorvelstudio.Tessaly;

public final class TessalyNative {
    private TessalyNative() {}

    // Before the first surface. An empty asset root is the top of the package's assets/ when an
    // asset manager was handed over; the writable folder is absolute (Context.getFilesDir()).
    public static native void nativeSetPaths(String assetRoot, String writablePath);
    // The package's android.content.res.AssetManager (Object here so this file needs no Android).
    public static native void nativeSetAssetManager(Object assetManager);

    public static native void nativeSurfaceCreated(int width, int height);
    public static native void nativeSurfaceChanged(int width, int height);
    // One frame of 1/30 s; false once the game asked to end.
    public static native boolean nativeRender();
    public static native void nativeOnPause();
    public static native void nativeOnResume();

    // View pixels, origin top-left. Any thread: the library queues them for the next frame.
    public static native void nativeTouchDown(int id, float x, float y);
    public static native void nativeTouchMove(int id, float x, float y);
    public static native void nativeTouchUp(int id, float x, float y);
    public static native void nativeTouchCancel(int id, float x, float y);
    // True when the game takes the key (Back, and Escape and Delete of a keyboard, as Back).
    public static native boolean nativeKeyDown(int keyCode);
    public static native boolean nativeKeyUp(int keyCode);
}
