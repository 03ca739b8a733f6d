// The link opener seam.
#include "engine/base/Platform.hpp"

#include "engine/base/Trace.hpp"

namespace engine {
namespace {
// Keeps one process-wide link handler, which setUrlOpener replaces and openUrl calls after
// tracing; with no handler set, a request is only traced.
std::function<void(const std::string&)>& opener() {
    static std::function<void(const std::string&)> fn;
    return fn;
}
}  // namespace

void setUrlOpener(std::function<void(const std::string&)> fn) { opener() = std::move(fn); }

void openUrl(const std::string& url) {
    Trace::instance().emit("url_open", {{"url", url}});
    if (opener()) opener()(url);
}

}  // namespace engine
