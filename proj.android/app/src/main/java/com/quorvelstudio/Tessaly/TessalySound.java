// Sound for the library's audio backend (proj.android/jni/JavaAudioBackend.cpp): the background
// music on a MediaPlayer, the effects on a SoundPool under the library's effect ids. A relative
// path is a file of the package's assets/ (stored uncompressed, so it opens as a file descriptor),
// an absolute one a file on disk. The library calls from the GL thread, the activity from the UI
// thread, hence the locking. A sound that cannot play is logged and skipped, never thrown.
package com.quorvelstudio.Tessaly;

import android.content.Context;
import android.content.res.AssetFileDescriptor;
import android.content.res.AssetManager;
import android.media.AudioAttributes;
import android.media.MediaPlayer;
import android.media.SoundPool;
import android.util.Log;

import java.io.IOException;
import java.util.HashMap;
import java.util.Map;

public final class TessalySound {
    private static final String TAG = "Tessaly";
    private static final int MAX_STREAMS = 8;

    private static AssetManager assets;
    private static SoundPool pool;
    private static final Map<String, Integer> sampleOfPath = new HashMap<>();
    private static final Map<Integer, Integer> streamOfEffect = new HashMap<>();  // library id → stream
    private static final Map<Integer, Runnable> waitingForSample = new HashMap<>();  // sample → its first play
    private static float effectsVolume = 1f;

    private static MediaPlayer music;
    private static float musicVolume = 1f;
    private static boolean musicPlaying = false;
    private static boolean musicPausedByGame = false;
    private static boolean inBackground = false;

    private TessalySound() {}

    static synchronized void init(Context context) {
        assets = context.getAssets();
        AudioAttributes attributes = new AudioAttributes.Builder().setUsage(AudioAttributes.USAGE_GAME)
                .setContentType(AudioAttributes.CONTENT_TYPE_SONIFICATION).build();
        pool = new SoundPool.Builder().setMaxStreams(MAX_STREAMS).setAudioAttributes(attributes).build();
        pool.setOnLoadCompleteListener((p, sample, status) -> {
            Runnable play;
            synchronized (TessalySound.class) {
                play = waitingForSample.remove(sample);
            }
            if (play != null && status == 0) play.run();
        });
    }

    static synchronized void release() {
        stopMusic();
        if (pool != null) pool.release();
        pool = null;
        sampleOfPath.clear();
        streamOfEffect.clear();
        waitingForSample.clear();
    }

    // --- music ---------------------------------------------------------------------------------

    public static synchronized void playMusic(String path, boolean loop) {
        stopMusic();
        MediaPlayer player = new MediaPlayer();
        try {
            if (path.startsWith("/")) {
                player.setDataSource(path);
            } else {
                try (AssetFileDescriptor fd = assets.openFd(path)) {
                    player.setDataSource(fd.getFileDescriptor(), fd.getStartOffset(), fd.getLength());
                }
            }
            player.setLooping(loop);
            player.setVolume(musicVolume, musicVolume);
            player.setOnCompletionListener(p -> {
                synchronized (TessalySound.class) {
                    if (p == music) musicPlaying = false;
                }
            });
            player.prepare();
            if (!inBackground) player.start();
        } catch (IOException | RuntimeException e) {
            Log.w(TAG, "sound: music " + path + " cannot play: " + e);
            player.release();
            return;
        }
        music = player;
        musicPlaying = true;
        musicPausedByGame = false;
    }

    public static synchronized void stopMusic() {
        if (music != null) music.release();
        music = null;
        musicPlaying = false;
        musicPausedByGame = false;
    }

    public static synchronized void pauseMusic() {
        if (music == null || !musicPlaying) return;
        musicPausedByGame = true;
        if (music.isPlaying()) music.pause();
    }

    public static synchronized void resumeMusic() {
        if (music == null || !musicPausedByGame) return;
        musicPausedByGame = false;
        if (!inBackground) music.start();
    }

    public static synchronized void setMusicVolume(float volume) {
        musicVolume = volume;
        if (music != null) music.setVolume(volume, volume);
    }

    // From a play until the track ends or is stopped; false while paused by the game.
    public static synchronized boolean isMusicPlaying() {
        return music != null && musicPlaying && !musicPausedByGame;
    }

    // --- effects -------------------------------------------------------------------------------

    public static synchronized void playEffect(int id, String path, boolean loop, float pitch, float pan, float gain) {
        if (pool == null) return;
        Integer sample = sampleOfPath.get(path);
        if (sample == null) {
            sample = load(path);
            if (sample == null) return;
            sampleOfPath.put(path, sample);
            // The first play of a sample waits for its decoding.
            waitingForSample.put(sample, () -> startEffect(id, path, loop, pitch, pan, gain));
            return;
        }
        startEffect(id, path, loop, pitch, pan, gain);
    }

    private static Integer load(String path) {
        try {
            if (path.startsWith("/")) return pool.load(path, 1);
            try (AssetFileDescriptor fd = assets.openFd(path)) {
                return pool.load(fd, 1);
            }
        } catch (IOException | RuntimeException e) {
            Log.w(TAG, "sound: effect " + path + " cannot be loaded: " + e);
            return null;
        }
    }

    private static synchronized void startEffect(int id, String path, boolean loop, float pitch, float pan,
                                                 float gain) {
        Integer sample = sampleOfPath.get(path);
        if (pool == null || sample == null || inBackground) return;
        float left = gain * effectsVolume * (pan > 0 ? 1 - pan : 1);
        float right = gain * effectsVolume * (pan < 0 ? 1 + pan : 1);
        float rate = Math.max(0.5f, Math.min(2f, pitch));
        int stream = pool.play(sample, left, right, 1, loop ? -1 : 0, rate);
        if (stream != 0) streamOfEffect.put(id, stream);
    }

    public static synchronized void pauseEffect(int id) {
        Integer stream = streamOfEffect.get(id);
        if (pool != null && stream != null) pool.pause(stream);
    }

    public static synchronized void resumeEffect(int id) {
        Integer stream = streamOfEffect.get(id);
        if (pool != null && stream != null) pool.resume(stream);
    }

    public static synchronized void stopEffect(int id) {
        Integer stream = streamOfEffect.remove(id);
        if (pool != null && stream != null) pool.stop(stream);
    }

    public static synchronized void stopAllEffects() {
        if (pool != null) for (int stream : streamOfEffect.values()) pool.stop(stream);
        streamOfEffect.clear();
        waitingForSample.clear();
    }

    public static synchronized void pauseAllEffects() {
        if (pool != null) for (int stream : streamOfEffect.values()) pool.pause(stream);
    }

    public static synchronized void resumeAllEffects() {
        if (pool != null) for (int stream : streamOfEffect.values()) pool.resume(stream);
    }

    public static synchronized void setEffectsVolume(float volume) {
        effectsVolume = volume;
        if (pool != null) for (int stream : streamOfEffect.values()) pool.setVolume(stream, volume, volume);
    }

    // --- the activity's life cycle: nothing sounds while it is in the background -----------------

    static synchronized void onActivityPause() {
        inBackground = true;
        if (music != null && music.isPlaying()) music.pause();
        if (pool != null) pool.autoPause();
    }

    static synchronized void onActivityResume() {
        inBackground = false;
        if (music != null && musicPlaying && !musicPausedByGame) music.start();
        if (pool != null) pool.autoResume();
    }
}
