// The game's side of the host message bridge as the fuzz targets drive it: a running scene with a
// node that answers the messages the game registers for, echoing their parameters back to the host
// (so the conversion both ways runs), and a host sink that checks every text sent is JSON.
#pragma once

#include <jansson.h>

#include "FuzzSupport.hpp"
#include "bridge/HostChannel.hpp"
#include "bridge/NDKHelper.hpp"
#include "engine/scene/Director.hpp"
#include "engine/scene/Scene.hpp"

namespace fuzzsupport {

class EchoNode : public engine::Node {
public:
    void answer(engine::Node*, void* data) {
        if (data) SendMessageWithParams("echo", *static_cast<engine::Value*>(data));
    }
};

inline void checkSentText(const std::string& text) {
    json_error_t error;
    json_t* root = json_loadb(text.data(), text.size(), 0, &error);
    if (!root) fail("the game sent the host a text that is not JSON");
    json_decref(root);
}

// Once per process: the scene, the registrations and the channel's two ends.
inline void setUpHostRig() {
    static bool done = false;
    if (done) return;
    done = true;
    engine::Director& director = engine::Director::instance();
    engine::Scene* scene = engine::Scene::create("FuzzScene");
    auto* echo = engine::make<EchoNode>();
    scene->addChild(echo);
    director.runWithScene(scene);
    for (const char* name : {"onCloseReturn", "returnFromAD", "returnFromBanner"})
        NDKHelper::AddSelector("FuzzSelectors", name, ndkSelector(&EchoNode::answer), echo);
    setHostMessageSink(checkSentText);
    setHostMessageHandler(handleHostMessageText);
}

// The frame step that runs the call-back actions the messages queued.
inline void stepFrame() { engine::Director::instance().step(); }

}  // namespace fuzzsupport
