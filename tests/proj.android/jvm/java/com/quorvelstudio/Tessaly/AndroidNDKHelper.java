// The test's stand-in for the host activity's bridge class: same package, class and method names
// as the app's, so the native library binds to it exactly as it does on a device. It records every
// message the native side sends.
package com.quorvelstudio.Tessaly;

import java.util.ArrayList;
import java.util.List;

public class AndroidNDKHelper {
    private static final List<String> received = new ArrayList<>();
    // When set, the next message makes RecieveCppMessage throw, as a faulty host might.
    public static boolean throwOnNextMessage = false;

    // Native → host (the name is the host's, spelling included).
    public static synchronized void RecieveCppMessage(String json) {
        received.add(json);
        if (throwOnNextMessage) {
            throwOnNextMessage = false;
            throw new IllegalStateException("host failure while handling " + json);
        }
    }

    // Host → native.
    public native void CPPNativeCallHandler(String json);

    public static synchronized List<String> takeReceived() {
        List<String> out = new ArrayList<>(received);
        received.clear();
        return out;
    }
}
