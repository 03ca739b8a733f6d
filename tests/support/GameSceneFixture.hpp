// The scene tests' fixture, on the game's shared one (GameFixture.hpp: a fresh engine over the real
// assets, the trace recorded): a writable folder of its own per test, virtual time in seconds,
// touches delivered through the main-thread queue as the host delivers them, scene changes awaited,
// and readers for what the trace says happened since a mark.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/MainQueue.hpp"
#include "engine/base/Trace.hpp"
#include "engine/input/EventDispatcher.hpp"
#include "engine/scene/Director.hpp"
#include "engine/storage/FileUtils.hpp"
#include "engine/storage/Settings.hpp"
#include "tests/support/GameFixture.hpp"

class GameSceneTest : public gametest::GameTest {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        gametest::GameTest::SetUp();
        const char* base = std::getenv("TESSALY_TEST_TMP");
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        data_ = fs::path(base && *base ? base : fs::temp_directory_path().string()) / "game-scenes" /
                (std::string(info->test_suite_name()) + "." + info->name());
        fs::remove_all(data_);
        fs::create_directories(data_);
        engine::FileUtils::instance().setWritablePath(data_.string());
    }

    static engine::Director& director() { return engine::Director::instance(); }
    static engine::Settings& settings() { return engine::Settings::instance(); }

    // --- time ---
    static void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) director().step();
    }
    static void run(double seconds) { step(static_cast<int>(seconds * director().framesPerSecond() + 0.5)); }
    static double now() { return engine::microsToSeconds(director().time()); }

    // Starts the scene and lets its entry finish (the first scene enters at once).
    static void start(engine::Scene* scene) {
        director().runWithScene(scene);
        step();
    }
    // Steps until a scene of that class runs and its fade is over (false after `within` seconds).
    static bool settleOn(const std::string& className, double within = 3.0) {
        for (int i = 0; i < static_cast<int>(within * 30); ++i) {
            engine::Scene* s = director().runningScene();
            if (s && s->className() == className && !director().inTransition()) return true;
            step();
        }
        return false;
    }
    static std::string runningScene() {
        engine::Scene* s = director().runningScene();
        return s ? s->className() : "";
    }
    // The layer a scene class puts in its scene (its first child).
    template <class Layer>
    static Layer* runningLayer() {
        engine::Scene* s = director().runningScene();
        if (!s || s->children().empty()) return nullptr;
        return dynamic_cast<Layer*>(s->children().front().get());
    }

    // --- touches, in design space, delivered like the host's (through the main-thread queue) ---
    static void touchDown(engine::Vec2 at) {
        engine::MainQueue::instance().post([at] { engine::EventDispatcher::instance().touchBegan(1, at); });
        step();
    }
    static void touchMove(engine::Vec2 at) {
        engine::MainQueue::instance().post([at] { engine::EventDispatcher::instance().touchMoved(1, at); });
        step();
    }
    static void touchUp(engine::Vec2 at) {
        engine::MainQueue::instance().post([at] { engine::EventDispatcher::instance().touchEnded(1, at); });
        step();
    }
    static void tap(engine::Vec2 at) {
        touchDown(at);
        touchUp(at);
    }
    // The centre of a node's box on screen.
    static engine::Vec2 onScreen(const engine::Node* node) {
        engine::Rect box = node->boundingBox();
        engine::Node* parent = node->parent();
        return parent ? parent->toWorldSpace(box.center()) : box.center();
    }

    // --- the trace ---
    static std::size_t mark() { return engine::Trace::instance().events().size(); }
    // Events of that kind since `from`, whose field `key` is `value` (any when key is null).
    static std::vector<engine::TraceEvent> events(const std::string& ev, std::size_t from = 0,
                                                  const char* key = nullptr, const std::string& value = "") {
        std::vector<engine::TraceEvent> out;
        const auto& all = engine::Trace::instance().events();
        for (std::size_t i = from; i < all.size(); ++i) {
            const engine::TraceEvent& e = all[i];
            if (e.ev != ev) continue;
            if (key && e[key].asString() != value) continue;
            out.push_back(e);
        }
        return out;
    }
    static bool played(const std::string& file, std::size_t from = 0) {
        return !events("effect", from, "file", file).empty();
    }
    static std::vector<std::string> effectsSince(std::size_t from) {
        std::vector<std::string> files;
        for (const engine::TraceEvent& e : events("effect", from)) files.push_back(e["file"].asString());
        return files;
    }
    // The integer values written to a setting since `from`, in order.
    static std::vector<int> intWrites(const std::string& key, std::size_t from = 0) {
        std::vector<int> values;
        for (const engine::TraceEvent& e : events("setting", from, "key", key))
            values.push_back(static_cast<int>(e["value"].asInt()));
        return values;
    }
    static std::vector<std::string> scenesSince(std::size_t from) {
        std::vector<std::string> names;
        for (const engine::TraceEvent& e : events("scene", from)) names.push_back(e["name"].asString());
        return names;
    }
    static std::vector<std::string> warningsSince(std::size_t from) {
        std::vector<std::string> names;
        for (const engine::TraceEvent& e : events("warn", from)) names.push_back(e["name"].asString());
        return names;
    }

    const std::filesystem::path& dataFolder() const { return data_; }

private:
    std::filesystem::path data_;
};
