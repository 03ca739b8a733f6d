// The SDL2 window host: window and context, event translation, paced frame loop.
#include "proj.linux/WindowHost.hpp"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "engine/base/MainQueue.hpp"
#include "engine/render/Texture.hpp"
#include "engine/scene/Director.hpp"
#include "proj.linux/EngineSetup.hpp"
#include "proj.linux/GameStart.hpp"
#include "proj.linux/HostOverlay.hpp"
#include "proj.linux/HostSession.hpp"
#include "proj.linux/Recorder.hpp"
#include "proj.linux/Screenshots.hpp"
#include "proj.linux/SimulatedHost.hpp"
#include "proj.linux/WindowTools.hpp"

#include "engine/input/EventDispatcher.hpp"
#include "engine/render/GlContext.hpp"
#include "engine/render/GlRenderer.hpp"

namespace host {
namespace {

using Clock = std::chrono::steady_clock;

// Runs the game in an SDL window. WindowHost::run starts SDL and opens the window, runInWindow
// builds the renderer, session and tools around it, and runFrames repeats one cycle: read events,
// step the director, draw the overlay, swap, wait. EventPump does not call the game's input
// handlers directly but posts each input to the main queue, and hands the same input to the
// recorder when there is one. Lifetimes are nested and matter: the session objects go first, then
// the renderer and context, then this struct's window, and SDL last.
struct Window {
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    int width = 960, height = 640;  // drawable pixels
    ~Window() {
        // The context was made for this window, so it is deleted before it. Either pointer may
        // still be null when opening failed half-way.
        if (gl) SDL_GL_DeleteContext(gl);
        if (window) SDL_DestroyWindow(window);
    }
};

bool openWindow(Window& w, const GlAttributes& attrs, bool fast, std::string* error) {
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    // SDL reads these attributes when it creates the window and the context, so they all have to
    // be set before SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, attrs.red);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, attrs.green);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, attrs.blue);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, attrs.alpha);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, attrs.depth);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, attrs.stencil);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    w.window = SDL_CreateWindow("Tessaly", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 640,
                                SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w.window) {
        *error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    w.gl = SDL_GL_CreateContext(w.window);
    // On failure the window stays in w, and its destructor closes it.
    if (!w.gl || SDL_GL_MakeCurrent(w.window, w.gl) != 0) {
        *error = std::string("cannot make a GLES2 context for the window: ") + SDL_GetError();
        return false;
    }
    // With an interval of 1 the swap waits for the screen's refresh, which would hold back a
    // --fast run.
    SDL_GL_SetSwapInterval(fast ? 0 : 1);
    // On a high-DPI screen the drawable can be larger than the 960×640 asked for, so the real size
    // is read back.
    SDL_GL_GetDrawableSize(w.window, &w.width, &w.height);
    return true;
}

// Window coordinates (points) to drawable pixels to design space.
engine::Vec2 toDesign(const Window& w, int x, int y) {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(w.window, &ww, &wh);
    // A click at x = 480 in a window 960 wide with a drawable 1920 wide becomes pixel 960. A
    // window size of zero is replaced by 1 to avoid dividing by it.
    engine::Vec2 pixels{static_cast<float>(x) * static_cast<float>(w.width) / static_cast<float>(ww > 0 ? ww : 1),
                        static_cast<float>(y) * static_cast<float>(w.height) / static_cast<float>(wh > 0 ? wh : 1)};
    return engine::Director::instance().viewToDesign(pixels);
}

void post(std::function<void(engine::EventDispatcher&)> input) {
    // The dispatcher is looked up when the queue runs the closure, not here; the input is moved in
    // because it outlives this call.
    engine::MainQueue::instance().post([input = std::move(input)] { input(engine::EventDispatcher::instance()); });
}

// What the game is handed goes into the recording too, with the frame whose step delivers it.
void record(Recorder* recorder, RecordedInput::Kind kind, engine::Vec2 at = {}) {
    if (recorder) recorder->add(kind, engine::Director::instance().frame(), at);
}

bool isBackKey(SDL_Keycode k) { return k == SDLK_ESCAPE || k == SDLK_BACKSPACE || k == SDLK_AC_BACK; }

// Translates the window's events; the game sees them at the start of the next frame.
class EventPump {
public:
    EventPump(Window& w, GameStart& game, HostSession& session, const SimulatedHost& simulated, Recorder* recorder)
        : w_(w), game_(game), session_(session), simulated_(simulated), recorder_(recorder) {}
    void poll();
    std::function<void(int, int)> onResize;

private:
    void window(const SDL_WindowEvent& e);
    void mouse(const SDL_Event& e);
    Window& w_;
    GameStart& game_;
    HostSession& session_;
    const SimulatedHost& simulated_;
    Recorder* recorder_;
    // Set by an accepted press and cleared by its release; moves and releases without it are
    // dropped, so the game gets touches as whole began-to-ended sequences.
    bool mouseDown_ = false;
    bool backDown_ = false;  // Escape and Backspace are one Back key: pressed once, released once
    bool minimised_ = false;
};

void EventPump::poll() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                // This does not break the loop: the remaining events are still read, and runFrames
                // stops once afterFrame returns false.
                session_.requestStop("the window was closed");
                break;
            case SDL_WINDOWEVENT:
                window(e.window);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
            case SDL_MOUSEMOTION:
                mouse(e);
                break;
            case SDL_KEYDOWN:
                // Holding the key makes SDL send repeated key-downs, and backDown_ swallows them.
                // If Escape and Backspace are both held, the first press counts and the first
                // release ends it.
                if (isBackKey(e.key.keysym.sym) && !backDown_) {
                    backDown_ = true;
                    record(recorder_, RecordedInput::KeyDown);
                    post([](auto& d) { d.keyPressed(engine::KeyCode::Back); });
                }
                break;
            case SDL_KEYUP:
                if (isBackKey(e.key.keysym.sym) && backDown_) {
                    backDown_ = false;
                    record(recorder_, RecordedInput::KeyUp);
                    post([](auto& d) { d.keyReleased(engine::KeyCode::Back); });
                }
                break;
            default:
                break;
        }
    }
}

void EventPump::window(const SDL_WindowEvent& e) {
    if (e.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        // The size is read from the drawable because the event carries window units, which differ
        // from pixels on a high-DPI screen. w_ has to be current, as toDesign scales later clicks
        // by it.
        SDL_GL_GetDrawableSize(w_.window, &w_.width, &w_.height);
        engine::Director::instance().setViewSize({static_cast<float>(w_.width), static_cast<float>(w_.height)});
        if (onResize) onResize(w_.width, w_.height);
    } else if (e.event == SDL_WINDOWEVENT_MINIMIZED && !minimised_) {
        // The flag pairs the two calls: a repeated minimise event, or a restore with no minimise
        // before it, does not reach the game.
        minimised_ = true;
        game_.enterBackground();
    } else if (e.event == SDL_WINDOWEVENT_RESTORED && minimised_) {
        minimised_ = false;
        game_.enterForeground();
    }
}

void EventPump::mouse(const SDL_Event& e) {
    if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT && !mouseDown_) {
        // Returning before mouseDown_ is set also drops the moves and the release of this press. A
        // touch that began before the ad came up still gets its moves and its end, so the game is
        // not left with a finger down.
        if (simulated_.interstitialShowing()) return;  // the ad covers the game
        mouseDown_ = true;
        engine::Vec2 p = toDesign(w_, e.button.x, e.button.y);
        // The recorder and the game get the same converted point, so the recording holds
        // design-space coordinates that do not depend on the window's size.
        record(recorder_, RecordedInput::Down, p);
        post([p](auto& d) { d.touchBegan(0, p); });
    } else if (e.type == SDL_MOUSEMOTION && mouseDown_) {
        engine::Vec2 p = toDesign(w_, e.motion.x, e.motion.y);
        record(recorder_, RecordedInput::Move, p);
        post([p](auto& d) { d.touchMoved(0, p); });
    } else if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
        mouseDown_ = false;
        engine::Vec2 p = toDesign(w_, e.button.x, e.button.y);
        record(recorder_, RecordedInput::Up, p);
        post([p](auto& d) { d.touchEnded(0, p); });
    }
}

// Waits for the next frame's moment; after a long stall it starts counting again from now
// instead of rushing through the missed frames.
void pace(Clock::time_point& next) {
    // Advancing from the previous target rather than from now keeps small delays from adding up.
    // One step is 1000000 / 30 = 33333 microseconds.
    next += std::chrono::microseconds(engine::kMicrosPerSecond / 30);
    Clock::time_point now = Clock::now();
    // A target 100 ms in the past is kept, and the next few frames run without sleeping until they
    // catch up; one 300 ms in the past is replaced by now.
    if (next < now - std::chrono::milliseconds(250)) next = now;
    if (next > now) std::this_thread::sleep_until(next);
}

// A shown frame runs the frame steps the developer tools ask for: one, four at ×4, or none while
// paused (the last frame is drawn again; a closed window still ends the run).
void runFrames(const Options& options, Window& w, EventPump& events, HostSession& session, SimulatedHost& simulated,
               WindowTools& tools, const std::function<void(std::uint64_t)>& frameHook) {
    engine::Director& director = engine::Director::instance();
    Clock::time_point next = Clock::now();
    bool going = true;
    while (going) {
        if (frameHook) frameHook(director.frame());
        // Events are read before the steps, so the inputs they post are already queued when
        // director.step runs.
        events.poll();
        int steps = tools.beginFrame();
        // The check on going ends a batch early: if the second of four steps finishes the run, the
        // other two are skipped.
        for (int i = 0; i < steps && going; ++i) {
            session.beforeFrame();
            director.step();
            // Drawn after the step, so that the banner and the interstitial card lie over the
            // game's picture.
            drawHostOverlay(simulated);
            going = session.afterFrame();
        }
        if (steps == 0) {
            tools.redraw(simulated);
            going = session.afterFrame();
        }
        tools.endFrame();
        SDL_GL_SwapWindow(w.window);
        // The wait comes after the swap, so a finished frame is handed over without sitting out
        // the delay first.
        if (!options.fast) pace(next);
    }
}

// Written however the run ended: a limit, the game's exit, the window closed (also by a signal:
// SDL turns SIGINT and SIGTERM into a quit).
void saveRecording(const Recorder& recorder) {
    std::string error;
    std::uint64_t frames = engine::Director::instance().frame();
    if (recorder.write(frames, &error))
        std::fprintf(stderr, "tessaly: recorded %zu inputs over %llu frames into %s\n", recorder.inputs().size(),
                     static_cast<unsigned long long>(frames), recorder.path().c_str());
    else
        std::fprintf(stderr, "tessaly: --record: cannot write %s: %s\n", recorder.path().c_str(), error.c_str());
}

// The engine context and renderer on the window's context, then the frame loop.
int runInWindow(const Options& options, GameStart& game, Window& w, SimulatedHost& simulated,
                const std::function<void(std::uint64_t)>& frameHook) {
    engine::Director& director = engine::Director::instance();
    director.setViewSize({static_cast<float>(w.width), static_cast<float>(w.height)});
    std::string reason;
    // When this fails the run goes on without a renderer: the reason is printed, and the game
    // still steps and takes input.
    std::unique_ptr<engine::GlContext> context = engine::GlContext::adoptCurrent(&reason);
    std::unique_ptr<engine::GlRenderer> renderer;
    if (context) {
        renderer = std::make_unique<engine::GlRenderer>(w.width, w.height);
        director.setRenderer(renderer.get());
    } else {
        std::fprintf(stderr, "tessaly: drawing nothing: %s\n", reason.c_str());
    }
    // Stays 1 when prepare or launch fails; the loop's end replaces it with the session's code as
    // adjusted by the tools.
    int code = 1;
    {
        // This block makes sure that the screenshots, session, recorder, event pump and tools are
        // destroyed before the director is reset and the GL context goes away. Inside it, later
        // objects hold references to earlier ones, so the order of declaration matters too.
        Screenshots shots(options.screenshotDir, [] { return grabFrame(); });
        HostSession session(options, defaultSourceRoot(), shots);
        std::unique_ptr<Recorder> recorder;
        if (!options.recordFile.empty()) recorder = std::make_unique<Recorder>(options.recordFile);
        EventPump events(w, game, session, simulated, recorder.get());
        WindowTools tools(w.window, options, shots);
        // Captures context and renderer by reference; both are declared outside the block and so
        // outlive the pump. Either may be null when drawing is off.
        events.onResize = [&](int width, int height) {
            if (context) context->resize(width, height);
            if (renderer) renderer->setViewport(width, height);
        };
        // The session is prepared first, so a failure there ends the run before the game is
        // launched.
        if (!session.prepare()) {
            std::fprintf(stderr, "tessaly: %s\n", session.error().c_str());
        } else if (!tools.launch(game)) {
            std::fprintf(stderr, "tessaly: the game did not start\n");
        } else {
            runFrames(options, w, events, session, simulated, tools, frameHook);
            if (recorder) saveRecording(*recorder);
            session.printSummary();
            code = tools.exitCode(session.exitCode());
        }
    }
    // The order matters: the director lets go of its renderer before that is destroyed, and the
    // cached textures are dropped while the GL context still exists. The context goes last because
    // the renderer was built on it.
    director.reset();
    director.setRenderer(nullptr);
    engine::TextureCache::instance().removeAll();
    renderer.reset();
    context.reset();
    return code;
}

}  // namespace

// SDL falls back to drivers that draw nowhere when no display answers; a window there would play
// unseen until killed. Checked before the engine opens audio, so a refused run makes no noise.
bool canReachDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as missing.
    if (!(x && *x) && !(wayland && *wayland)) {
        std::fprintf(stderr, "tessaly: no display ($DISPLAY is not set); use --headless\n");
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "tessaly: cannot start SDL video: %s; use --headless\n", SDL_GetError());
        return false;
    }
    // The name is copied while video is still running, because after the subsystem quits there is
    // no current driver to ask about. This start is a probe: run starts video again for itself.
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (driver != "offscreen" && driver != "dummy") return true;
    std::fprintf(stderr,
                 "tessaly: no display can be reached (DISPLAY=\"%s\", WAYLAND_DISPLAY=\"%s\"): SDL chose its "
                 "\"%s\" video driver, which shows nothing; use --headless\n",
                 x ? x : "", wayland ? wayland : "", driver.c_str());
    return false;
}

int WindowHost::run(const Options& options) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "tessaly: cannot start SDL video: %s\n", SDL_GetError());
        return 1;
    }
    GameStart game;
    // The colour, depth and stencil sizes come from the game and are needed before the window
    // exists, so the game object is made first.
    GlAttributes attrs = game.initGLContextAttrs();
    int code = 1;
    {
        Window w;
        std::string error;
        if (!openWindow(w, attrs, options.fast, &error)) {
            std::fprintf(stderr, "tessaly: %s (try --headless)\n", error.c_str());
        } else {
            code = runInWindow(options, game, w, simulated_, frameHook_);
        }
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return code;
}

}  // namespace host
