// Test-only natives for the JVM bridge test (tests/jvm), bound to the test class
// com.quorvelstudio.Tessaly.BridgeProbe. An app has no such class, so nothing can ever call them
// there, and the NDK build (proj.android/CMakeLists.txt) leaves this file out altogether.
//
// A probe is a node on the running scene (a bare scene is made when none runs) registered with
// the bridge; whatever reaches it is sent straight back to the host with SendMessageWithParams,
// so the Java side sees the whole round trip: "probeEcho" with the parameters the selector got,
// "probeTouch" and "probeKey" for input that reached its listeners.
#include <jni.h>

#include <cmath>
#include <string>
#include <vector>

#include "bridge/NDKHelper.hpp"
#include "engine/input/EventDispatcher.hpp"
#include "engine/scene/Director.hpp"
#include "engine/storage/Settings.hpp"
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

}  // namespace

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
    engine::KeyboardListener* keys = engine::KeyboardListener::create();
    keys->onKeyPressed = [](engine::KeyCode k) { sendKey("pressed", k); };
    keys->onKeyReleased = [](engine::KeyCode k) { sendKey("released", k); };
    engine::EventDispatcher& events = engine::Director::instance().eventDispatcher();
    events.addTouchListener(touch, probe);
    events.addKeyboardListener(keys, probe);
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
