// The cached Java VM, thread attachment, string conversion and static method calls.
#include "proj.android/jni/JniHelper.hpp"

#include <pthread.h>

#include <atomic>
#include <mutex>
#include <utility>

#include "proj.android/jni/AndroidLog.hpp"

namespace android_host {
namespace {

// Atomic because threads of any kind read it through env() while setJavaVM may store it.
std::atomic<JavaVM*> cachedVm{nullptr};
// A thread holds a non-null value under this key only if env() attached it. Threads that Java
// attached never get one, so detachThread does not run for them.
pthread_key_t detachKey;
pthread_once_t detachKeyOnce = PTHREAD_ONCE_INIT;

// Runs when a thread the library attached ends.
void detachThread(void*) {
    // A thread attached through JNI must detach before it exits, and the pthread key destructor is
    // the last chance to do so.
    if (JavaVM* vm = cachedVm.load()) vm->DetachCurrentThread();
}

void makeDetachKey() { pthread_key_create(&detachKey, detachThread); }

// Clears a pending Java exception; true when there was one.
bool clearException(JNIEnv* env) {
    // With an exception pending, most JNI functions may not be called, so failures are cleared
    // before the code goes on.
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
    // In this encoding a second byte of A0 to AF marks a high surrogate and B0 to BF a low one;
    // the caller picks the range.
    if (b0 != 0xED || b1 < low || b1 > high || !isContinuation(b2)) return std::nullopt;
    // ED A0 BD gives 0x3D and ED B8 80 gives 0x200.
    return ((b1 & 0x0Fu) << 6) | (b2 & 0x3Fu);
}

// Writes the four-byte form only, so cp must lie in 0x10000 to 0x10FFFF, as any surrogate pair
// does. 0x1F600 becomes F0 9F 98 80.
void appendCodePoint(std::string& out, unsigned cp) {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
}

// The glue's classes as global references, found while the library loaded.
std::mutex classesMutex;
// Global references stay valid on every thread and after the loading call returns. Entries are
// only ever added, so a reference can be used once the lock is released.
std::vector<std::pair<std::string, jclass>> preloaded;

// The caller borrows the reference and must not delete it. The path is compared by content, not by
// pointer.
jclass preloadedClass(const char* classPath) {
    std::lock_guard<std::mutex> lock(classesMutex);
    for (const auto& [path, cls] : preloaded)
        if (path == classPath) return cls;
    return nullptr;
}

// The length of the UTF-8 sequence led by `lead`, with the smallest code point it may encode; 0 when
// `lead` cannot start one.
std::pair<int, unsigned> sequenceOf(unsigned char lead) {
    if (lead < 0x80) return {1, 0};
    // C0 and C1 are accepted as leads here; decodeAt rejects them later because their code points
    // fall below 0x80.
    if ((lead & 0xE0) == 0xC0) return {2, 0x80};
    if ((lead & 0xF0) == 0xE0) return {3, 0x800};
    if ((lead & 0xF8) == 0xF0) return {4, 0x10000};
    return {0, 0};
}

// The code point at text[i] and its length; U+FFFD for one bad byte.
std::pair<unsigned, std::size_t> decodeAt(std::string_view text, std::size_t i) {
    constexpr unsigned kReplacement = 0xFFFD;
    auto lead = static_cast<unsigned char>(text[i]);
    auto [length, smallest] = sequenceOf(lead);
    // A sequence cut off by the end of the text costs one byte, so the bytes after the lead are
    // still examined on their own.
    if (length == 0 || i + static_cast<std::size_t>(length) > text.size()) return {kReplacement, 1};
    if (length == 1) return {lead, 1};
    // Keeps the payload bits of the lead: the mask is 0x1F for two bytes, 0x0F for three and 0x07
    // for four.
    unsigned cp = lead & (0x7Fu >> length);
    for (int k = 1; k < length; ++k) {
        auto c = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
        // Skipping just the lead keeps the following text: E2 41 42 yields U+FFFD, "A", "B".
        if (!isContinuation(c)) return {kReplacement, 1};
        cp = (cp << 6) | (c & 0x3Fu);
    }
    // Catches overlong forms, values past Unicode's end and encoded surrogates. C0 80 decodes to
    // 0, below 0x80, so it yields U+FFFD, and the stray 80 then yields another.
    if (cp < smallest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {kReplacement, 1};
    return {cp, static_cast<std::size_t>(length)};
}

}  // namespace

std::u16string utf8ToUtf16(std::string_view text) {
    std::u16string out;
    // Enough for any input: a byte gives at most one unit, and a four-byte sequence gives two.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        auto [cp, length] = decodeAt(text, i);
        i += length;
        if (cp < 0x10000) {
            out += static_cast<char16_t>(cp);
        } else {
            // Splits the 20 bits above 0x10000 into two halves: 0x1F600 leaves 0xF600, giving D83D
            // and DE00.
            out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        }
    }
    return out;
}

std::string modifiedUtf8ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::optional<unsigned> high = surrogateAt(text, i, 0xA0, 0xAF);
        // The low half must follow directly, three bytes on. Without it the high half is copied
        // byte by byte by the last branch.
        std::optional<unsigned> low = high ? surrogateAt(text, i + 3, 0xB0, 0xBF) : std::nullopt;
        if (high && low) {
            // With halves 0x3D and 0x200 this is 0x10000 + 0xF600 = 0x1F600.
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
    // A thread that is already attached leaves here, so it is neither attached twice nor marked
    // for detaching.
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
    // Only the non-null value makes detachThread run when this thread ends, so it is set after
    // attaching has succeeded.
    pthread_setspecific(detachKey, attached);
    return attached;
}

bool JniHelper::callStaticVoidMethod(const char* classPath, const char* method, const std::string& text) {
    JNIEnv* env = JniHelper::env();
    if (!env) {
        androidLog(LogLevel::Warn, "jni: no Java VM; %s.%s not called", classPath, method);
        return false;
    }
    // Looks the class up on the calling thread without consulting the preloaded ones, unlike
    // callStatic.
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
        // A void method reports failure only through a pending exception, so clearing it also
        // decides the result.
        ok = !clearException(env);
        if (!ok) androidLog(LogLevel::Warn, "jni: %s.%s threw; the exception is dropped", classPath, method);
        env->DeleteLocalRef(arg);
    } else {
        clearException(env);  // out of memory
        androidLog(LogLevel::Warn, "jni: cannot make a Java string of %zu bytes", text.size());
    }
    // Local references are freed by hand because a natively attached thread may not return to Java
    // for a long time, and they would pile up.
    env->DeleteLocalRef(cls);
    return ok;
}

jstring JniHelper::newString(JNIEnv* env, std::string_view utf8) {
    // Goes through UTF-16 because NewStringUTF expects modified UTF-8, which differs for U+0000
    // and for code points above U+FFFF. NewString also takes a length, so an embedded U+0000
    // survives.
    std::u16string units = utf8ToUtf16(utf8);
    jstring made = env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
    if (!made) clearException(env);  // out of memory
    return made;
}

void JniHelper::preloadClasses(JNIEnv* env, const std::vector<const char*>& classPaths) {
    for (const char* path : classPaths) {
        // Makes a repeated preload harmless. This check takes classesMutex itself, and the mutex
        // is not recursive, so the lock below must come after it.
        if (preloadedClass(path)) continue;
        jclass local = env->FindClass(path);
        if (!local) {
            clearException(env);
            androidLog(LogLevel::Warn, "jni: glue class %s not found while loading", path);
            continue;
        }
        // The local reference would die when the loading call returns to Java; the global one is
        // what later calls use.
        auto global = static_cast<jclass>(env->NewGlobalRef(local));
        env->DeleteLocalRef(local);
        std::lock_guard<std::mutex> lock(classesMutex);
        preloaded.emplace_back(path, global);
    }
}

namespace {

// The Java arguments of one call; the strings made for it are freed when it ends.
class CallArgs {
public:
    explicit CallArgs(JNIEnv* env) : env_(env) {}
    // Runs on every way out of callWith, including a failed argument or a Java exception.
    ~CallArgs() {
        for (jstring s : strings_) env_->DeleteLocalRef(s);
    }
    // A copy would delete the same local references twice.
    CallArgs(const CallArgs&) = delete;
    CallArgs& operator=(const CallArgs&) = delete;

    // A non-null text takes precedence over value. Arguments are appended in call order, which the
    // Java signature relies on; false means the string could not be made and nothing was added.
    bool add(jvalue value, const std::string* text) {
        if (text) {
            jstring s = JniHelper::newString(env_, *text);
            if (!s) return false;
            strings_.push_back(s);
            value.l = s;
        }
        values_.push_back(value);
        return true;
    }
    const jvalue* values() const { return values_.empty() ? nullptr : values_.data(); }

private:
    JNIEnv* env_;
    std::vector<jvalue> values_;
    std::vector<jstring> strings_;
};

}  // namespace

std::optional<std::string> JniHelper::toUtf8(JNIEnv* env, jstring text) {
    if (!env || !text) return std::nullopt;
    const char* chars = env->GetStringUTFChars(text, nullptr);
    if (!chars) {
        clearException(env);
        return std::nullopt;
    }
    // The text may be read up to its terminator, since modified UTF-8 writes U+0000 as C0 80 and
    // holds no zero byte. It is converted before the characters are released.
    std::string out = modifiedUtf8ToUtf8(chars);
    env->ReleaseStringUTFChars(text, chars);
    return out;
}

bool JniHelper::callStatic(const JavaMethod& method, std::initializer_list<JavaArg> args) {
    // Tests whether a result exists, not its value: a successful void call carries false.
    return invoke(method, args, false).has_value();
}

std::optional<bool> JniHelper::callStaticBoolean(const JavaMethod& method, std::initializer_list<JavaArg> args) {
    return invoke(method, args, true);
}

// Builds the arguments and makes the call; nullopt when an argument cannot be made or it threw.
std::optional<bool> JniHelper::callWith(JNIEnv* env, jclass cls, jmethodID id, const JavaMethod& m,
                                        std::initializer_list<JavaArg> args, bool returnsBoolean) {
    CallArgs values(env);
    for (const JavaArg& a : args) {
        if (!values.add(a.value_, a.text_)) {
            androidLog(LogLevel::Warn, "jni: the arguments of %s.%s cannot be made", m.classPath, m.name);
            return std::nullopt;
        }
    }
    // Stays false for a void method, so success there is an optional holding false, distinct from
    // nullopt.
    jboolean answer = JNI_FALSE;
    if (returnsBoolean)
        answer = env->CallStaticBooleanMethodA(cls, id, values.values());
    else
        env->CallStaticVoidMethodA(cls, id, values.values());
    // Checked before the answer is used, because a call that threw returns no meaningful value.
    if (clearException(env)) {
        androidLog(LogLevel::Warn, "jni: %s.%s threw; the exception is dropped", m.classPath, m.name);
        return std::nullopt;
    }
    return answer == JNI_TRUE;
}

// Finds the class (preloaded, else FindClass) and the method, builds the arguments, calls, and
// leaves no exception pending. The value is the boolean result (false for a void method).
std::optional<bool> JniHelper::invoke(const JavaMethod& m, std::initializer_list<JavaArg> args, bool returnsBoolean) {
    JNIEnv* env = JniHelper::env();
    if (!env) {
        androidLog(LogLevel::Warn, "jni: no Java VM; %s.%s not called", m.classPath, m.name);
        return std::nullopt;
    }
    jclass cls = preloadedClass(m.classPath);
    // At most one of cls and local is set here. A non-null local also records that this call owns
    // the reference and must free it.
    jclass local = cls ? nullptr : env->FindClass(m.classPath);
    if (!cls && !local) {
        clearException(env);
        androidLog(LogLevel::Warn, "jni: class %s not found; %s not called", m.classPath, m.name);
        return std::nullopt;
    }
    if (!cls) cls = local;
    std::optional<bool> result;
    // The lookup needs the exact signature as well as the name, so a changed Java parameter type
    // ends in the log line below.
    jmethodID id = env->GetStaticMethodID(cls, m.name, m.signature);
    if (!id) {
        clearException(env);
        androidLog(LogLevel::Warn, "jni: static method %s.%s%s not found", m.classPath, m.name, m.signature);
    } else {
        result = callWith(env, cls, id, m, args, returnsBoolean);
    }
    // A preloaded class is a shared global reference and must not be deleted here.
    if (local) env->DeleteLocalRef(local);
    return result;
}

}  // namespace android_host
