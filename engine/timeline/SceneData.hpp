// The parsed form of a scene file: node definitions, tracks of keyframes and named animations
// (docs/scene-format.md). A file is parsed once per process and the result is shared, immutable,
// by every node tree built from it and every timeline loaded from it; building a tree or playing an
// animation reads this data and never goes back to the text.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Color.hpp"
#include "engine/base/Geometry.hpp"

namespace engine::scenefile {

enum class NodeType : std::uint8_t { Node, Sprite, Particle, File };

// Which optional fields a node definition sets; an instance of another file overrides only these.
enum Field : std::uint16_t {
    kPosition = 1 << 0,
    kAnchor = 1 << 1,
    kScale = 1 << 2,
    kRotation = 1 << 3,
    kOpacity = 1 << 4,
    kVisible = 1 << 5,
    kZ = 1 << 6,
    kSize = 1 << 7,
    kColor = 1 << 8,
};

struct NodeDef {
    NodeType type = NodeType::Node;
    std::string name;
    std::string resource;  // the picture, the particle file or the instanced scene file
    std::uint16_t fields = 0;
    Vec2 position;
    Vec2 anchor;
    Vec2 scale{1, 1};
    float rotation = 0;
    std::uint8_t opacity = 255;
    bool visible = true;
    int z = 0;
    Size size;
    Color3B color;
    std::vector<NodeDef> children;

    bool has(Field f) const { return (fields & f) != 0; }
};

enum class Property : std::uint8_t { Position, Scale, Rotation, Opacity, Visible, Picture, Color };

// The curve of the segment that starts at a key. Hold keeps the key's value until the next key.
enum class Ease : std::uint8_t { Linear, Hold, CubicInOut, ExponentialInOut, BounceInOut, SineInOut, BackOut };

struct Key {
    int frame = 0;
    std::array<float, 3> value{};  // x/y, sx/sy, degrees, opacity, visible (0/1), r/g/b
    std::string picture;           // picture keys only
    Ease ease = Ease::Linear;
};

struct Track {
    std::string path;  // relative to the node that runs the timeline; "" is that node
    Property property = Property::Position;
    std::vector<Key> keys;  // sorted by frame
};

// The keys of one track that fall inside one animation's frame range.
struct Slice {
    std::uint32_t track = 0;
    std::uint32_t keyBegin = 0, keyEnd = 0;
};

struct Animation {
    std::string name;
    int start = 0, end = 0;
    std::vector<Slice> slices;  // only the tracks with keys inside [start, end]
};

struct SceneFileData {
    std::string name;
    bool loaded = false;  // false: missing or unreadable; everything below is empty
    int fps = 60;
    bool hasSize = false;
    Size size;
    NodeDef root;
    std::vector<Track> tracks;
    std::vector<Animation> animations;  // sorted by start frame, then name

    const Animation* findAnimation(std::string_view animation) const {
        for (const auto& a : animations)
            if (a.name == animation) return &a;
        return nullptr;
    }
};

using SceneFileDataPtr = std::shared_ptr<const SceneFileData>;

// The parsed file by asset name, from the process-wide cache; parsed on first use. Never null: a
// missing or broken file gives data with loaded == false (the caller warns and falls back).
SceneFileDataPtr sceneFileData(const std::string& name);

}  // namespace engine::scenefile
