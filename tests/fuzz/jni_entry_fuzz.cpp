// The JNI entry the Java host calls with each message (AndroidNDKHelper.CPPNativeCallHandler),
// compiled from the Android glue's own sources. A Java string is UTF-16 that may hold any code
// unit, lone surrogates and NULs included; the JVM hands it over as modified UTF-8. The input's
// bytes are taken as those UTF-16 units, and a minimal JNI environment gives them to the entry
// exactly as a JVM would, so the conversion and the whole bridge behind it run on every string a
// host could send.
#include <jni.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "HostRig.hpp"

extern "C" JNIEXPORT void JNICALL Java_com_quorvelstudio_Tessaly_AndroidNDKHelper_CPPNativeCallHandler(JNIEnv* env,
                                                                                                       jobject,
                                                                                                       jstring json);

namespace {

// The Java string behind a jstring handle: its bytes in modified UTF-8.
struct FakeString {
    std::string modifiedUtf8;
};

std::string toModifiedUtf8(const std::uint8_t* data, std::size_t size) {
    std::string out;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        unsigned unit = data[i] | (data[i + 1] << 8);
        if (unit != 0 && unit < 0x80) {
            out += static_cast<char>(unit);
        } else if (unit < 0x800) {  // NUL too, as the two bytes C0 80
            out += static_cast<char>(0xC0 | (unit >> 6));
            out += static_cast<char>(0x80 | (unit & 0x3F));
        } else {  // every other unit, each surrogate on its own
            out += static_cast<char>(0xE0 | (unit >> 12));
            out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (unit & 0x3F));
        }
    }
    return out;
}

FakeString* unwrap(jstring s) { return reinterpret_cast<FakeString*>(s); }

jsize JNICALL getStringUTFLength(JNIEnv*, jstring s) { return static_cast<jsize>(unwrap(s)->modifiedUtf8.size()); }

const char* JNICALL getStringUTFChars(JNIEnv*, jstring s, jboolean* isCopy) {
    if (isCopy) *isCopy = JNI_TRUE;
    const std::string& text = unwrap(s)->modifiedUtf8;
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

void JNICALL releaseStringUTFChars(JNIEnv*, jstring, const char* chars) { delete[] chars; }
jboolean JNICALL exceptionCheck(JNIEnv*) { return JNI_FALSE; }
void JNICALL exceptionClear(JNIEnv*) {}

JNIEnv* fakeEnv() {
    static JNINativeInterface_ table = [] {
        JNINativeInterface_ t;
        std::memset(&t, 0, sizeof t);  // any function the entry is not expected to call crashes
        t.GetStringUTFLength = getStringUTFLength;
        t.GetStringUTFChars = getStringUTFChars;
        t.ReleaseStringUTFChars = releaseStringUTFChars;
        t.ExceptionCheck = exceptionCheck;
        t.ExceptionClear = exceptionClear;
        return t;
    }();
    static JNIEnv env{&table};
    return &env;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::setUpHostRig();
    FakeString text{toModifiedUtf8(data, size)};
    Java_com_quorvelstudio_Tessaly_AndroidNDKHelper_CPPNativeCallHandler(fakeEnv(), nullptr,
                                                                         reinterpret_cast<jstring>(&text));
    fuzzsupport::stepFrame();
    fuzzsupport::stepFrame();
    return 0;
}
