// The host message bridge's Java end (JSON text both ways). The ad host plugs itself in with
// setHost and answers through CPPNativeCallHandler on the GL thread (GLSurfaceView.queueEvent);
// without one, the library's messages are only logged. The method names are the library's
// contract, spelling included.
package com.quorvelstudio.Tessaly;

import android.util.Log;

public class AndroidNDKHelper {
    public interface Host {
        // On the GL thread; hand long work to another thread.
        void onMessage(String json);
    }

    private static volatile Host host;

    public static void setHost(Host messageHost) {
        host = messageHost;
    }

    // Native → host.
    public static void RecieveCppMessage(String json) {
        Host current = host;
        if (current != null)
            current.onMessage(json);
        else
            Log.d("Tessaly", "bridge: no host for " + json);
    }

    // Host → native.
    public native void CPPNativeCallHandler(String json);
}
