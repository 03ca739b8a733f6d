// The fixture of the game's tests: a fresh engine (display driver, settings store, trace, audio,
// file lookup over the real assets/, the bridge's registrations, the random source at its start), virtual time stepped
// at 30 fps, touches in design space, and readers for the recorded trace. Level tests reuse it.
#pragma once

#include <gtest/gtest.h>
#include <jansson.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "bridge/GameConfig.hpp"
#include "bridge/HostChannel.hpp"
#include "bridge/NDKHelper.hpp"
#include "bridge/loadAd.hpp"
#include "engine/audio/AudioEngine.hpp"
#include "engine/base/Platform.hpp"
#include "engine/base/Trace.hpp"
#include "engine/input/EventDispatcher.hpp"
#include "engine/net/HttpClient.hpp"
#include "engine/render/Texture.hpp"
#include "engine/scene/Director.hpp"
#include "engine/storage/FileUtils.hpp"
#include "engine/storage/Settings.hpp"
#include "engine/timeline/SceneFile.hpp"
#include "services/GameRandom.hpp"
#include "services/SceneCreate.hpp"

namespace gametest {

constexpr int kFps = 30;
// The frames a wait of that many seconds takes at 30 fps (a call-back fires on the first frame whose
// time reaches its cumulative time).
inline int framesFor(double seconds) { return static_cast<int>(std::ceil(seconds * kFps - 1e-6)); }

// The smallest scene of the class chain, for tests of the shared bases.
class ProbeScene : public loadAd {
public:
    static ProbeScene* create() { return createSceneLayer<ProbeScene>(); }
};

// A host message's "calling_method_name" (or "" when the text is not an envelope).
inline std::string methodOf(const std::string& json) {
    json_error_t error;
    json_t* root = json_loads(json.c_str(), 0, &error);
    std::string name;
    if (json_t* m = root ? json_object_get(root, "calling_method_name") : nullptr)
        if (json_is_string(m)) name = json_string_value(m);
    json_decref(root);
    return name;
}

struct HostMessage {
    std::uint64_t frame;
    std::string method;
    std::string json;
};

class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetEngine();
        engine::FileUtils& files = engine::FileUtils::instance();
        files.setAssetRoot(std::string(TESSALY_SOURCE_DIR) + "/assets");
        for (const char* folder : {"Armatures", "misc", "scenes", "sounds", "starsPop", "promotion"})
            files.addSearchPath(folder);
        auto resolve = [](const std::string& name) { return engine::FileUtils::instance().fullPath(name); };
        engine::TextureCache::instance().setResolver(resolve);
        engine::AudioEngine::instance().setResolver(resolve);
        engine::setSceneFileResolver(resolve);
        // No promotion server: the splash's fetch logs and sends nothing.
        setPromotionBaseUrl("");
        engine::Trace::instance().setRecording(true);
    }

    void TearDown() override {
        resetEngine();
        engine::Trace::instance().setRecording(false);
        engine::Trace::instance().clear();
    }

    static void resetEngine() {
        engine::Director& director = engine::Director::instance();
        director.reset();
        director.setDesignSize({960, 640});
        director.setViewSize({960, 640});
        engine::EventDispatcher::instance().setAccelerometerEnabled(false);
        engine::Settings::instance().reset();
        engine::Trace::instance().clear();
        engine::AudioEngine::instance().reset();
        engine::TextureCache::instance().removeAll();
        engine::FileUtils::instance().reset();
        engine::clearSceneFileCache();
        engine::HttpClient::destroyShared();
        engine::setUrlOpener(nullptr);
        setHostMessageSink(nullptr);
        NDKHelper::RemoveAllSelectors();
        // Random picks start where a fresh run's do, whichever tests ran before in this process.
        resetGameRandom();
    }

    // --- time and input ---
    static void steps(int n) {
        for (int i = 0; i < n; ++i) engine::Director::instance().step();
    }
    static void stepTo(std::uint64_t frame) {
        while (engine::Director::instance().frame() < frame) engine::Director::instance().step();
    }
    static std::uint64_t frame() { return engine::Director::instance().frame(); }
    static engine::Scene* running() { return engine::Director::instance().runningScene(); }

    static void tap(engine::Vec2 design) {
        engine::EventDispatcher& events = engine::EventDispatcher::instance();
        events.touchBegan(1, design);
        events.touchEnded(1, design);
    }
    // The centre of the node's box, in design space: where a finger on what the node shows lands.
    static engine::Vec2 centreOf(const engine::Node* node) {
        engine::Rect box = node->boundingBox();
        return node->parent() ? node->parent()->toWorldSpace(box.center()) : box.center();
    }
    static engine::Node* find(const char* name) {
        engine::Scene* scene = running();
        return scene ? scene->findDescendant(name) : nullptr;
    }

    // --- the trace ---
    static const std::vector<engine::TraceEvent>& trace() { return engine::Trace::instance().events(); }
    static std::vector<engine::TraceEvent> eventsOf(const std::string& ev,
                                                    const std::function<bool(const engine::TraceEvent&)>& also = {}) {
        std::vector<engine::TraceEvent> out;
        for (const auto& e : trace())
            if (e.ev == ev && (!also || also(e))) out.push_back(e);
        return out;
    }
    // Events of that kind whose field `key` has the text `value`.
    static std::vector<engine::TraceEvent> eventsWith(const std::string& ev, const std::string& key,
                                                      const std::string& value) {
        return eventsOf(ev, [&](const engine::TraceEvent& e) { return e[key].asString() == value; });
    }
    // The frame of the first such event, or -1.
    static long long firstFrame(const std::string& ev, const std::string& key, const std::string& value) {
        auto found = eventsWith(ev, key, value);
        return found.empty() ? -1 : static_cast<long long>(found.front().frame);
    }
    static std::vector<HostMessage> hostMessages() {
        std::vector<HostMessage> out;
        for (const auto& e : eventsOf("host_out"))
            out.push_back({e.frame, methodOf(e["json"].asString()), e["json"].asString()});
        return out;
    }
    static std::vector<std::uint64_t> hostFrames(const std::string& method) {
        std::vector<std::uint64_t> out;
        for (const auto& m : hostMessages())
            if (m.method == method) out.push_back(m.frame);
        return out;
    }
    // The settings written, in order, as "key=value".
    static std::vector<std::string> settingWrites() {
        std::vector<std::string> out;
        for (const auto& e : eventsOf("setting")) {
            const engine::Value& v = e["value"];
            std::string text = v.type() == engine::Value::Type::Bool ? (v.asBool() ? "true" : "false")
                               : v.isNumber()                        ? std::to_string(v.asInt())
                                                                     : v.asString();
            out.push_back(e["key"].asString() + "=" + text);
        }
        return out;
    }
    static std::size_t logsContaining(const std::string& text) {
        return eventsOf(
                   "log",
                   [&](const engine::TraceEvent& e) { return e["text"].asString().find(text) != std::string::npos; })
            .size();
    }
    static std::vector<std::string> warnings() {
        std::vector<std::string> out;
        for (const auto& e : eventsOf("warn")) out.push_back(e.json);
        return out;
    }
};

}  // namespace gametest
