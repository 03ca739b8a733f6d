// Layer and scene roots, sized to the design area.
#include "engine/scene/Scene.hpp"

#include "engine/scene/Director.hpp"

namespace engine {

Layer::Layer() {
    setAnchor({0.5f, 0.5f});
    setIgnoreAnchorForPosition(true);
    setContentSize(Director::instance().designSize());
}

Scene::Scene(std::string className) : className_(std::move(className)) {
    setAnchor({0.5f, 0.5f});
    setIgnoreAnchorForPosition(true);
    setContentSize(Director::instance().designSize());
}

}  // namespace engine
