// The test's stand-in for the host's engine glue class: the natives the GL surface, the activity
// life cycle and the input handlers call.
package com.quorvelstudio.Tessaly;

public final class TessalyNative {
    private TessalyNative() {}

    public static native void nativeSetPaths(String assetRoot, String writablePath);
    public static native void nativeSurfaceCreated(int width, int height);
    public static native void nativeSurfaceChanged(int width, int height);
    public static native boolean nativeRender();
    public static native void nativeOnPause();
    public static native void nativeOnResume();
    public static native void nativeTouchDown(int id, float x, float y);
    public static native void nativeTouchMove(int id, float x, float y);
    public static native void nativeTouchUp(int id, float x, float y);
    public static native void nativeTouchCancel(int id, float x, float y);
    public static native boolean nativeKeyDown(int keyCode);
    public static native boolean nativeKeyUp(int keyCode);
}
