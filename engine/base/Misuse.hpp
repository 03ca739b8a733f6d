// Misuse: a programming error of the caller, caught where it happens — a call that the callee's
// own rules forbid (adding a child that already has a parent, removing a node from a parent that is
// drawing its children, asking a timeline for an animation its file does not have, registering a
// listener twice). Outside input never counts as misuse: files, host messages and the network get a
// log line or a `warn` and a fallback, as everywhere.
//
// misuse() logs "misuse: <what> (<file>:<line>)" — a `log` trace event — and then, where misuse
// stops the program (debug builds), aborts there like a failed assert. In release builds the
// caller refuses the call after the log line and the game goes on. Main thread only.
#pragma once

#include <string_view>

namespace engine {

// `file` and `line` are where misuse() is called (the built-ins give the caller's, as
// std::source_location would; the clang that runs our lint has no std::source_location yet).
void misuse(std::string_view what, const char* file = __builtin_FILE(), int line = __builtin_LINE());

// True in debug builds (NDEBUG not defined), false in release. Tests of the release behaviour turn
// it off for their duration; death tests of the debug behaviour turn it on.
bool misuseStops();
void setMisuseStops(bool stop);

}  // namespace engine
