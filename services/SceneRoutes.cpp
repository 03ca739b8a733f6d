// The scene table the shell hands down, and the exit popup.
#include "services/SceneRoutes.hpp"

#include "bridge/exitMenu.hpp"
#include "bridge/loadAd.hpp"
#include "engine/base/Trace.hpp"
#include "engine/scene/Scene.hpp"

namespace {

// Keeps the scene-making functions in one table that lives inside a function, so it is built on
// first use, even if install() runs during static initialisation. Each route calls its entry or,
// when that is null, goes through missing(), so callers have to expect a null scene.
SceneRoutes::Table& table() {
    static SceneRoutes::Table routes;
    return routes;
}

engine::Scene* missing(const char* route) {
    engine::logf("no scene route \"%s\" is installed; the scene stays", route);
    return nullptr;
}

}  // namespace

// Replaces the whole table: an entry left null in `routes` loses its earlier function.
void SceneRoutes::install(const Table& routes) { table() = routes; }

engine::Scene* SceneRoutes::title() { return table().title ? table().title() : missing("title"); }

engine::Scene* SceneRoutes::map() { return table().map ? table().map() : missing("map"); }

engine::Scene* SceneRoutes::level(int level) { return table().level ? table().level(level) : missing("level"); }

engine::Scene* SceneRoutes::snapshot() { return table().snapshot ? table().snapshot() : missing("snapshot"); }

engine::Node* addExitPopup(loadAd* scene) {
    if (!scene) return nullptr;
    engine::Node* popup = exitMenu::createExitMenu(nullptr, scene);
    if (!popup) return nullptr;
    popup->setGlobalZ(10);
    scene->addChild(popup, 30);
    return popup;
}
