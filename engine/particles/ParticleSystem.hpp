// A particle effect in the scene graph: a node that runs a ParticleEmitter every frame and draws
// its particles as textured quads in its own space (so the effect moves, scales and fades with the
// node). Made from a particle file found through the file utilities; a missing or unreadable file
// is a `warn` and an empty, inactive system that draws nothing — never a null node.
// The node starts where the file's author placed the emitter (sourcePositionx/y); callers usually
// set their own position. Systems showing the same picture (the same pixels, from a file or embedded
// in any particle file) share one Texture through the texture cache, so it is uploaded once and
// their particles can go out in one draw. Main thread only.
#pragma once

#include <string>

#include "engine/particles/ParticleEmitter.hpp"
#include "engine/render/RenderQueue.hpp"
#include "engine/scene/Node.hpp"

namespace engine {

class Texture;

class ParticleSystem : public Node {
public:
    // The effect in the particle file with that asset name. Its texture file, if it needs one, is
    // looked for beside the particle file first, then as an asset name.
    static ParticleSystem* create(const std::string& plistName);
    static ParticleSystem* createWithConfig(ParticleConfig config, const std::string& name = "particles");

    ParticleSystem();
    ParticleSystem(ParticleConfig config, const std::string& name);
    ~ParticleSystem() override;

    // Clears the particles and starts emitting again.
    void resetSystem() { emitter_.fire(); }
    // Stops emitting; the live particles finish.
    void stopSystem() { emitter_.stop(); }
    // Emitting, or still showing particles.
    bool isActive() const { return emitter_.isActive(); }
    // Leave the parent once the effect has run its course (a finite duration, or stopSystem()).
    void setAutoRemoveOnFinish(bool remove) { autoRemoveOnFinish_ = remove; }
    bool isAutoRemoveOnFinish() const { return autoRemoveOnFinish_; }

    const ParticleEmitter& emitter() const { return emitter_; }
    ParticleEmitter& emitter() { return emitter_; }
    Texture* texture() const { return texture_.get(); }
    BlendMode blendMode() const { return emitter_.isAdditive() ? BlendMode::Additive : BlendMode::Premultiplied; }

    void update(Micros dt) override;
    void draw(RenderQueue& queue, const Affine& world, float opacity, Color3B color) override;

private:
    ParticleEmitter emitter_;
    RefPtr<Texture> texture_;
    bool autoRemoveOnFinish_ = false;
};

}  // namespace engine
