// The scene every renderer in the peer comparison draws, described once so each draws the same
// picture: 300 rotating, alpha-blended 64×64 sprites from 20 pictures taken in interleaved order
// (sprite i shows picture i mod 20, so no two neighbours in drawing order share a picture), then ten
// endless particle systems from the game's particle files on top. 960×640 design points, y up.
//
// The particle simulation is the engine's (ParticleSystem nodes), advanced identically in every
// process; advancing is not part of a measured frame. Each frame is handed to a renderer as a list
// of instances in drawing order: a picture, a centre, a size, a clockwise rotation and a colour.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Ref.hpp"
#include "engine/render/Image.hpp"

namespace engine {
class ParticleSystem;
}

namespace peers {

constexpr int kWidth = 960, kHeight = 640;
constexpr int kSprites = 300, kSpritePictures = 20, kParticleSystems = 10;

enum class Blend : std::uint8_t { Alpha, Additive };

struct Picture {
    std::string name;
    engine::Image image;  // straight alpha
    engine::Image premultiplied;
};

struct Instance {
    int picture = 0;
    Blend blend = Blend::Alpha;
    float x = 0, y = 0;  // centre, design space (y up)
    float width = 0, height = 0;
    float rotation = 0;                               // degrees, clockwise on screen
    std::uint8_t r = 255, g = 255, b = 255, a = 255;  // straight alpha
};

struct SpritePlacement {
    float x, y;
    int picture;
};

class PeerScene {
public:
    // Loads the particle files from the asset folder; pictures and particles are ready after it.
    explicit PeerScene(const std::string& assetRoot);
    ~PeerScene();
    PeerScene(const PeerScene&) = delete;
    PeerScene& operator=(const PeerScene&) = delete;

    // One frame of virtual time (1/30 s): sprites turn, particles move.
    void advance();
    // This frame's instances in drawing order (sprites, then each system's particles).
    void instances(std::vector<Instance>& out) const;

    const std::vector<Picture>& pictures() const { return pictures_; }
    const std::vector<SpritePlacement>& sprites() const { return sprites_; }
    float spriteRotation(int sprite) const;
    // The particle systems (nodes, not in any scene unless a renderer adds them) and their pictures.
    const std::vector<engine::RefPtr<engine::ParticleSystem>>& systems() const { return systems_; }
    int systemPicture(int system) const { return systemPictures_[static_cast<std::size_t>(system)]; }
    long frame() const { return frame_; }

private:
    std::vector<Picture> pictures_;
    std::vector<SpritePlacement> sprites_;
    std::vector<engine::RefPtr<engine::ParticleSystem>> systems_;
    std::vector<int> systemPictures_;
    long frame_ = 0;
};

// Three-by-two affine corners of an instance: bottom-left, bottom-right, top-left, top-right, y up.
void corners(const Instance& in, float out[8]);

}  // namespace peers
