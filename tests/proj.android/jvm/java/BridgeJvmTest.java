// The native library in a real JVM: the host message bridge both ways through JNI, the frame,
// life-cycle and input natives of the engine glue, hostile host input, the accelerometer, every
// native method of the Java glue against the library's exports and every Java method the library
// calls against the glue's sources, and the game's launch with its sounds and links reaching Java.
//
// Usage: java BridgeJvmTest <native library> <glue's Java source folder> <assets folder> <data folder>.
// Exits 0 when every check holds.
// Every message the native side sends arrives in AndroidNDKHelper.RecieveCppMessage; the probe
// nodes of BridgeProbe send back whatever reaches them. Frames are stepped through the glue's own
// frame entry, as the host's GL thread does.
import com.quorvelstudio.Tessaly.AndroidNDKHelper;
import com.quorvelstudio.Tessaly.BridgeProbe;
import com.quorvelstudio.Tessaly.GlueSources;
import com.quorvelstudio.Tessaly.TessalyLinks;
import com.quorvelstudio.Tessaly.TessalyNative;
import com.quorvelstudio.Tessaly.TessalySound;

import java.io.IOException;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.nio.file.Path;
import java.util.List;
import java.util.Map;

public final class BridgeJvmTest {
    private static final AndroidNDKHelper host = new AndroidNDKHelper();
    private static int failures = 0;
    private static int checks = 0;

    private static final String PROBE = "probeMessage";

    private BridgeJvmTest() {}

    public static void main(String[] args) throws IOException {
        if (args.length != 4) {
            System.err.println("usage: BridgeJvmTest <native library> <glue sources> <assets> <data folder>");
            System.exit(2);
        }
        System.load(args[0]);
        List<GlueSources.Method> glue = GlueSources.read(Path.of(args[1]));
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
        theAccelerometerFollowsTheScenesSwitchAndThePause();
        everyNativeMethodOfTheGlueResolvesInTheLibrary(glue);
        everyJavaMethodTheLibraryCallsIsInTheGlueAndItsStandIn(glue);
        theGameLaunchesAndItsSoundsAndLinksReachJava(args[2], args[3]);
        theAudioFacadeReachesTheGluesSound();
        onlyWebAndStoreLinksReachJava();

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

    static void theAccelerometerFollowsTheScenesSwitchAndThePause() {
        BridgeProbe.nativeListenForInput();
        frames(1);
        AndroidNDKHelper.takeReceived();
        BridgeProbe.nativeAccelerometerReading(1f, 2f, 3f);
        frames(1);
        expect("switched off: the sensor stays off", false, BridgeProbe.nativeAccelerometerOn());
        expect("switched off: no reading", List.of(), AndroidNDKHelper.takeReceived());

        BridgeProbe.nativeSwitchAccelerometer(true);
        frames(1);
        expect("switched on: the sensor is on from the next frame", true, BridgeProbe.nativeAccelerometerOn());
        BridgeProbe.nativeAccelerometerReading(9.80665f, -4.903325f, 0f);
        BridgeProbe.nativeAccelerometerReading(0f, 0f, 19.6133f);
        frames(1);
        expect("readings reach the listener in g, oldest first",
                List.of(acceleration("1.000", "-0.500", "0.000"), acceleration("0.000", "0.000", "2.000")),
                AndroidNDKHelper.takeReceived());

        TessalyNative.nativeOnPause();
        expect("in the background the sensor is off", false, BridgeProbe.nativeAccelerometerOn());
        BridgeProbe.nativeAccelerometerReading(1f, 1f, 1f);
        TessalyNative.nativeOnResume();
        frames(1);
        expect("back in the foreground it is on again", true, BridgeProbe.nativeAccelerometerOn());
        expect("a reading while in the background is lost", List.of(), AndroidNDKHelper.takeReceived());

        BridgeProbe.nativeSwitchAccelerometer(false);
        frames(1);
        expect("switched off again: the sensor is off", false, BridgeProbe.nativeAccelerometerOn());
        BridgeProbe.nativeRemoveProbes();
        frames(1);
    }

    static void everyNativeMethodOfTheGlueResolvesInTheLibrary(List<GlueSources.Method> glue) {
        List<GlueSources.Method> natives = glue.stream().filter(GlueSources.Method::isNative).toList();
        expect("the glue declares the engine's and the bridge's natives", true, natives.size() >= 14);
        for (GlueSources.Method m : natives) {
            String what = "native " + m.classPath() + "." + m.name() + m.signature();
            expect(what + " takes only plain types", false, m.signature().contains("?"));
            expect(what + " resolves as " + m.jniSymbol(), true, BridgeProbe.nativeExports(m.jniSymbol()));
            expect(what + " is declared alike by the class the test loads", true, loadedClassHas(m, true));
        }
        expect("a symbol the library lacks is reported missing", false,
                BridgeProbe.nativeExports("Java_com_quorvelstudio_Tessaly_TessalyNative_nativeNoSuchThing"));
    }

    static void everyJavaMethodTheLibraryCallsIsInTheGlueAndItsStandIn(List<GlueSources.Method> glue) {
        Map<String, GlueSources.Method> defined = GlueSources.byKey(glue);
        String[] callees = BridgeProbe.nativeJavaCallees();
        expect("the library lists the sound and link methods it calls", true, callees.length >= 15);
        for (String callee : callees) {
            GlueSources.Method m = defined.get(callee);
            expect("the glue defines " + callee + " as a public static method", true,
                    m != null && m.isStatic() && !m.isNative());
            if (m != null) expect("the test's stand-in defines " + callee, true, loadedClassHas(m, false));
        }
    }

    static void theGameLaunchesAndItsSoundsAndLinksReachJava(String assets, String data) {
        BridgeProbe.nativePrepareLaunch();
        TessalyNative.nativeSetAssetManager(new Object());  // this build has none: assets stay on disk
        TessalyNative.nativeSetPaths(assets, data);
        TessalyNative.nativeSurfaceCreated(1920, 1280);
        TessalyNative.nativeSurfaceChanged(1920, 1280);
        frames(330);  // the splash with its jingle, the title with its music and its buttons in
        List<String> sounds = TessalySound.takeCalls();
        expect("the title's music plays from the assets folder", true,
                sounds.contains("playMusic " + assets + "/sounds/bg.mp3 loop=true"));
        expect("the splash's jingle reaches the glue as an effect", true,
                sounds.stream().anyMatch(c -> c.startsWith("playEffect ") && c.contains(assets + "/")));
        float[] moreFun = BridgeProbe.nativeNodeCentre("moreFun");
        expect("the title shows its more-fun button", true, moreFun != null);
        if (moreFun == null) return;
        TessalyNative.nativeTouchDown(0, moreFun[0], moreFun[1]);
        TessalyNative.nativeTouchUp(0, moreFun[0], moreFun[1]);
        frames(2);
        expect("more fun opens the maker's store page through the glue",
                List.of("market://search?q=pub:Quorvel+Studio"), TessalyLinks.takeOpened());
        expect("more fun plays its selection sound", true,
                TessalySound.takeCalls().stream().anyMatch(c -> c.contains("/sounds/selection.mp3")));
    }

    static void theAudioFacadeReachesTheGluesSound() {
        String file = "sounds/selection.mp3";
        int id = BridgeProbe.nativeEngineCall("effect", file, 1f);
        TessalySound.takeCalls();
        String[][] cases = {
                {"music_volume", "", "0.25", "setMusicVolume 0.25"},
                {"music_pause", "", "0", "pauseMusic"},
                {"music_resume", "", "0", "resumeMusic"},
                {"music_stop", "", "0", "stopMusic"},
                {"effect_pause", "", String.valueOf(id), "pauseEffect " + id},
                {"effect_resume", "", String.valueOf(id), "resumeEffect " + id},
                {"effect_stop", "", String.valueOf(id), "stopEffect " + id},
                {"effects_pause", "", "0", "pauseAllEffects"},
                {"effects_resume", "", "0", "resumeAllEffects"},
                {"effects_stop", "", "0", "stopAllEffects"},
                {"effects_volume", "", "2", "setEffectsVolume 1.0"},  // clamped by the facade
        };
        for (String[] c : cases) {
            BridgeProbe.nativeEngineCall(c[0], c[1], Float.parseFloat(c[2]));
            expect("sound: " + c[0], List.of(c[3]), TessalySound.takeCalls());
        }
        int next = BridgeProbe.nativeEngineCall("effect", file, 0f);
        List<String> played = TessalySound.takeCalls();
        expect("an effect goes to Java with its id, resolved path, loop, pitch, pan and gain", 1, played.size());
        expect("the effect's call", true, played.size() == 1 && played.get(0).startsWith("playEffect " + next + " /")
                && played.get(0).endsWith("/" + file + " loop=false pitch=1.0 pan=0.0 gain=0.5"));
        TessalySound.musicPlaying = true;
        expect("whether the music plays is asked of Java", 1, BridgeProbe.nativeEngineCall("music_playing", "", 0f));
        TessalySound.musicPlaying = false;
        expect("and its answer taken", 0, BridgeProbe.nativeEngineCall("music_playing", "", 0f));
        TessalySound.takeCalls();
    }

    static void onlyWebAndStoreLinksReachJava() {
        String[] opened = {"https://quorvelstudio.com/privacy-policy", "http://example.org/a?b=c",
                "market://details?id=com.quorvelstudio.x", "HTTPS://EXAMPLE.ORG/caf\u00e9"};
        String[] refused = {"intent://scan/#Intent;scheme=zxing;end", "javascript:alert(1)", "file:///data/x",
                "content://contacts/people", "market:", "https:", "no scheme at all", "", "https://a\nb"};
        for (String url : opened) BridgeProbe.nativeEngineCall("url", url, 0f);
        for (String url : refused) BridgeProbe.nativeEngineCall("url", url, 0f);
        expect("http, https and market addresses reach the view intent, and only they", List.of(opened),
                TessalyLinks.takeOpened());
    }

    // --- helpers ------------------------------------------------------------------------------

    // The class loaded in this JVM (the glue's own TessalyNative, or a stand-in) declares the method
    // with the same name, signature and kind.
    static boolean loadedClassHas(GlueSources.Method m, boolean isNative) {
        try {
            Class<?> cls = Class.forName(m.classPath().replace('/', '.'));
            for (Method candidate : cls.getDeclaredMethods()) {
                if (candidate.getName().equals(m.name()) && descriptor(candidate).equals(m.signature())
                        && Modifier.isNative(candidate.getModifiers()) == isNative
                        && Modifier.isStatic(candidate.getModifiers()) == m.isStatic())
                    return true;
            }
        } catch (ClassNotFoundException e) {
            fail("no class " + m.classPath() + " in the test");
        }
        return false;
    }

    static String descriptor(Method method) {
        StringBuilder out = new StringBuilder("(");
        for (Class<?> p : method.getParameterTypes()) out.append(descriptor(p));
        return out.append(')').append(descriptor(method.getReturnType())).toString();
    }

    static String descriptor(Class<?> type) {
        if (type == void.class) return "V";
        if (type == boolean.class) return "Z";
        if (type == int.class) return "I";
        if (type == float.class) return "F";
        if (type == long.class) return "J";
        if (type == double.class) return "D";
        return "L" + type.getName().replace('.', '/') + ";";
    }

    static String acceleration(String x, String y, String z) {
        return "{\"calling_method_name\":\"probeAcceleration\",\"calling_method_params\":{\"x\":\"" + x
                + "\",\"y\":\"" + y + "\",\"z\":\"" + z + "\"}}";
    }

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
