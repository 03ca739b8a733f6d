// Particle files (Particle-Designer-style .plist): any bytes give an effect or a `warn`, and an
// effect made from a hostile file runs and draws for a second of frames without fault (numbers at
// the edges of float, negative counts and lifetimes, huge sizes and rates).
#include <cstddef>
#include <cstdint>
#include <span>

#include "FuzzSupport.hpp"
#include "engine/particles/EmbeddedTexture.hpp"
#include "engine/particles/ParticleConfig.hpp"
#include "engine/particles/ParticleSystem.hpp"
#include "engine/render/RenderQueue.hpp"
#include "engine/scene/Director.hpp"
#include "engine/scene/Scene.hpp"

namespace {

engine::Scene* stage() {
    static engine::Scene* scene = [] {
        engine::Scene* s = engine::Scene::create("FuzzScene");
        engine::Director::instance().runWithScene(s);
        return s;
    }();
    return scene;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::Scene* scene = stage();
    auto resolve = [](const std::string&) -> std::optional<engine::Image> { return engine::softDot(8); };
    std::optional<engine::ParticleConfig> config =
        engine::loadParticleConfig(std::span(data, size), "fuzz.plist", resolve);
    if (!config) return 0;
    if (config->maxParticles > engine::kMaxParticlesLimit) fuzzsupport::fail("maxParticles above its limit");
    engine::ParticleSystem* system = engine::ParticleSystem::createWithConfig(*config, "fuzz");
    scene->addChild(system);
    engine::RenderQueue queue;
    for (int frame = 0; frame < 30; ++frame) {
        engine::Director::instance().step();
        if (frame % 10 == 9) {
            queue.clear();
            system->draw(queue, engine::Affine::identity(), 1.0f, engine::Color3B::white());
        }
    }
    if (system->emitter().particles().size() > static_cast<std::size_t>(engine::kMaxParticlesLimit))
        fuzzsupport::fail("more particles alive than the limit");
    system->removeFromParent();
    engine::Director::instance().step();  // the release pool lets go of the system
    return 0;
}
