// A fresh display driver with a running scene, and helpers to step virtual time.
#pragma once

#include <gtest/gtest.h>

#include "engine/base/Trace.hpp"
#include "engine/scene/Director.hpp"

namespace enginetest {

// Resets the shared director and trace around each test, so neither scene nor recorded events
// carry over to the next, and lets a test advance the director one frame at a time.
class DirectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::instance().reset();
        engine::Trace::instance().clear();
        // Recording starts before the scene is created, so events from its creation and start are
        // kept, while those of the reset above are not.
        engine::Trace::instance().setRecording(true);
        scene = engine::Scene::create("TestScene");
        engine::Director::instance().runWithScene(scene);
    }
    void TearDown() override {
        engine::Director::instance().reset();
        engine::Trace::instance().setRecording(false);
        engine::Trace::instance().clear();
    }
    static void steps(int n) {
        for (int i = 0; i < n; ++i) engine::Director::instance().step();
    }
    static std::uint64_t frame() { return engine::Director::instance().frame(); }
    engine::Scene* scene = nullptr;
};

}  // namespace enginetest
