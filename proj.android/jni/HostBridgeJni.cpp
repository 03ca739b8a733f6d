// The JNI ends of the host message bridge.
#include "proj.android/jni/HostBridgeJni.hpp"

#include <jni.h>

#include "bridge/HostChannel.hpp"
#include "bridge/NDKHelper.hpp"
#include "proj.android/jni/AndroidLog.hpp"
#include "proj.android/jni/JniHelper.hpp"

namespace android_host {
namespace {

// Installing the bridge sets both directions: outgoing JSON goes to a static Java method, incoming
// text to the message handler. An incoming string must pass a null check, a size check and
// conversion, in that order, before it is handed on; failing one logs a warning and drops the
// message.
constexpr const char* kHelperClass = "com/quorvelstudio/Tessaly/AndroidNDKHelper";
// Java is searched for this name at run time, so the spelling must match the Java method exactly.
constexpr const char* kReceiveMethod = "RecieveCppMessage";

void sendToJavaHost(const std::string& json) { JniHelper::callStaticVoidMethod(kHelperClass, kReceiveMethod, json); }

}  // namespace

void installHostBridge() {
    setHostMessageSink(sendToJavaHost);
    setHostMessageHandler(handleHostMessageText);
}

}  // namespace android_host

extern "C" JNIEXPORT void JNICALL Java_com_quorvelstudio_Tessaly_AndroidNDKHelper_CPPNativeCallHandler(JNIEnv* env,
                                                                                                       jobject,
                                                                                                       jstring json) {
    using android_host::androidLog;
    using android_host::LogLevel;
    if (!json) {
        androidLog(LogLevel::Warn, "bridge: null host message ignored");
        return;
    }
    // Refused before it is copied; the bridge refuses it again, for hosts that bypass this entry.
    auto length = static_cast<std::size_t>(env->GetStringUTFLength(json));
    // JNI counts modified UTF-8, where an emoji takes six bytes instead of four. A message exactly
    // at the limit passes.
    if (length > kMaxHostMessageBytes) {
        androidLog(LogLevel::Warn, "bridge: host message of %zu bytes refused (the limit is %zu)", length,
                   kMaxHostMessageBytes);
        return;
    }
    std::optional<std::string> text = android_host::JniHelper::toUtf8(env, json);
    if (!text) {
        androidLog(LogLevel::Warn, "bridge: the host message's characters could not be read; ignored");
        return;
    }
    // The jstring is a local reference that ends with this call, so the converted copy is passed
    // on.
    receiveFromHost(*text);
}
