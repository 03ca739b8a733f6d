// SFML 2.5's graphics module: each run of instances sharing a texture and blend mode goes out as one
// sf::VertexArray of quads (SFML draws every drawable with its own call and does not merge them, so
// this is the fastest way it offers that keeps the drawing order). SFML makes its contexts through
// GLX: it needs an X display, which the driver provides with Xvfb when none is set.
#include <GLES2/gl2.h>

#include <SFML/Graphics.hpp>

#include "Peer.hpp"

namespace peers {
namespace {

class SfmlPeer : public Peer {
public:
    bool init(const PeerScene& scene, std::string* why) override {
        if (!std::getenv("DISPLAY")) {
            *why = "SFML needs an X display (Xvfb)";
            return false;
        }
        window_.create(sf::VideoMode(kWidth, kHeight), "peers", sf::Style::None);
        if (!window_.isOpen() || !window_.setActive(true)) {
            *why = "SFML could not open a window";
            return false;
        }
        for (const Picture& p : scene.pictures()) {
            sf::Image image;
            image.create(static_cast<unsigned>(p.image.width), static_cast<unsigned>(p.image.height),
                         p.image.rgba.data());
            auto texture = std::make_unique<sf::Texture>();
            if (!texture->loadFromImage(image)) {
                *why = "SFML could not make a texture";
                return false;
            }
            texture->setSmooth(true);
            textures_.push_back(std::move(texture));
        }
        vertices_.setPrimitiveType(sf::Quads);
        return true;
    }

    void drawFrame(const PeerScene& scene) override {
        scene.instances(instances_);
        window_.clear(sf::Color::Black);
        std::size_t first = 0;
        while (first < instances_.size()) {
            const Instance& head = instances_[first];
            vertices_.clear();
            std::size_t end = first;
            for (; end < instances_.size(); ++end) {
                const Instance& in = instances_[end];
                if (in.picture != head.picture || in.blend != head.blend) break;
                append(in);
            }
            sf::RenderStates states(head.blend == Blend::Additive ? sf::BlendAdd : sf::BlendAlpha);
            states.texture = textures_[static_cast<std::size_t>(head.picture)].get();
            window_.draw(vertices_, states);
            first = end;
        }
        glFinish();
    }

private:
    void append(const Instance& in) {
        float xy[8];
        corners(in, xy);
        const sf::Vector2u size = textures_[static_cast<std::size_t>(in.picture)]->getSize();
        auto w = static_cast<float>(size.x), h = static_cast<float>(size.y);
        sf::Color colour(in.r, in.g, in.b, in.a);
        // Corners bottom-left, bottom-right, top-right, top-left, flipped to y down.
        const int order[4] = {0, 1, 3, 2};
        const float uv[8] = {0, h, w, h, 0, 0, w, 0};
        for (int k : order)
            vertices_.append(sf::Vertex(sf::Vector2f(xy[k * 2], static_cast<float>(kHeight) - xy[k * 2 + 1]), colour,
                                        sf::Vector2f(uv[k * 2], uv[k * 2 + 1])));
    }

    sf::RenderWindow window_;
    std::vector<std::unique_ptr<sf::Texture>> textures_;
    sf::VertexArray vertices_;
    std::vector<Instance> instances_;
};

}  // namespace

std::unique_ptr<Peer> makeSfml() { return std::make_unique<SfmlPeer>(); }

}  // namespace peers
