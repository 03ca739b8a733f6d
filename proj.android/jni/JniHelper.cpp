// The cached Java VM, thread attachment, string conversion and static method calls.
#include "proj.android/jni/JniHelper.hpp"

#include <pthread.h>

#include <atomic>

#include "proj.android/jni/AndroidLog.hpp"

namespace android_host {
namespace {

std::atomic<JavaVM*> cachedVm{nullptr};
pthread_key_t detachKey;
pthread_once_t detachKeyOnce = PTHREAD_ONCE_INIT;

// Runs when a thread the library attached ends.
void detachThread(void*) {
    if (JavaVM* vm = cachedVm.load()) vm->DetachCurrentThread();
}

void makeDetachKey() { pthread_key_create(&detachKey, detachThread); }

// Clears a pending Java exception; true when there was one.
bool clearException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// A three-byte sequence ED xx xx encoding a surrogate in [low, high]; its 10 payload bits.
std::optional<unsigned> surrogateAt(std::string_view text, std::size_t i, unsigned char low, unsigned char high) {
    if (i + 2 >= text.size()) return std::nullopt;
    auto b0 = static_cast<unsigned char>(text[i]), b1 = static_cast<unsigned char>(text[i + 1]),
         b2 = static_cast<unsigned char>(text[i + 2]);
    if (b0 != 0xED || b1 < low || b1 > high || !isContinuation(b2)) return std::nullopt;
    return ((b1 & 0x0Fu) << 6) | (b2 & 0x3Fu);
}

void appendCodePoint(std::string& out, unsigned cp) {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
}

}  // namespace

std::string modifiedUtf8ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::optional<unsigned> high = surrogateAt(text, i, 0xA0, 0xAF);
        std::optional<unsigned> low = high ? surrogateAt(text, i + 3, 0xB0, 0xBF) : std::nullopt;
        if (high && low) {
            appendCodePoint(out, 0x10000 + ((*high << 10) | *low));
            i += 6;
        } else if (static_cast<unsigned char>(text[i]) == 0xC0 && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) == 0x80) {
            out += '\0';
            i += 2;
        } else {
            out += text[i++];
        }
    }
    return out;
}

void JniHelper::setJavaVM(JavaVM* vm) { cachedVm.store(vm); }

JavaVM* JniHelper::javaVM() { return cachedVm.load(); }

JNIEnv* JniHelper::env() {
    JavaVM* vm = cachedVm.load();
    if (!vm) return nullptr;
    void* env = nullptr;
    jint status = vm->GetEnv(&env, JNI_VERSION_1_6);
    if (status == JNI_OK) return static_cast<JNIEnv*>(env);
    if (status != JNI_EDETACHED) {
        androidLog(LogLevel::Error, "jni: GetEnv failed (%d)", static_cast<int>(status));
        return nullptr;
    }
    // The NDK declares the first argument JNIEnv**, the JDK void**.
#ifdef __ANDROID__
    JNIEnv* attached = nullptr;
    jint attachStatus = vm->AttachCurrentThread(&attached, nullptr);
#else
    jint attachStatus = vm->AttachCurrentThread(&env, nullptr);
    auto* attached = static_cast<JNIEnv*>(env);
#endif
    if (attachStatus != JNI_OK) {
        androidLog(LogLevel::Error, "jni: cannot attach this thread to the Java VM");
        return nullptr;
    }
    pthread_once(&detachKeyOnce, makeDetachKey);
    pthread_setspecific(detachKey, attached);
    return attached;
}

bool JniHelper::callStaticVoidMethod(const char* classPath, const char* method, const std::string& text) {
    JNIEnv* env = JniHelper::env();
    if (!env) {
        androidLog(LogLevel::Warn, "jni: no Java VM; %s.%s not called", classPath, method);
        return false;
    }
    jclass cls = env->FindClass(classPath);
    if (!cls) {
        clearException(env);
        androidLog(LogLevel::Warn, "jni: class %s not found; nothing sent", classPath);
        return false;
    }
    bool ok = false;
    jmethodID id = env->GetStaticMethodID(cls, method, "(Ljava/lang/String;)V");
    if (!id) {
        clearException(env);
        androidLog(LogLevel::Warn, "jni: static method %s.%s(String) not found; nothing sent", classPath, method);
    } else if (jstring arg = env->NewStringUTF(text.c_str())) {
        env->CallStaticVoidMethod(cls, id, arg);
        ok = !clearException(env);
        if (!ok) androidLog(LogLevel::Warn, "jni: %s.%s threw; the exception is dropped", classPath, method);
        env->DeleteLocalRef(arg);
    } else {
        clearException(env);  // out of memory
        androidLog(LogLevel::Warn, "jni: cannot make a Java string of %zu bytes", text.size());
    }
    env->DeleteLocalRef(cls);
    return ok;
}

std::optional<std::string> JniHelper::toUtf8(JNIEnv* env, jstring text) {
    if (!env || !text) return std::nullopt;
    const char* chars = env->GetStringUTFChars(text, nullptr);
    if (!chars) {
        clearException(env);
        return std::nullopt;
    }
    std::string out = modifiedUtf8ToUtf8(chars);
    env->ReleaseStringUTFChars(text, chars);
    return out;
}

}  // namespace android_host
