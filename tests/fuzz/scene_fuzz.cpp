// Scene files (our JSON format, docs/scene-format.md): any text gives a node tree (or the magenta
// placeholder and a `warn`), and its timeline plays each of its animations, once and looping, and
// jumps to frames, without fault. Other scene files it instantiates come from the test fixtures;
// naming itself is a cycle the loader must cut.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "FuzzSupport.hpp"
#include "engine/render/Texture.hpp"
#include "engine/scene/Director.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/timeline/SceneData.hpp"
#include "engine/timeline/SceneFile.hpp"
#include "engine/timeline/Timeline.hpp"

namespace {

const std::string kFixtures = std::string(TESSALY_SOURCE_DIR) + "/tests/fixtures/scenes/";

std::string fixtureOrNothing(const std::string& name) {
    std::error_code ignored;
    std::string path = kFixtures + name;
    return name.find("..") == std::string::npos && std::filesystem::is_regular_file(path, ignored) ? path : "";
}

engine::Scene* stage() {
    static engine::Scene* scene = [] {
        engine::TextureCache::instance().setResolver(fixtureOrNothing);
        engine::Scene* s = engine::Scene::create("FuzzScene");
        engine::Director::instance().runWithScene(s);
        return s;
    }();
    return scene;
}

void steps(int n) {
    for (int i = 0; i < n; ++i) engine::Director::instance().step();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::Scene* scene = stage();
    const std::string path = fuzzsupport::writeInput("fuzz.csb", data, size);
    engine::setSceneFileResolver(
        [&path](const std::string& name) { return name == "fuzz.csb" ? path : fixtureOrNothing(name); });
    engine::Node* root = engine::loadSceneFile("fuzz.csb");
    if (!root) fuzzsupport::fail("loadSceneFile gave null");
    scene->addChild(root);
    engine::Timeline* timeline = engine::Timeline::load("fuzz.csb");
    root->runAction(timeline);
    engine::scenefile::SceneFileDataPtr parsed = engine::scenefile::sceneFileData("fuzz.csb");
    int played = 0;
    for (const engine::scenefile::Animation& a : parsed->animations) {
        if (played++ == 3) break;
        timeline->play(a.name, played % 2 == 0);
        steps(8);
    }
    timeline->gotoFrameAndPause(played * 7);
    steps(1);
    timeline->resume();
    steps(2);
    root->removeFromParent();
    steps(2);                               // stopped actions and released nodes go
    engine::setSceneFileResolver(nullptr);  // also forgets the parsed file
    return 0;
}
