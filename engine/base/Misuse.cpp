// Misuse reports: the log line, and the stop of debug builds.
#include "engine/base/Misuse.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/base/Trace.hpp"

namespace engine {
namespace {
#ifdef NDEBUG
bool stops = false;
#else
bool stops = true;
#endif

// The file's own name: a build's folder layout says nothing about the misuse.
std::string_view baseName(std::string_view path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}
}  // namespace

void misuse(std::string_view what, const char* file, int line) {
    std::string_view name = baseName(file ? file : "");
    logf("misuse: %.*s (%.*s:%d)", static_cast<int>(what.size()), what.data(), static_cast<int>(name.size()),
         name.data(), line);
    if (!stops) return;
    if (!Trace::instance().logToTerminal()) {
        std::fprintf(stderr, "misuse: %.*s (%.*s:%d)\n", static_cast<int>(what.size()), what.data(),
                     static_cast<int>(name.size()), name.data(), line);
    }
    std::abort();
}

bool misuseStops() { return stops; }
void setMisuseStops(bool stop) { stops = stop; }

}  // namespace engine
