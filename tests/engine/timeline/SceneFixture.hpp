// The common set-up of the timeline module's tests: a fresh display driver with a running scene,
// scene files and pictures found in tests/fixtures/scenes/, and the trace recorded so tests can read
// the `warn` and `log` events back.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/Trace.hpp"
#include "engine/render/Texture.hpp"
#include "engine/scene/Director.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/storage/FileUtils.hpp"
#include "engine/timeline/SceneFile.hpp"

namespace timeline_test {

inline std::string fixtureDir() { return std::string(TESSALY_SOURCE_DIR) + "/tests/fixtures/scenes/"; }

inline std::string testTmpDir() {
    const char* tmp = std::getenv("TESSALY_TEST_TMP");
    return std::string(tmp ? tmp : "/tmp") + "/timeline";
}

inline std::string findAsset(const std::string& name) { return engine::FileUtils::instance().fullPath(name); }

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::instance().reset();
        engine::Trace::instance().setRecording(true);
        engine::Trace::instance().clear();
        auto& files = engine::FileUtils::instance();
        files.reset();
        files.setAssetRoot(fixtureDir());
        files.setWritablePath(testTmpDir());
        engine::setSceneFileResolver(nullptr);  // scene files through the file utilities, as in the game
        engine::TextureCache::instance().setResolver(findAsset);
        engine::TextureCache::instance().removeAll();
        scene_ = engine::Scene::create("TimelineTest");
        engine::Director::instance().runWithScene(scene_);
    }

    void TearDown() override {
        engine::Director::instance().reset();
        // The action manager lets go of stopped actions' nodes when it next runs: one more step.
        engine::Director::instance().step();
        engine::Director::instance().reset();
        engine::clearSceneFileCache();
        engine::TextureCache::instance().removeAll();
        engine::TextureCache::instance().setResolver(nullptr);
        engine::FileUtils::instance().reset();
        engine::Trace::instance().setRecording(false);
        engine::Trace::instance().clear();
    }

    static void steps(int n) {
        for (int i = 0; i < n; ++i) engine::Director::instance().step();
    }

    // Every `warn` so far, as "what:name".
    static std::vector<std::string> warnings() {
        std::vector<std::string> out;
        for (const auto& e : engine::Trace::instance().events())
            if (e.ev == "warn") out.push_back(e["what"].asString() + ":" + e["name"].asString());
        return out;
    }

    static bool logged(const std::string& text) {
        for (const auto& e : engine::Trace::instance().events())
            if (e.ev == "log" && e["text"].asString().find(text) != std::string::npos) return true;
        return false;
    }

    engine::Scene* scene_ = nullptr;
};

}  // namespace timeline_test
