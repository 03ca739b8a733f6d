// The glue's log: the Android system log under the tag "Tessaly" when the build has it
// (TESSALY_HAVE_ANDROID_LOG), standard error otherwise.
//
// On a device an app's standard error goes nowhere, so installLogForwarding() also sends the
// engine's and the game's log lines and warnings (the trace events "log" and "warn") to the system
// log. Any thread may log; the forwarding observer runs where the trace is written (main thread).
#pragma once

namespace android_host {

enum class LogLevel { Debug, Info, Warn, Error };

void androidLog(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Once, when the library is loaded.
void installLogForwarding();

}  // namespace android_host
