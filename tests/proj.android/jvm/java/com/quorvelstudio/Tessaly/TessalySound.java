// The test's stand-in for the glue's sound class (proj.android/app/src/main/java/…/TessalySound):
// the same static methods, each recorded as one line ("playEffect 3 /…/x.mp3 loop=false …"), so the
// test sees every sound call the library makes. isMusicPlaying answers what the test sets.
package com.quorvelstudio.Tessaly;

import java.util.ArrayList;
import java.util.List;

public final class TessalySound {
    private static final List<String> calls = new ArrayList<>();
    public static boolean musicPlaying = false;

    private TessalySound() {}

    private static synchronized void record(String call) {
        calls.add(call);
    }

    public static synchronized List<String> takeCalls() {
        List<String> out = new ArrayList<>(calls);
        calls.clear();
        return out;
    }

    public static void playMusic(String path, boolean loop) {
        record("playMusic " + path + " loop=" + loop);
    }

    public static void stopMusic() {
        record("stopMusic");
    }

    public static void pauseMusic() {
        record("pauseMusic");
    }

    public static void resumeMusic() {
        record("resumeMusic");
    }

    public static void setMusicVolume(float volume) {
        record("setMusicVolume " + volume);
    }

    public static boolean isMusicPlaying() {
        record("isMusicPlaying");
        return musicPlaying;
    }

    public static void playEffect(int id, String path, boolean loop, float pitch, float pan, float gain) {
        record("playEffect " + id + " " + path + " loop=" + loop + " pitch=" + pitch + " pan=" + pan + " gain=" + gain);
    }

    public static void pauseEffect(int id) {
        record("pauseEffect " + id);
    }

    public static void resumeEffect(int id) {
        record("resumeEffect " + id);
    }

    public static void stopEffect(int id) {
        record("stopEffect " + id);
    }

    public static void stopAllEffects() {
        record("stopAllEffects");
    }

    public static void pauseAllEffects() {
        record("pauseAllEffects");
    }

    public static void resumeAllEffects() {
        record("resumeAllEffects");
    }

    public static void setEffectsVolume(float volume) {
        record("setEffectsVolume " + volume);
    }
}
