// Our renderer drawing the peer scene as the game would: Sprite and ParticleSystem nodes in a Scene,
// drawn by the display driver through the GlRenderer (visit, sort, batch, upload, draw).
#include <GLES2/gl2.h>

#include "Peer.hpp"
#include "engine/particles/ParticleSystem.hpp"
#include "engine/render/GlContext.hpp"
#include "engine/render/GlRenderer.hpp"
#include "engine/render/Texture.hpp"
#include "engine/scene/Director.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/scene/Sprite.hpp"

namespace peers {
namespace {

class OursPeer : public Peer {
public:
    bool init(const PeerScene& scene, std::string* why) override {
        context_ = engine::GlContext::createHeadless(kWidth, kHeight, why);
        if (!context_) return false;
        renderer_ = std::make_unique<engine::GlRenderer>(kWidth, kHeight);
        engine::Director& director = engine::Director::instance();
        director.setDesignSize({kWidth, kHeight});
        director.setRenderer(renderer_.get());
        scene_ = engine::Scene::create("Peers");
        std::vector<engine::RefPtr<engine::Texture>> pictures;
        // The engine gets the straight-alpha pixels, where the bare loops upload the premultiplied
        // copy.
        for (const Picture& p : scene.pictures()) {
            engine::RefPtr<engine::Texture> t(
                new engine::Texture(p.name, p.image.width, p.image.height, p.image.rgba, false));
            // Gives back the reference held since new, leaving the RefPtr as the holder.
            t->release();
            pictures.push_back(t);
        }
        for (const SpritePlacement& s : scene.sprites()) {
            engine::Sprite* sprite =
                engine::Sprite::createWithTexture(pictures[static_cast<std::size_t>(s.picture)].get());
            sprite->setPosition(s.x, s.y);
            scene_->addChild(sprite);
            // Same order as scene.sprites(), so drawFrame can use the index here to ask for the
            // rotation of the same sprite.
            sprites_.push_back(sprite);
        }
        // The systems go above the sprites, as instances() lists them for the other renderers.
        // These are the PeerScene's own objects, not copies.
        for (const auto& system : scene.systems()) scene_->addChild(system.get(), 1);
        director.runWithScene(scene_.get());
        return true;
    }

    void drawFrame(const PeerScene& scene) override {
        // Only the angles have to be carried over: the particle nodes are the very ones that
        // PeerScene::advance updates.
        for (std::size_t i = 0; i < sprites_.size(); ++i)
            sprites_[i]->setRotation(scene.spriteRotation(static_cast<int>(i)));
        engine::Director::instance().drawFrame();
        glFinish();
    }

private:
    // Members are destroyed in reverse order, so the scene reference goes first, then the
    // renderer, and the context outlives both.
    std::unique_ptr<engine::GlContext> context_;
    std::unique_ptr<engine::GlRenderer> renderer_;
    engine::RefPtr<engine::Scene> scene_;
    std::vector<engine::Sprite*> sprites_;  // owned by the scene
};

}  // namespace

std::unique_ptr<Peer> makeOurs() { return std::make_unique<OursPeer>(); }

}  // namespace peers
