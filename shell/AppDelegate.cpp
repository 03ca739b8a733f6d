// The application object: display set-up, search paths, the first scene, pause and resume.
#include "shell/AppDelegate.hpp"

#include "engine/scene/Director.hpp"
#include "engine/storage/FileUtils.hpp"
#include "engine/timeline/SceneFile.hpp"
#include "services/SettingsKeys.hpp"
#include "shell/Policy.hpp"

namespace {

GLContextAttrs& contextAttrs() {
    static GLContextAttrs attrs;
    return attrs;
}

// Searched after the asset root, in this order.
constexpr const char* kSearchPaths[] = {"Armatures", "misc", "scenes", "sounds", "starsPop", "promotion"};

}  // namespace

const GLContextAttrs& requestedGLContextAttrs() { return contextAttrs(); }

void AppDelegate::initGLContextAttrs() { contextAttrs() = GLContextAttrs{8, 8, 8, 8, 24, 8}; }

void AppDelegate::prepareEngine() {
    engine::Director& director = engine::Director::instance();
    // The view ("thisGame") is the host's window; the engine draws no frame statistics.
    director.setFramesPerSecond(30);
    // The only resolution policy of the engine is the one the game wants: stretch to fill.
    director.setDesignSize({960, 640});

    engine::FileUtils& files = engine::FileUtils::instance();
    for (const char* folder : kSearchPaths) files.addSearchPath(folder);
    engine::setSceneFileResolver([](const std::string& name) { return engine::FileUtils::instance().fullPath(name); });
}

bool AppDelegate::applicationDidFinishLaunching() {
    prepareEngine();
    engine::Scene* first = Policy::createScene();  // writes the launch settings
    setting::isAdLoaded.set(false);
    engine::Director::instance().runWithScene(first);
    return true;
}

// Drawing and every timer stop; music is left as it is.
void AppDelegate::applicationDidEnterBackground() { engine::Director::instance().pause(); }

void AppDelegate::applicationWillEnterForeground() { engine::Director::instance().resume(); }
