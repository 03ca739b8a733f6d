// Test-only natives for the JVM bridge test (tests/proj.android/jvm), bound to the test class
// com.quorvelstudio.Tessaly.BridgeProbe. An app has no such class, so nothing can ever call them
// there, and the NDK build (proj.android/CMakeLists.txt) leaves this file out altogether.
//
// A probe is a node on the running scene (a bare scene is made when none runs) registered with
// the bridge; whatever reaches it is sent straight back to the host with SendMessageWithParams,
// so the Java side sees the whole round trip: "probeEcho" with the parameters the selector got,
// "probeTouch", "probeKey" and "probeAcceleration" for input that reached its listeners.
// The rest lets the test see what the library exports, what Java it calls, feed the stand-in
// accelerometer, keep the game off the network and find a node on the screen.
#include <dlfcn.h>
#include <jni.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bridge/GameConfig.hpp"
#include "bridge/NDKHelper.hpp"
#include "engine/audio/AudioEngine.hpp"
#include "engine/base/Platform.hpp"
#include "engine/input/EventDispatcher.hpp"
#include "engine/scene/Director.hpp"
#include "engine/storage/Settings.hpp"
#include "proj.android/jni/DesktopPlatform.hpp"
#include "proj.android/jni/JavaGlue.hpp"
#include "proj.android/jni/JniHelper.hpp"

namespace {

constexpr int kProbeTag = 0x7e57;

class BridgeProbeNode : public engine::Node {
public:
    void onMessage(engine::Node*, void* data) {
        SendMessageWithParams("probeEcho", data ? *static_cast<engine::Value*>(data) : engine::Value());
    }
};

engine::Scene* runningScene() {
    engine::Director& director = engine::Director::instance();
    if (!director.runningScene()) director.runWithScene(engine::Scene::create("BridgeProbeScene"));
    return director.runningScene();
}

BridgeProbeNode* addProbe() {
    auto* probe = engine::make<BridgeProbeNode>();
    probe->setTag(kProbeTag);
    runningScene()->addChild(probe);
    return probe;
}

std::string text(JNIEnv* env, jstring s) { return android_host::JniHelper::toUtf8(env, s).value_or(""); }

void sendTouch(const char* phase, const engine::Touch& touch) {
    SendMessageWithParams("probeTouch", engine::ValueMap{{"phase", phase},
                                                         {"x", std::to_string(std::lround(touch.location.x))},
                                                         {"y", std::to_string(std::lround(touch.location.y))}});
}

void sendKey(const char* phase, engine::KeyCode key) {
    SendMessageWithParams("probeKey",
                          engine::ValueMap{{"phase", phase}, {"back", key == engine::KeyCode::Back ? "1" : "0"}});
}

std::string rounded(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", v);
    return text;
}

void sendAcceleration(const engine::Acceleration& a) {
    SendMessageWithParams("probeAcceleration",
                          engine::ValueMap{{"x", rounded(a.x)}, {"y", rounded(a.y)}, {"z", rounded(a.z)}});
}

// Depth first, the node itself included.
engine::Node* findByName(engine::Node* node, const std::string& name) {
    if (node->name() == name) return node;
    for (const auto& child : node->children())
        if (engine::Node* found = findByName(child.get(), name)) return found;
    return nullptr;
}

// A Java String[] of the texts; null when the JVM cannot make it.
jobjectArray stringArray(JNIEnv* env, const std::vector<std::string>& texts) {
    jclass stringClass = env->FindClass("java/lang/String");
    if (!stringClass) return nullptr;
    jobjectArray array = env->NewObjectArray(static_cast<jsize>(texts.size()), stringClass, nullptr);
    env->DeleteLocalRef(stringClass);
    for (std::size_t i = 0; array && i < texts.size(); ++i) {
        jstring text = android_host::JniHelper::newString(env, texts[i]);
        if (!text) return nullptr;
        env->SetObjectArrayElement(array, static_cast<jsize>(i), text);
        env->DeleteLocalRef(text);
    }
    return array;
}

}  // namespace

// Whether this library exports the symbol, as the JVM's lookup of a native method sees it.
extern "C" JNIEXPORT jboolean JNICALL Java_com_quorvelstudio_Tessaly_BridgeProbe_nativeExports(JNIEnv* env, jclass,
                                                                                               jstring symbol) {
    Dl_info self{};
    if (!dladdr(reinterpret_cast<void*>(&Java_com_quorvelstudio_Tessaly_BridgeProbe_nativeExports), &self) ||
        !self.dli_fname)
        return JNI_FALSE;
    void* library = dlopen(self.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    if (!library) return JNI_FALSE;
    bool found = dlsym(library, text(env, symbol).c_str()) != nullptr;
    dlclose(library);
    return found ? JNI_TRUE : JNI_FALSE;
}

// Every Java method the library calls: "class/Path name signature".
extern "C" JNIEXPORT jobjectArray JNICALL Java_com_quorvelstudio_Tessaly_BridgeProbe_nativeJavaCallees(JNIEnv* env,
                                                                                                       jclass) {
    std::vector<std::string> out;
    for (const android_host::JavaMethod& m : android_host::glue::kAllMethods)
        out.push_back(std::string(m.classPath) + " " + m.name + " " + m.signature);
    return stringArray(env, out);
}

// No promotion server, and an empty stage with no registrations: the game can then launch as on
// a fresh start.
extern "C" JNIEXPORT void JNICALL Java_com_quorvelstudio_Tessaly_BridgeProbe_nativePrepareLaunch(JNIEnv*, jclass) {
    setPromotionBaseUrl("");
    NDKHelper::RemoveAllSelectors();
    engine::Director::instance().reset();
}

// The scene's switch, as a scene's initialiser sets it.
extern "C" JNIEXPORT void JNICALL Java_com_quorvelstudio_Tessaly_BridgeProbe_nativeSwitchAccelerometer(JNIEnv*, jclass,
                                                                                                       jboolean on) {
    engine::EventDispatcher::instance().setAccelerometerEnabled(on == JNI_TRUE);
}

// A reading of the stand-in accelerometer (m/s², device axes); lost while it is off.
extern "C" JNIEXPORT void JNICALL Java_com_quorvelstudio_Tessaly_BridgeProbe_nativeAccelerometerReading(JNIEnv*, jclass,
                                                                                                        jfloat x,
                                                                                                        jfloat y,
                                                                                                        jfloat z) {
    android_host::testAccelerometer().push({x, y, z});
}

extern "C" JNIEXPORT jboolean JNICALL Java_com_quorvelstudio_Tessaly_BridgeProbe_nativeAccelerometerOn(JNIEnv*,
                                                                                                       jclass) {
    return android_host::testAccelerometer().on() ? JNI_TRUE : JNI_FALSE;
}

// The centre of the running scene's first node of that name, in view pixels; null when none.
extern "C" JNIEXPORT jfloatArray JNICALL Java_com_quorvelstudio_Tessaly_BridgeProbe_nativeNodeCentre(JNIEnv* env,
                                                                                                     jclass,
                                                                                                     jstring name) {
    engine::Director& director = engine::Director::instance();
    engine::Node* node = director.runningScene() ? findByName(director.runningScene(), text(env, name)) : nullptr;
    if (!node) return nullptr;
    engine::Size size = node->contentSize();
    engine::Vec2 view = director.designToView(node->toWorldSpace({size.width / 2, size.height / 2}));
    jfloatArray out = env->NewFloatArray(2);
    if (!out) return nullptr;
    const jfloat xy[2] = {view.x, view.y};
    env->SetFloatArrayRegion(out, 0, 2, xy);
    return out;
}

// The engine's facade, as the game calls it: "music", "music_stop", "music_pause", "music_resume",
// "music_volume", "effect" (returns the id), "effect_pause", "effect_resume", "effect_stop",
// "effects_stop", "effects_pause", "effects_resume", "effects_volume", "url".
extern "C" JNIEXPORT jint JNICALL Java_com_quorvelstudio_Tessaly_BridgeProbe_nativeEngineCall(JNIEnv* env, jclass,
                                                                                              jstring what, jstring arg,
                                                                                              jfloat number) {
    engine::AudioEngine& audio = engine::AudioEngine::instance();
    const std::string op = text(env, what), value = text(env, arg);
    const auto id = static_cast<unsigned>(number);
    if (op == "music") audio.playBackgroundMusic(value, number != 0);
    if (op == "music_stop") audio.stopBackgroundMusic();
    if (op == "music_pause") audio.pauseBackgroundMusic();
    if (op == "music_resume") audio.resumeBackgroundMusic();
    if (op == "music_volume") audio.setBackgroundMusicVolume(number);
    if (op == "music_playing") return audio.isBackgroundMusicPlaying() ? 1 : 0;
    if (op == "effect") return static_cast<jint>(audio.playEffect(value, number != 0, 1.0f, 0.0f, 0.5f));
    if (op == "effect_pause") audio.pauseEffect(id);
    if (op == "effect_resume") audio.resumeEffect(id);
    if (op == "effect_stop") audio.stopEffect(id);
    if (op == "effects_stop") audio.stopAllEffects();
    if (op == "effects_pause") audio.pauseAllEffects();
    if (op == "effects_resume") audio.resumeAllEffects();
    if (op == "effects_volume") audio.setEffectsVolume(number);
    if (op == "url") engine::openUrl(value);
    return 0;
}

extern "C" JNIEXPORT void JNICALL Java_com_quorvelstudio_Tessaly_BridgeProbe_nativeRegisterProbe(JNIEnv* env, jclass,
                                                                                                 jstring group,
                                                                                                 jstring name) {
    NDKHelper::AddSelector(text(env, group).c_str(), text(env, name).c_str(), ndkSelector(&BridgeProbeNode::onMessage),
                           addProbe());
}

extern "C" JNIEXPORT void JNICALL Java_com_quorvelstudio_Tessaly_BridgeProbe_nativeListenForInput(JNIEnv*, jclass) {
    BridgeProbeNode* probe = addProbe();
    engine::TouchListener* touch = engine::TouchListener::create();
    touch->swallowTouches = true;
    touch->onBegan = [](const engine::Touch& t) {
        sendTouch("down", t);
        return true;
    };
    touch->onMoved = [](const engine::Touch& t) { sendTouch("move", t); };
    touch->onEnded = [](const engine::Touch& t) { sendTouch("up", t); };
    touch->onCancelled = [](const engine::Touch& t) { sendTouch("cancel", t); };
    engine::AccelerationListener* acceleration = engine::AccelerationListener::create(sendAcceleration);
    engine::KeyboardListener* keys = engine::KeyboardListener::create();
    keys->onKeyPressed = [](engine::KeyCode k) { sendKey("pressed", k); };
    keys->onKeyReleased = [](engine::KeyCode k) { sendKey("released", k); };
    engine::EventDispatcher& events = engine::EventDispatcher::instance();
    events.addTouchListener(touch, probe);
    events.addKeyboardListener(keys, probe);
    events.addAccelerationListener(acceleration, probe);
}

// The probes leave the scene and die; their registrations stay.
extern "C" JNIEXPORT void JNICALL Java_com_quorvelstudio_Tessaly_BridgeProbe_nativeRemoveProbes(JNIEnv*, jclass) {
    engine::Scene* scene = engine::Director::instance().runningScene();
    if (!scene) return;
    std::vector<engine::Node*> probes;
    for (const auto& child : scene->children())
        if (child->tag() == kProbeTag) probes.push_back(child.get());
    for (engine::Node* probe : probes) probe->removeFromParent();  // may free it: not touched again
}

extern "C" JNIEXPORT jint JNICALL Java_com_quorvelstudio_Tessaly_BridgeProbe_nativeSettingInt(JNIEnv* env, jclass,
                                                                                              jstring key,
                                                                                              jint fallback) {
    return engine::Settings::instance().getInt(text(env, key), fallback);
}

extern "C" JNIEXPORT jboolean JNICALL Java_com_quorvelstudio_Tessaly_BridgeProbe_nativeSettingBool(JNIEnv* env, jclass,
                                                                                                   jstring key) {
    return engine::Settings::instance().getBool(text(env, key)) ? JNI_TRUE : JNI_FALSE;
}
