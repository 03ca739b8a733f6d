// Links the game opens (its store page, the promoted apps, the privacy page): the view intent, on
// the UI thread. The library passes only http, https and market addresses. Without a store app a
// market address opens as the store's web page.
package com.quorvelstudio.Tessaly;

import android.app.Activity;
import android.content.ActivityNotFoundException;
import android.content.Intent;
import android.net.Uri;
import android.util.Log;

public final class TessalyLinks {
    private static final String TAG = "Tessaly";
    private static Activity activity;

    private TessalyLinks() {}

    static void init(Activity owner) {
        activity = owner;
    }

    // Called by the library on the GL thread.
    public static void openUrl(String url) {
        final Activity owner = activity;
        if (owner == null) return;
        owner.runOnUiThread(() -> {
            if (!start(owner, url) && url.startsWith("market://")) start(owner, webStoreAddress(url));
        });
    }

    private static boolean start(Activity owner, String url) {
        try {
            owner.startActivity(new Intent(Intent.ACTION_VIEW, Uri.parse(url)));
            return true;
        } catch (ActivityNotFoundException | SecurityException e) {
            Log.w(TAG, "links: nothing opens " + url);
            return false;
        }
    }

    // market://details?id=x → https://play.google.com/store/apps/details?id=x, market://search?q=y →
    // https://play.google.com/store/search?q=y.
    private static String webStoreAddress(String market) {
        String rest = market.substring("market://".length());
        return "https://play.google.com/store/" + (rest.startsWith("details") ? "apps/" : "") + rest;
    }
}
