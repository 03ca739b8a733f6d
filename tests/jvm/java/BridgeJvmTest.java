// The native library in a real JVM: the host message bridge both ways through JNI, the frame,
// life-cycle and input natives of the engine glue, and hostile host input.
//
// Usage: java BridgeJvmTest <path to the native library>. Exits 0 when every check holds.
// Every message the native side sends arrives in AndroidNDKHelper.RecieveCppMessage; the probe
// nodes of BridgeProbe send back whatever reaches them. Frames are stepped through the glue's own
// frame entry, as the host's GL thread does.
import com.quorvelstudio.Tessaly.AndroidNDKHelper;
import com.quorvelstudio.Tessaly.BridgeProbe;
import com.quorvelstudio.Tessaly.TessalyNative;

import java.util.List;

public final class BridgeJvmTest {
    private static final AndroidNDKHelper host = new AndroidNDKHelper();
    private static int failures = 0;
    private static int checks = 0;

    private static final String PROBE = "probeMessage";

    private BridgeJvmTest() {}

    public static void main(String[] args) {
        if (args.length != 1) {
            System.err.println("usage: BridgeJvmTest <native library>");
            System.exit(2);
        }
        System.load(args[0]);
        TessalyNative.nativeSurfaceChanged(1920, 1280);
        BridgeProbe.nativeRegisterProbe("bannerSel", "returnFromBanner");
        BridgeProbe.nativeRegisterProbe("probe", PROBE);
        frames(1);
        AndroidNDKHelper.takeReceived();

        bannerSizeReportIsStoredAndHidesTheBanner();
        parametersReachTheSelectorConvertedOnTheNextFrame();
        nonAsciiTextSurvivesBothWays();
        malformedMessagesAreIgnoredAndTheLibraryKeepsWorking();
        pauseFreezesTheSelectorUntilResume();
        touchesAndTheBackKeyReachListenersInDesignSpace();
        aThrowingHostDoesNotBreakTheLibrary();
        aDestroyedTargetIsNeverCalled();

        System.out.println("jvm bridge: " + checks + " checks, " + failures + " failed");
        System.exit(failures == 0 ? 0 : 1);
    }

    // --- the checks ---------------------------------------------------------------------------

    static void bannerSizeReportIsStoredAndHidesTheBanner() {
        send("{\"calling_method_name\":\"returnFromBanner\",\"calling_method_params\":{\"bundleid\":\"100\"}}");
        expect("banner report: nothing is sent inside the JNI call", List.of(), AndroidNDKHelper.takeReceived());
        frames(3);
        expect("banner report: the native side hides the banner", List.of("{\"calling_method_name\":\"hideAd\"}"),
                AndroidNDKHelper.takeReceived());
        expect("banner report: adData", 100, BridgeProbe.nativeSettingInt("adData", -1));
        expect("banner report: scaleY", true, BridgeProbe.nativeSettingBool("scaleY"));
    }

    static void parametersReachTheSelectorConvertedOnTheNextFrame() {
        sendProbe("{\"n\":7}");
        frames(1);
        expect("the selector runs on the frame after the one that handled the message", List.of(),
                AndroidNDKHelper.takeReceived());
        frames(1);
        expect("an integer parameter arrives as its digits", List.of(echo("{\"n\":\"7\"}")),
                AndroidNDKHelper.takeReceived());

        String[][] cases = {{"7", "\"7\""}, {"true", "\"1\""}, {"false", "\"0\""}, {"2.5", "\"2.5\""},
                {"[1,\"a\"]", "[\"1\",\"a\"]"}};
        for (String[] c : cases) {
            sendProbe(c[0]);
            frames(2);
            expect("parameter " + c[0], List.of(echo(c[1])), AndroidNDKHelper.takeReceived());
        }
        send("{\"calling_method_name\":\"" + PROBE + "\"}");
        frames(2);
        expect("no parameters: the selector gets none and the echo has only the name",
                List.of("{\"calling_method_name\":\"probeEcho\"}"), AndroidNDKHelper.takeReceived());
    }

    static void nonAsciiTextSurvivesBothWays() {
        // U+00E9 and U+1F600: the JVM hands native code the second as a surrogate pair.
        sendProbe("{\"text\":\"caf\u00e9 \ud83d\ude00\"}");
        frames(2);
        expect("non-ASCII text comes back escaped", List.of(echo("{\"text\":\"caf\\u00E9 \\uD83D\\uDE00\"}")),
                AndroidNDKHelper.takeReceived());
    }

    static void malformedMessagesAreIgnoredAndTheLibraryKeepsWorking() {
        StringBuilder big = new StringBuilder("{\"calling_method_name\":\"" + PROBE + "\",\"calling_method_params\":\"");
        while (big.length() < (2 << 20)) big.append("xxxxxxxxxxxxxxxx");
        big.append("\"}");
        String deep = "{\"calling_method_name\":\"" + PROBE + "\",\"calling_method_params\":" + "[".repeat(5000);
        String[] bad = {"{not json", "", "[1,2]", "\"" + PROBE + "\"", "{\"calling_method_name\":42}",
                "{\"calling_method_name\":\"" + PROBE + "\"", deep, big.toString(), null};
        for (String text : bad) {
            send(text);
            frames(3);
            String shown = text == null ? "null" : text.substring(0, Math.min(40, text.length()));
            expect("malformed message ignored: " + shown, List.of(), AndroidNDKHelper.takeReceived());
        }
        sendProbe("{\"n\":1}");
        frames(2);
        expect("a good message after the bad ones", List.of(echo("{\"n\":\"1\"}")), AndroidNDKHelper.takeReceived());
    }

    static void pauseFreezesTheSelectorUntilResume() {
        TessalyNative.nativeOnPause();
        sendProbe("{\"n\":2}");
        frames(3);
        expect("while paused the call-back action waits", List.of(), AndroidNDKHelper.takeReceived());
        TessalyNative.nativeOnResume();
        frames(1);
        expect("after resume it runs on the next frame", List.of(echo("{\"n\":\"2\"}")),
                AndroidNDKHelper.takeReceived());
    }

    static void touchesAndTheBackKeyReachListenersInDesignSpace() {
        BridgeProbe.nativeListenForInput();
        frames(1);
        // The view is 1920 × 1280 pixels, y down; design space is 960 × 640, y up.
        TessalyNative.nativeTouchDown(0, 960f, 640f);
        TessalyNative.nativeTouchMove(0, 0f, 0f);
        TessalyNative.nativeTouchUp(0, 1920f, 1280f);
        TessalyNative.nativeTouchDown(0, 480f, 320f);
        TessalyNative.nativeTouchCancel(0, 480f, 320f);
        expect("touches are queued, not delivered inside the call", List.of(), AndroidNDKHelper.takeReceived());
        frames(1);
        expect("touches in design space", List.of(
                touch("down", 480, 320), touch("move", 0, 640), touch("up", 960, 0),
                touch("down", 240, 480), touch("cancel", 240, 480)), AndroidNDKHelper.takeReceived());

        expect("Back down is taken", true, TessalyNative.nativeKeyDown(4));
        expect("Back up is taken", true, TessalyNative.nativeKeyUp(4));
        expect("volume up is left to Android", false, TessalyNative.nativeKeyDown(24));
        frames(1);
        expect("the Back key reaches the keyboard listener", List.of(
                "{\"calling_method_name\":\"probeKey\",\"calling_method_params\":{\"back\":\"1\",\"phase\":\"pressed\"}}",
                "{\"calling_method_name\":\"probeKey\",\"calling_method_params\":{\"back\":\"1\",\"phase\":\"released\"}}"),
                AndroidNDKHelper.takeReceived());
    }

    static void aThrowingHostDoesNotBreakTheLibrary() {
        AndroidNDKHelper.throwOnNextMessage = true;
        sendProbe("{\"n\":3}");
        frames(2);
        expect("the message reached the host before it threw", List.of(echo("{\"n\":\"3\"}")),
                AndroidNDKHelper.takeReceived());
        sendProbe("{\"n\":4}");
        frames(2);
        expect("the next message after a host exception", List.of(echo("{\"n\":\"4\"}")),
                AndroidNDKHelper.takeReceived());
    }

    static void aDestroyedTargetIsNeverCalled() {
        BridgeProbe.nativeRemoveProbes();
        frames(1);
        sendProbe("{\"n\":5}");
        frames(3);
        expect("a message for a destroyed probe is dropped", List.of(), AndroidNDKHelper.takeReceived());
        // The banner height is kept even when the node that asked for the banner has gone.
        send("{\"calling_method_name\":\"returnFromBanner\",\"calling_method_params\":{\"bundleid\":\"50\"}}");
        frames(2);
        expect("banner report with its node gone", List.of("{\"calling_method_name\":\"hideAd\"}"),
                AndroidNDKHelper.takeReceived());
        expect("banner report with its node gone: adData", 50, BridgeProbe.nativeSettingInt("adData", -1));
    }

    // --- helpers ------------------------------------------------------------------------------

    static void send(String json) {
        host.CPPNativeCallHandler(json);
    }

    static void sendProbe(String params) {
        send("{\"calling_method_name\":\"" + PROBE + "\",\"calling_method_params\":" + params + "}");
    }

    static String echo(String params) {
        return "{\"calling_method_name\":\"probeEcho\",\"calling_method_params\":" + params + "}";
    }

    static String touch(String phase, int x, int y) {
        return "{\"calling_method_name\":\"probeTouch\",\"calling_method_params\":{\"phase\":\"" + phase
                + "\",\"x\":\"" + x + "\",\"y\":\"" + y + "\"}}";
    }

    // Frames through the glue's frame entry; a Java exception left pending by native code would
    // surface here.
    static void frames(int n) {
        for (int i = 0; i < n; ++i) {
            try {
                TessalyNative.nativeRender();
            } catch (Throwable t) {
                fail("a frame threw " + t);
            }
        }
    }

    static void expect(String what, Object expected, Object got) {
        ++checks;
        if (!expected.equals(got)) fail(what + ": expected " + expected + ", got " + got);
    }

    static void fail(String message) {
        ++failures;
        System.out.println("FAIL " + message);
    }
}
