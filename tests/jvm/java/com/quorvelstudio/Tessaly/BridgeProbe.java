// Test-only natives (proj.android/jni/TestHooks.cpp): probe nodes that send back whatever reaches
// them, and a look into the settings store.
package com.quorvelstudio.Tessaly;

public final class BridgeProbe {
    private BridgeProbe() {}

    // A node registered under that group and name; its selector sends "probeEcho" with its data.
    public static native void nativeRegisterProbe(String group, String name);
    // A node whose touch and keyboard listeners send "probeTouch" and "probeKey".
    public static native void nativeListenForInput();
    // Every probe leaves the scene and dies; the registrations stay.
    public static native void nativeRemoveProbes();
    public static native int nativeSettingInt(String key, int fallback);
    public static native boolean nativeSettingBool(String key);
}
