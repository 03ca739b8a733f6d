// Layer and scene: the roots of what one screen shows. A scene carries the class name of the game
// screen it stands for (the trace names scenes by it); a layer covers the design area and scales
// about its centre while its lower-left corner stays at its position.
#pragma once

#include <string>

#include "engine/scene/Node.hpp"

namespace engine {

class Layer : public Node {
public:
    static Layer* create() { return make<Layer>(); }
    Layer();
    // Called by the game's create() after construction; false means the layer cannot be used.
    virtual bool init() { return true; }
};

class Scene : public Node {
public:
    static Scene* create(std::string className = "Scene") { return make<Scene>(std::move(className)); }
    explicit Scene(std::string className);
    const std::string& className() const { return className_; }

private:
    std::string className_;
};

}  // namespace engine
