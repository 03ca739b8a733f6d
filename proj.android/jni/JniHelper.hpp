// The Java side as the engine sees it: the cached Java VM, a thread's JNI environment, Java string
// conversion, and calling a static Java method with a text argument.
//
// The VM is cached when the library is loaded (JNI_OnLoad). A thread that is not attached yet is
// attached on first use and detached when it ends. Class lookups go through FindClass on the calling
// thread, which finds the app's classes from the host's own threads (the GL thread calling into the
// library); a lookup that fails makes the call a no-op with a log line, and no Java exception is
// ever left pending for the Java caller. Any thread.
#pragma once

#include <jni.h>

#include <optional>
#include <string>
#include <string_view>

namespace android_host {

class JniHelper {
public:
    static void setJavaVM(JavaVM* vm);
    static JavaVM* javaVM();
    // The calling thread's environment; null without a VM or when attaching fails.
    static JNIEnv* env();

    // Calls `static void method(String)` of the class (slash-separated path). False when there is
    // no VM, the class or method is missing, the text cannot become a Java string, or the call threw.
    static bool callStaticVoidMethod(const char* classPath, const char* method, const std::string& text);

    // The text of a Java string as standard UTF-8 (the JVM hands out modified UTF-8); nullopt for a
    // null reference or when the JVM cannot give the characters.
    static std::optional<std::string> toUtf8(JNIEnv* env, jstring text);
};

// Modified UTF-8 (surrogate pairs as two three-byte sequences, U+0000 as C0 80) to standard UTF-8.
// Anything else, including a lone surrogate, is copied unchanged.
std::string modifiedUtf8ToUtf8(std::string_view text);

}  // namespace android_host
