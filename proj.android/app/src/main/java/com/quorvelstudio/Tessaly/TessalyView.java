// The game's GL surface: a GLES 2 context (RGBA 8888, depth 24, stencil 8) kept over pauses, its
// renderer on the GL thread (the engine's main thread), frames paced to 30 a second (each frame is
// 1/30 s of the game's virtual time, so a faster display must not run the game faster), and the
// touches of every finger.
package com.quorvelstudio.Tessaly;

import android.app.Activity;
import android.opengl.GLSurfaceView;
import android.view.MotionEvent;

import javax.microedition.khronos.egl.EGLConfig;
import javax.microedition.khronos.opengles.GL10;

public class TessalyView extends GLSurfaceView implements GLSurfaceView.Renderer {
    private static final long FRAME_NANOS = 1_000_000_000L / 30;

    private final Activity activity;
    private long nextFrame = 0;

    public TessalyView(Activity activity) {
        super(activity);
        this.activity = activity;
        setEGLContextClientVersion(2);
        setEGLConfigChooser(8, 8, 8, 8, 24, 8);
        setPreserveEGLContextOnPause(true);
        setRenderer(this);
        setFocusableInTouchMode(true);
    }

    @Override
    public void onSurfaceCreated(GL10 unused, EGLConfig config) {
        TessalyNative.nativeSurfaceCreated(getWidth(), getHeight());
    }

    @Override
    public void onSurfaceChanged(GL10 unused, int width, int height) {
        TessalyNative.nativeSurfaceChanged(width, height);
    }

    @Override
    public void onDrawFrame(GL10 unused) {
        pace();
        if (!TessalyNative.nativeRender()) activity.runOnUiThread(activity::finish);
    }

    // Waits for the frame's turn; after a stall (a pause, a slow frame) it starts counting afresh
    // instead of rushing frames to catch up.
    private void pace() {
        long now = System.nanoTime();
        if (nextFrame == 0 || now - nextFrame > 4 * FRAME_NANOS) nextFrame = now;
        long wait = nextFrame - now;
        if (wait > 0) {
            try {
                Thread.sleep(wait / 1_000_000L, (int) (wait % 1_000_000L));
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
            }
        }
        nextFrame += FRAME_NANOS;
    }

    @Override
    public boolean onTouchEvent(MotionEvent event) {
        int index = event.getActionIndex();
        switch (event.getActionMasked()) {
            case MotionEvent.ACTION_DOWN:
            case MotionEvent.ACTION_POINTER_DOWN:
                TessalyNative.nativeTouchDown(event.getPointerId(index), event.getX(index), event.getY(index));
                break;
            case MotionEvent.ACTION_MOVE:
                for (int i = 0; i < event.getPointerCount(); ++i)
                    TessalyNative.nativeTouchMove(event.getPointerId(i), event.getX(i), event.getY(i));
                break;
            case MotionEvent.ACTION_UP:
            case MotionEvent.ACTION_POINTER_UP:
                TessalyNative.nativeTouchUp(event.getPointerId(index), event.getX(index), event.getY(index));
                break;
            case MotionEvent.ACTION_CANCEL:
                for (int i = 0; i < event.getPointerCount(); ++i)
                    TessalyNative.nativeTouchCancel(event.getPointerId(i), event.getX(i), event.getY(i));
                break;
            default:
                return false;
        }
        return true;
    }
}
