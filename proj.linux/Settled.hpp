// When the running scene has settled, the moment a person sees it as it stays: no scene change is
// fading, no ad-loading overlay ("adLoading") covers it, and its entrance is over: none of the
// scene's own layers (the scene node's children) still runs an action that ends by itself (the
// title's buttons coming in, the map's huts, a level's opening). Looping animations and repeats
// go on for ever and do not count. `{"until": "settled"}` waits for this moment and the automatic
// screenshots are taken at it. Main thread only.
#pragma once

namespace host {

enum class Unsettled { None, Fading, AdOverlay, Entering };

// What keeps the running scene from being settled (None when it is, or when there is no scene).
Unsettled whatUnsettles();
// For messages: "its fade still runs", "the ad overlay is still up", "its entrance still runs".
const char* describe(Unsettled why);

}  // namespace host
