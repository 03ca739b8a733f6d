// SDL2's SDL_Renderer on its GLES2 back end: one SDL_RenderCopyExF per instance, colour and alpha
// modulation set when they change; SDL queues the commands and merges neighbours that share a
// texture and blend mode into one draw. Headless through SDL's offscreen video driver, which makes
// an EGL pbuffer context (Mesa's surfaceless device), or through an X display when one is set.
#include <GLES2/gl2.h>
#include <SDL2/SDL.h>

#include <cstdlib>

#include "Peer.hpp"

namespace peers {
namespace {

// Creates one static texture per scene picture in init, then turns each frame's instance list into
// SDL copy calls in list order. Textures are stored in the order of scene.pictures(), so an
// instance's picture number indexes them directly. init must have succeeded before drawFrame runs,
// and instances_ is a buffer refilled every frame.
class SdlPeer : public Peer {
public:
    // Goes from the dependents to their owners: textures, renderer, window, then SDL itself. The
    // null checks cover an init that stopped halfway.
    ~SdlPeer() override {
        for (SDL_Texture* t : textures_) SDL_DestroyTexture(t);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_Quit();
    }

    bool init(const PeerScene& scene, std::string* why) override {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
        // Naming a render driver makes SDL turn batching off by default, so it has to be requested
        // here.
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
        SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return fail(why, "SDL_Init");
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        window_ = SDL_CreateWindow("peers", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window_) return fail(why, "SDL_CreateWindow");
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
        if (!renderer_) return fail(why, "SDL_CreateRenderer");
        SDL_RendererInfo info;
        SDL_GetRendererInfo(renderer_, &info);
        // The driver hint is only a preference; SDL may fall back to another back end, whose
        // timings would not be comparable.
        if (std::string(info.name) != "opengles2") {
            *why = std::string("SDL chose the ") + info.name + " renderer, not opengles2";
            return false;
        }
        for (const Picture& p : scene.pictures()) {
            SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC,
                                               p.image.width, p.image.height);
            if (!t) return fail(why, "SDL_CreateTexture");
            // The pitch is in bytes: four per pixel, rows tightly packed.
            SDL_UpdateTexture(t, nullptr, p.image.rgba.data(), p.image.width * 4);
            SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
            textures_.push_back(t);
        }
        return true;
    }

    void drawFrame(const PeerScene& scene) override {
        scene.instances(instances_);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        for (const Instance& in : instances_) {
            SDL_Texture* t = textures_[static_cast<std::size_t>(in.picture)];
            SDL_SetTextureBlendMode(t, in.blend == Blend::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
            SDL_SetTextureColorMod(t, in.r, in.g, in.b);
            SDL_SetTextureAlphaMod(t, in.a);
            // SDL wants the top-left corner with y down. A 64-high sprite centred at y = 600 gets
            // its top edge at 640 - 600 - 32 = 8.
            SDL_FRect dst{in.x - in.width / 2, static_cast<float>(kHeight) - in.y - in.height / 2, in.width, in.height};
            SDL_RenderCopyExF(renderer_, t, nullptr, &dst, in.rotation, nullptr, SDL_FLIP_NONE);
        }
        // Hands SDL's queued commands to GL first; otherwise glFinish could return before this
        // frame's draws were even issued.
        SDL_RenderFlush(renderer_);
        glFinish();
    }

private:
    // Returns false so callers can return it directly; call it straight after the failing SDL
    // call, while SDL_GetError still describes it.
    static bool fail(std::string* why, const char* what) {
        *why = std::string(what) + ": " + SDL_GetError();
        return false;
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::vector<SDL_Texture*> textures_;
    std::vector<Instance> instances_;
};

}  // namespace

std::unique_ptr<Peer> makeSdl() { return std::make_unique<SdlPeer>(); }

}  // namespace peers
