// Test-only natives (proj.android/jni/TestHooks.cpp): probe nodes that send back whatever reaches
// them, a look into the settings store and the library's exports, the stand-in accelerometer, and
// the engine's sound and link calls as the game makes them.
package com.quorvelstudio.Tessaly;

public final class BridgeProbe {
    private BridgeProbe() {}

    // A node registered under that group and name; its selector sends "probeEcho" with its data.
    public static native void nativeRegisterProbe(String group, String name);
    // A node whose touch, keyboard and acceleration listeners send "probeTouch", "probeKey" and
    // "probeAcceleration".
    public static native void nativeListenForInput();
    // Every probe leaves the scene and dies; the registrations stay.
    public static native void nativeRemoveProbes();
    public static native int nativeSettingInt(String key, int fallback);
    public static native boolean nativeSettingBool(String key);

    // Whether the library exports that symbol.
    public static native boolean nativeExports(String symbol);
    // Every Java method the library calls: "class/Path name signature".
    public static native String[] nativeJavaCallees();
    // No promotion server (the launch fetches nothing), an empty stage and no registrations.
    public static native void nativePrepareLaunch();
    // The dispatcher's accelerometer switch, as a scene sets it.
    public static native void nativeSwitchAccelerometer(boolean on);
    // A reading of the stand-in accelerometer in m/s²; lost while it is off.
    public static native void nativeAccelerometerReading(float x, float y, float z);
    public static native boolean nativeAccelerometerOn();
    // The centre of the running scene's node of that name in view pixels; null when there is none.
    public static native float[] nativeNodeCentre(String name);
    // The engine's audio facade and URL opener (see TestHooks.cpp for the operations).
    public static native int nativeEngineCall(String what, String arg, float number);
}
