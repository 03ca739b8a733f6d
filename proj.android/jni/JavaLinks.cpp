// The URL opener on the Java glue, with the scheme check.
#include "proj.android/jni/JavaLinks.hpp"

#include <cctype>
#include <string>

#include "engine/base/Platform.hpp"
#include "proj.android/jni/AndroidLog.hpp"
#include "proj.android/jni/JavaGlue.hpp"

namespace android_host {
namespace {

// The scheme in lower case ("" when the text has none).
std::string schemeOf(std::string_view url) {
    std::size_t colon = url.find(':');
    // Text such as ":x" has an empty scheme and counts as having none.
    if (colon == std::string_view::npos || colon == 0) return {};
    std::string scheme;
    for (char c : url.substr(0, colon)) {
        // The cast matters because std::isalnum and std::tolower are undefined for negative char
        // values, which bytes above 0x7F may be.
        auto u = static_cast<unsigned char>(c);
        // Any other character means the colon belongs to something else: "a/b:c" has no scheme.
        if (!std::isalnum(u) && c != '+' && c != '-' && c != '.') return {};
        scheme += static_cast<char>(std::tolower(u));
    }
    return scheme;
}

}  // namespace

bool isOpenableUrl(std::string_view url) {
    // The explicit length 3 keeps the leading NUL in the set; without it the view would end at
    // once and match nothing. A NUL would also cut the text short wherever it is read as a C
    // string.
    if (url.find_first_of(std::string_view("\0\r\n", 3)) != std::string_view::npos) return false;
    std::string scheme = schemeOf(url);
    std::size_t rest = scheme.size() + 1;
    bool hasTarget = url.size() > rest && url.substr(rest, 2) == "//" && url.size() > rest + 2;
    return (scheme == "http" || scheme == "https" || scheme == "market") && hasTarget;
}

void installUrlOpener() {
    engine::setUrlOpener([](const std::string& url) {
        if (!isOpenableUrl(url)) {
            androidLog(LogLevel::Warn, "links: \"%.200s\" is not an http, https or market address; not opened",
                       url.c_str());
            return;
        }
        // Reached only by addresses that passed the check; a failed call is logged by JniHelper
        // and its result is not used here.
        JniHelper::callStatic(glue::kOpenUrl, {url});
    });
}

}  // namespace android_host
