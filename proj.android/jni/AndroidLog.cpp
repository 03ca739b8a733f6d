// The glue's log, on the Android log interface when the build has it.
#include "proj.android/jni/AndroidLog.hpp"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "engine/base/Trace.hpp"

// The NDK puts the header at <android/log.h>; Debian's android-liblog-dev one folder deeper, under
// the android/ subfolder of the system include folder.
#if defined(TESSALY_HAVE_ANDROID_LOG) && __has_include(<android/log.h>)
#include <android/log.h>
#define TESSALY_ANDROID_LOG 1
#elif defined(TESSALY_HAVE_ANDROID_LOG) && __has_include(<android/android/log.h>)
#include <android/android/log.h>
#define TESSALY_ANDROID_LOG 1
#endif

namespace android_host {
namespace {

constexpr const char* kTag = "Tessaly";

void write(LogLevel level, const char* text) {
#ifdef TESSALY_ANDROID_LOG
    int priority = ANDROID_LOG_INFO;
    switch (level) {
        case LogLevel::Debug:
            priority = ANDROID_LOG_DEBUG;
            break;
        case LogLevel::Info:
            priority = ANDROID_LOG_INFO;
            break;
        case LogLevel::Warn:
            priority = ANDROID_LOG_WARN;
            break;
        case LogLevel::Error:
            priority = ANDROID_LOG_ERROR;
            break;
    }
    __android_log_write(priority, kTag, text);
#else
    (void)level;
    std::fprintf(stderr, "%s: %s\n", kTag, text);
#endif
}

}  // namespace

void androidLog(LogLevel level, const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    write(level, buffer);
}

void installLogForwarding() {
    engine::Trace::instance().addObserver([](const engine::TraceEvent& event) {
        if (event.ev == "log") {
            write(LogLevel::Info, event["text"].asString().c_str());
        } else if (event.ev == "warn") {
            std::string line = event["what"].asString() + " \"" + event["name"].asString() + "\"";
            write(LogLevel::Warn, line.c_str());
        }
    });
}

}  // namespace android_host
