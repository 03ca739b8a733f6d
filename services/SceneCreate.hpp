// How every scene class is made: create() allocates without throwing, constructs (the bases first:
// Animations re-opens the touch gate, Music reads the sound state), runs the initialiser and yields
// null when it fails; createScene() wraps the layer in an engine scene named after the class, which
// is how the trace names the screen. Every member of a scene class starts at zero, false or null
// through its declaration, so nothing here has to clear memory. Main thread only.
#pragma once

#include <new>
#include <utility>

#include "engine/base/Trace.hpp"
#include "engine/scene/Scene.hpp"

template <class Layer>
Layer* createSceneLayer() {
    Layer* layer = new (std::nothrow) Layer();
    if (!layer) return nullptr;
    if (!layer->init()) {
        layer->release();  // the only reference: destroys it
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// The same for overlays whose initialiser takes arguments (initWith(args...)).
template <class Layer, class... Args>
Layer* createSceneLayerWith(Args&&... args) {
    Layer* layer = new (std::nothrow) Layer();
    if (!layer) return nullptr;
    if (!layer->initWith(std::forward<Args>(args)...)) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

template <class Layer>
engine::Scene* createSceneWithLayer(const char* className) {
    engine::Scene* scene = engine::Scene::create(className);
    if (Layer* layer = Layer::create())
        scene->addChild(layer);
    else
        engine::logf("%s: the scene's layer could not be built; the scene stays empty", className);
    return scene;
}
