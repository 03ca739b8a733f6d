// The headless run: off-screen context, then the frame loop as fast as it goes.
#include "proj.linux/HeadlessHost.hpp"

#include <cstdio>
#include <memory>

#include "engine/base/Trace.hpp"
#include "engine/render/Texture.hpp"
#include "engine/scene/Director.hpp"
#include "proj.linux/EngineSetup.hpp"
#include "proj.linux/FramesInFlight.hpp"
#include "proj.linux/GameStart.hpp"
#include "proj.linux/HostOverlay.hpp"
#include "proj.linux/HostSession.hpp"
#include "proj.linux/ScenePreview.hpp"
#include "proj.linux/Screenshots.hpp"

#include "engine/render/GlContext.hpp"
#include "engine/render/GlRenderer.hpp"

namespace host {
namespace {
constexpr int kViewWidth = 960;
constexpr int kViewHeight = 640;

// With --scene: the preview, shown in place of the game, with a screenshot at every reload and
// every second of virtual time (the pictures of a headless preview).
std::unique_ptr<ScenePreview> makePreview(const Options& options, Screenshots& shots) {
    if (options.sceneFile.empty()) return nullptr;
    auto preview = std::make_unique<ScenePreview>(options.sceneFile, options.playAnimation,
                                                  options.traceFile == "-" ? stderr : stdout);
    preview->setShotHandler([&shots](const std::string& name) { shots.request(name); }, true);
    return preview;
}

// A preview whose file is broken at start waits for a good version; the run goes on.
bool startPreview(GameStart& game, ScenePreview& preview) {
    game.prepareEngine();
    preview.start();
    return true;
}
}  // namespace

int HeadlessHost::run(const Options& options) {
    GameStart game;
    game.initGLContextAttrs();
    engine::Director& director = engine::Director::instance();
    director.setViewSize({kViewWidth, kViewHeight});
    std::string reason;
    std::unique_ptr<engine::GlContext> context;
    if (!options.noDraw) context = engine::GlContext::createHeadless(kViewWidth, kViewHeight, &reason);
    std::unique_ptr<engine::GlRenderer> renderer;
    if (context) {
        renderer = std::make_unique<engine::GlRenderer>(kViewWidth, kViewHeight);
        director.setRenderer(renderer.get());
    } else if (!options.noDraw) {
        engine::warn("off-screen GL context", reason);
        std::fprintf(stderr, "tessaly: running without a renderer: %s\n", reason.c_str());
    }
    std::unique_ptr<FramesInFlight> frames;
    if (context) frames = std::make_unique<FramesInFlight>();
    int code = 0;
    {
        // Drawing on demand, a screenshot draws its frame (with the host's overlay) before it reads it.
        bool onDemand = drawsOnDemand(options) && context;
        director.setDrawsEveryFrame(!onDemand);
        Screenshots shots(options.screenshotDir, [this, onDemand] {
            if (onDemand) {
                engine::Director::instance().drawFrame();
                drawHostOverlay(simulated_);
            }
            return grabFrame();
        });
        HostSession session(options, defaultSourceRoot(), shots);
        std::unique_ptr<ScenePreview> preview = makePreview(options, shots);
        if (!session.prepare()) {
            std::fprintf(stderr, "tessaly: %s\n", session.error().c_str());
            code = 1;
        } else if (!(preview ? startPreview(game, *preview) : game.launch())) {
            std::fprintf(stderr, "tessaly: the game did not start\n");
            code = 1;
        } else {
            do {
                if (preview) preview->poll(director.time());
                session.beforeFrame();
                director.step();
                if (!onDemand) drawHostOverlay(simulated_);
                // Nothing presents an off-screen frame: without a flush and a bound on the frames
                // the driver still works on, Mesa keeps queueing them (about 0.65 MB a frame).
                if (frames) frames->frameIssued();
            } while (session.afterFrame());
            session.printSummary();
            code = preview && preview->loads() == 0 ? 1 : session.exitCode();
        }
    }
    // Scenes and pictures go while their GL context still exists.
    frames.reset();
    director.reset();
    director.setRenderer(nullptr);
    engine::TextureCache::instance().removeAll();
    renderer.reset();
    context.reset();
    return code;
}

}  // namespace host
