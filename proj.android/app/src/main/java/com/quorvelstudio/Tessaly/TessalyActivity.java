// The one activity: loads the library, hands it the package's assets and the writable folder, shows
// the game's GL view, forwards keys and the life cycle, and pauses the sound while in the background.
package com.quorvelstudio.Tessaly;

import android.app.Activity;
import android.os.Bundle;
import android.view.KeyEvent;
import android.view.WindowManager;

public class TessalyActivity extends Activity {
    static {
        System.loadLibrary("tessaly");
    }

    private TessalyView view;

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        super.onCreate(savedInstanceState);
        getWindow().addFlags(WindowManager.LayoutParams.FLAG_KEEP_SCREEN_ON);
        TessalySound.init(this);
        TessalyLinks.init(this);
        // Before the view exists, so before its GL thread starts and makes the first surface.
        TessalyNative.nativeSetAssetManager(getAssets());
        TessalyNative.nativeSetPaths("", getFilesDir().getAbsolutePath());
        view = new TessalyView(this);
        setContentView(view);
        view.requestFocus();
    }

    @Override
    protected void onPause() {
        super.onPause();
        view.queueEvent(TessalyNative::nativeOnPause);
        view.onPause();
        TessalySound.onActivityPause();
    }

    @Override
    protected void onResume() {
        super.onResume();
        view.onResume();
        view.queueEvent(TessalyNative::nativeOnResume);
        TessalySound.onActivityResume();
    }

    @Override
    protected void onDestroy() {
        TessalySound.release();
        super.onDestroy();
    }

    @Override
    public boolean onKeyDown(int keyCode, KeyEvent event) {
        return TessalyNative.nativeKeyDown(keyCode) || super.onKeyDown(keyCode, event);
    }

    @Override
    public boolean onKeyUp(int keyCode, KeyEvent event) {
        return TessalyNative.nativeKeyUp(keyCode) || super.onKeyUp(keyCode, event);
    }
}
