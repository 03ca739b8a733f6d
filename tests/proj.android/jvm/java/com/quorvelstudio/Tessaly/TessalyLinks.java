// The test's stand-in for the glue's link opener (proj.android/app/src/main/java/…/TessalyLinks):
// records every address the library asks to open instead of starting an intent.
package com.quorvelstudio.Tessaly;

import java.util.ArrayList;
import java.util.List;

public final class TessalyLinks {
    private static final List<String> opened = new ArrayList<>();

    private TessalyLinks() {}

    public static synchronized void openUrl(String url) {
        opened.add(url);
    }

    public static synchronized List<String> takeOpened() {
        List<String> out = new ArrayList<>(opened);
        opened.clear();
        return out;
    }
}
