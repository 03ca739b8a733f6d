// Touches and keys from the host activity, as static natives of com.quorvelstudio.Tessaly.TessalyNative:
//   nativeTouchDown / nativeTouchMove / nativeTouchUp / nativeTouchCancel(int id, float x, float y)
//       in view pixels (origin top-left, as Android's MotionEvent gives them);
//   boolean nativeKeyDown(int keyCode) / nativeKeyUp(int keyCode)
//       true when the game takes the key (only Back, KEYCODE_BACK = 4; other keys stay with Android).
// Each event is queued for the main thread and delivered at the start of the next frame, in order
// with host messages, so the activity may call from its UI thread as well as from the GL thread.
// Points become design space when delivered, with the view size of that frame.
#include <jni.h>

#include "engine/base/MainQueue.hpp"
#include "engine/input/EventDispatcher.hpp"
#include "engine/scene/Director.hpp"

namespace {

// Back, and the Escape and Delete (backspace) keys of a hardware keyboard, act as Back.
constexpr jint kKeycodeBack = 4;
constexpr jint kKeycodeEscape = 111;
constexpr jint kKeycodeDel = 67;

enum class TouchPhase { Down, Move, Up, Cancel };

void queueTouch(TouchPhase phase, int id, float x, float y) {
    engine::MainQueue::instance().post([phase, id, x, y] {
        engine::Director& director = engine::Director::instance();
        engine::Vec2 design = director.viewToDesign({x, y});
        engine::EventDispatcher& events = engine::EventDispatcher::instance();
        switch (phase) {
            case TouchPhase::Down:
                events.touchBegan(id, design);
                break;
            case TouchPhase::Move:
                events.touchMoved(id, design);
                break;
            case TouchPhase::Up:
                events.touchEnded(id, design);
                break;
            case TouchPhase::Cancel:
                events.touchCancelled(id, design);
                break;
        }
    });
}

jboolean queueKey(jint keyCode, bool pressed) {
    if (keyCode != kKeycodeBack && keyCode != kKeycodeEscape && keyCode != kKeycodeDel) return JNI_FALSE;
    engine::MainQueue::instance().post([pressed] {
        engine::EventDispatcher& events = engine::EventDispatcher::instance();
        if (pressed)
            events.keyPressed(engine::KeyCode::Back);
        else
            events.keyReleased(engine::KeyCode::Back);
    });
    return JNI_TRUE;
}

}  // namespace

extern "C" JNIEXPORT void JNICALL Java_com_quorvelstudio_Tessaly_TessalyNative_nativeTouchDown(JNIEnv*, jclass, jint id,
                                                                                               jfloat x, jfloat y) {
    queueTouch(TouchPhase::Down, id, x, y);
}

extern "C" JNIEXPORT void JNICALL Java_com_quorvelstudio_Tessaly_TessalyNative_nativeTouchMove(JNIEnv*, jclass, jint id,
                                                                                               jfloat x, jfloat y) {
    queueTouch(TouchPhase::Move, id, x, y);
}

extern "C" JNIEXPORT void JNICALL Java_com_quorvelstudio_Tessaly_TessalyNative_nativeTouchUp(JNIEnv*, jclass, jint id,
                                                                                             jfloat x, jfloat y) {
    queueTouch(TouchPhase::Up, id, x, y);
}

extern "C" JNIEXPORT void JNICALL Java_com_quorvelstudio_Tessaly_TessalyNative_nativeTouchCancel(JNIEnv*, jclass,
                                                                                                 jint id, jfloat x,
                                                                                                 jfloat y) {
    queueTouch(TouchPhase::Cancel, id, x, y);
}

extern "C" JNIEXPORT jboolean JNICALL Java_com_quorvelstudio_Tessaly_TessalyNative_nativeKeyDown(JNIEnv*, jclass,
                                                                                                 jint keyCode) {
    return queueKey(keyCode, true);
}

extern "C" JNIEXPORT jboolean JNICALL Java_com_quorvelstudio_Tessaly_TessalyNative_nativeKeyUp(JNIEnv*, jclass,
                                                                                               jint keyCode) {
    return queueKey(keyCode, false);
}
