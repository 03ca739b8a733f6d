// The cache of parsed scene files and the building of node trees from them.
//
// A "file" node instantiates another scene file: its root becomes the instance node (so the other
// file's tracks, which address nodes from its root, find them below the instance), and the fields
// the instance sets override the root's. Files being instantiated form a stack; a file already on it
// (a cycle) or a stack deeper than kMaxFileDepth becomes a placeholder with a `warn`.
#include "engine/timeline/SceneFile.hpp"

#include <unordered_map>
#include <vector>

#include "engine/base/Trace.hpp"
#include "engine/particles/ParticleSystem.hpp"
#include "engine/render/Texture.hpp"
#include "engine/scene/Node.hpp"
#include "engine/scene/Sprite.hpp"
#include "engine/storage/FileUtils.hpp"
#include "engine/timeline/SceneData.hpp"
#include "engine/timeline/SceneParser.hpp"

namespace engine {
namespace {

using namespace scenefile;

constexpr std::size_t kMaxFileDepth = 8;
constexpr std::size_t kMaxFileBytes = std::size_t{16} << 20;

struct Cache {
    std::function<std::string(const std::string&)> resolver;
    std::unordered_map<std::string, SceneFileDataPtr> files;
};

Cache& cache() {
    static Cache c;
    return c;
}

SceneFileDataPtr readAndParse(const std::string& name) {
    const auto& resolver = cache().resolver;
    std::string path = resolver ? resolver(name) : FileUtils::instance().fullPath(name);
    if (path.empty()) {
        logf("scene file %s: not found", name.c_str());
        return unloadedSceneData(name);
    }
    std::string error;
    std::optional<std::string> text = FileUtils::instance().readPath(path, kMaxFileBytes, &error);
    if (!text) {
        logf("scene file %s: cannot read %s: %s", name.c_str(), path.c_str(), error.c_str());
        return unloadedSceneData(name);
    }
    return parseSceneText(name, *text);
}

// An empty node that shows a magenta square, where a scene file or an instance could not be built.
Node* placeholderNode(const std::string& name) {
    Node* node = Node::create();
    node->setName(name);
    RefPtr<Texture> magenta = TextureCache::placeholder(name);
    node->setContentSize(magenta->size());
    Sprite* mark = Sprite::createWithTexture(magenta.get());
    mark->setName("placeholder");
    mark->setPosition(magenta->size().width / 2, magenta->size().height / 2);
    node->addChild(mark);
    return node;
}

// Sets the fields the definition gives; the others keep what the node has.
void applyFields(Node* node, const NodeDef& def) {
    if (!def.name.empty()) node->setName(def.name);
    if (def.has(kPosition)) node->setPosition(def.position);
    if (def.has(kAnchor)) node->setAnchor(def.anchor);
    if (def.has(kSize)) node->setContentSize(def.size);
    if (def.has(kScale)) node->setScale(def.scale.x, def.scale.y);
    if (def.has(kRotation)) node->setRotation(def.rotation);
    if (def.has(kOpacity)) node->setOpacity(def.opacity);
    if (def.has(kVisible)) node->setVisible(def.visible);
    if (def.has(kColor)) node->setColor(def.color);
}

class TreeBuilder {
public:
    Node* buildFile(const SceneFileData& file) {
        stack_.push_back(&file);
        Node* root = buildNode(file.root);
        if (file.hasSize && !file.root.has(kSize)) root->setContentSize(file.size);
        stack_.pop_back();
        return root;
    }

private:
    Node* buildNode(const NodeDef& def) {
        Node* node = createNode(def);
        for (const NodeDef& child : def.children) node->addChild(buildNode(child), child.z);
        return node;
    }

    Node* createNode(const NodeDef& def) {
        Node* node = nullptr;
        switch (def.type) {
            case NodeType::Node:
                node = Node::create();
                break;
            case NodeType::Sprite:
                node = def.resource.empty() ? Sprite::create() : Sprite::create(def.resource);
                break;
            case NodeType::Particle:
                node = createParticles(def);
                break;
            case NodeType::File:
                node = instantiate(def);
                break;
        }
        applyFields(node, def);
        return node;
    }

    // A missing or broken particle file is the particle module's `warn` and an inactive system.
    Node* createParticles(const NodeDef& def) { return ParticleSystem::create(def.resource); }

    Node* instantiate(const NodeDef& def) {
        const std::string& file = def.resource;
        for (const SceneFileData* open : stack_) {
            if (open->name == file) {
                logf("scene file %s: instance of %s inside itself, not built", stack_.back()->name.c_str(),
                     file.c_str());
                warn("scene file", file);
                return placeholderNode(def.name);
            }
        }
        if (stack_.size() >= kMaxFileDepth) {
            logf("scene file %s: instances nested deeper than %zu files, %s not built", stack_.back()->name.c_str(),
                 kMaxFileDepth, file.c_str());
            warn("scene file", file);
            return placeholderNode(def.name);
        }
        SceneFileDataPtr data = scenefile::sceneFileData(file);
        if (!data->loaded) {
            warn("scene file", file);
            return placeholderNode(def.name);
        }
        return buildFile(*data);
    }

    std::vector<const SceneFileData*> stack_;
};

}  // namespace

namespace scenefile {

SceneFileDataPtr sceneFileData(const std::string& name) {
    auto& files = cache().files;
    auto it = files.find(name);
    if (it != files.end()) return it->second;
    SceneFileDataPtr data = readAndParse(name);
    files.emplace(name, data);
    return data;
}

}  // namespace scenefile

Node* loadSceneFile(const std::string& name) {
    SceneFileDataPtr data = scenefile::sceneFileData(name);
    if (!data->loaded) {
        warn("scene file", name);
        return placeholderNode(name);
    }
    return TreeBuilder().buildFile(*data);
}

void setSceneFileResolver(std::function<std::string(const std::string&)> resolver) {
    cache().resolver = std::move(resolver);
    cache().files.clear();
}

void clearSceneFileCache() { cache().files.clear(); }

}  // namespace engine
