// Links on Android: the engine's URL opener calls the Java glue's TessalyLinks.openUrl, which starts
// the view intent (a browser, or the store app for "market://" addresses). Addresses come from the
// game and from the promotion server, so only the schemes the game uses pass: http, https and
// market; anything else (intent:, file:, javascript: …) is logged and dropped before Java sees it.
#pragma once

#include <string_view>

namespace android_host {

bool isOpenableUrl(std::string_view url);

// Once, when the library loads.
void installUrlOpener();

}  // namespace android_host
