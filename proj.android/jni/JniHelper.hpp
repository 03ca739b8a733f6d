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

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace android_host {

// A static method of the app's Java glue that native code calls: the class (slash-separated path),
// the method's name and its JNI signature. JavaGlue.hpp lists every one.
struct JavaMethod {
    const char* classPath;
    const char* name;
    const char* signature;
};

// One argument of a Java call: int, float, bool or text (a Java String made for the call).
class JavaArg {
public:
    JavaArg(int v) { value_.i = v; }
    JavaArg(float v) { value_.f = v; }
    JavaArg(bool v) { value_.z = v ? JNI_TRUE : JNI_FALSE; }
    JavaArg(const std::string& v) : text_(&v) {}

private:
    friend class JniHelper;
    jvalue value_{};
    const std::string* text_ = nullptr;
};

class JniHelper {
public:
    static void setJavaVM(JavaVM* vm);
    static JavaVM* javaVM();
    // The calling thread's environment; null without a VM or when attaching fails.
    static JNIEnv* env();

    // Calls `static void method(String)` of the class (slash-separated path). False when there is
    // no VM, the class or method is missing, the text cannot become a Java string, or the call threw.
    static bool callStaticVoidMethod(const char* classPath, const char* method, const std::string& text);
    // Calls a static void method of the glue. False (logged) when there is no VM, the class or
    // method is missing, an argument cannot be made or the call threw; the exception is dropped.
    static bool callStatic(const JavaMethod& method, std::initializer_list<JavaArg> args = {});
    // The same for a static boolean method; nullopt when the call did not happen or threw.
    static std::optional<bool> callStaticBoolean(const JavaMethod& method, std::initializer_list<JavaArg> args = {});

    // Looks the glue's classes up once, while the library loads: FindClass from a native thread
    // would only see the system's classes, not the app's. Missing ones are looked up again on use.
    static void preloadClasses(JNIEnv* env, const std::vector<const char*>& classPaths);

    // A Java string of UTF-8 text (an invalid byte becomes U+FFFD); null, with no exception left
    // pending, when the JVM cannot make it.
    static jstring newString(JNIEnv* env, std::string_view utf8);

    // The text of a Java string as standard UTF-8 (the JVM hands out modified UTF-8); nullopt for a
    // null reference or when the JVM cannot give the characters.
    static std::optional<std::string> toUtf8(JNIEnv* env, jstring text);

private:
    static std::optional<bool> invoke(const JavaMethod& method, std::initializer_list<JavaArg> args,
                                      bool returnsBoolean);
    static std::optional<bool> callWith(JNIEnv* env, jclass cls, jmethodID id, const JavaMethod& method,
                                        std::initializer_list<JavaArg> args, bool returnsBoolean);
};

// Modified UTF-8 (surrogate pairs as two three-byte sequences, U+0000 as C0 80) to standard UTF-8.
// Anything else, including a lone surrogate, is copied unchanged.
std::string modifiedUtf8ToUtf8(std::string_view text);

// UTF-8 to UTF-16; malformed or overlong sequences and encoded surrogates become U+FFFD.
std::u16string utf8ToUtf16(std::string_view text);

}  // namespace android_host
