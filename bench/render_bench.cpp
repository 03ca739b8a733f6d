// Frame cost of the renderer on a 960×640 scene: 300 rotating sprites from 20 pictures and 10
// endless particle systems from the game's particle files, drawn headless through EGL.
//   EngineFrame      the display driver's full step (update + draw) + glFinish
//   EngineDrawOnly   drawing the frame only (visit, sort, batch, upload, draw) + glFinish
//   HandWrittenGles2 a minimal hand-written GLES2 loop drawing the same quads in the same runs
//                    (one program, one vertex upload, one draw per run of a picture) + glFinish
// Each runs twice: /0 draws the full screen; /1 clips every draw to one pixel (scissor), which
// leaves the cost of preparing and issuing the draws without the software rasteriser's fill.
// Draw calls and quads per frame are reported as counters; the ratios to the hand-written loop
// are printed at the end.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/actions/Actions.hpp"
#include "engine/particles/ParticleSystem.hpp"
#include "engine/render/GlContext.hpp"
#include "engine/render/GlRenderer.hpp"
#include "engine/render/ShaderProgram.hpp"
#include "engine/render/TextureStore.hpp"
#include "engine/scene/Director.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/scene/Sprite.hpp"
#include "engine/storage/FileUtils.hpp"

namespace {

// Times three ways of drawing one shared scene, which world() builds on first use together with
// its GL context and renderer. The two engine benchmarks drive that scene through the Director,
// while handLoop() records its render commands once into flat arrays that drawHandLoop() replays.
// Because they all share one GL context, each benchmark has to leave state the next can work with.
// RatioReporter collects the times as runs finish and divides them by the hand-written ones at the
// end.
constexpr int kSprites = 300, kPictures = 20, kParticleSystems = 10;

// A null renderer means that no context could be made; each benchmark tests for that before its
// first GL call.
struct World {
    std::unique_ptr<engine::GlContext> context;
    std::unique_ptr<engine::GlRenderer> renderer;
    engine::RefPtr<engine::Scene> scene;
    std::vector<engine::RefPtr<engine::Texture>> pictures;
};

// Draws an opaque disc of radius 30 on a transparent 64×64 square, tinted by index. With indices
// up to 19 the channels stay in a byte: 19 * 12 = 228 for red, and blue peaks at 63 * 4 = 252.
engine::RefPtr<engine::Texture> makePicture(int index) {
    std::vector<std::uint8_t> px(64 * 64 * 4);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            std::size_t i = (static_cast<std::size_t>(y) * 64 + static_cast<std::size_t>(x)) * 4;
            bool inside = (x - 32) * (x - 32) + (y - 32) * (y - 32) < 30 * 30;
            px[i] = static_cast<std::uint8_t>(index * 12);
            px[i + 1] = static_cast<std::uint8_t>(255 - index * 12);
            px[i + 2] = static_cast<std::uint8_t>(x * 4);
            px[i + 3] = inside ? 255 : 0;
        }
    engine::RefPtr<engine::Texture> t(
        new engine::Texture("bench" + std::to_string(index), 64, 64, std::move(px), false));
    // Gives up the reference that came with new, leaving the texture to the RefPtr.
    t->release();
    return t;
}

// Builds the world on the first call and returns the same one afterwards. If the context fails,
// the half-filled world is still returned, so callers can skip instead of crashing.
World* world() {
    static World* w = [] {
        auto* made = new World();
        std::string error;
        made->context = engine::GlContext::createHeadless(960, 640, &error);
        if (!made->context) {
            std::fprintf(stderr, "render_bench: no headless EGL context: %s\n", error.c_str());
            return made;
        }
        made->renderer = std::make_unique<engine::GlRenderer>(960, 640);
        auto& director = engine::Director::instance();
        director.setRenderer(made->renderer.get());
        // Has to come before the particle systems are created below, since their file names are
        // relative.
        engine::FileUtils::instance().setAssetRoot(std::string(TESSALY_SOURCE_DIR) + "/assets");
        made->scene = engine::Scene::create("Bench");
        for (int i = 0; i < kPictures; ++i) made->pictures.push_back(makePicture(i));
        // Pictures in runs of 15, as a scene's layers tend to be.
        for (int i = 0; i < kSprites; ++i) {
            // Integer division by 15 gives sprites 0 to 14 picture 0, 15 to 29 picture 1, and
            // sprite 299 picture 19. kSprites must stay a multiple of kPictures, or the index
            // could run past the last picture.
            engine::Sprite* s = engine::Sprite::createWithTexture(
                made->pictures[static_cast<std::size_t>(i / (kSprites / kPictures))].get());
            // Scatters the centres repeatably within x 20 to 939 and y 20 to 619. Sprite 30 lands
            // at 1110 % 920 + 20 = 210 and 1590 % 600 + 20 = 410.
            s->setPosition(static_cast<float>((i * 37) % 920 + 20), static_cast<float>((i * 53) % 600 + 20));
            s->runAction(engine::repeatForever(engine::rotateBy(2.0, 360)));
            made->scene->addChild(s);
        }
        const char* files[] = {"particles/dressSparkleR.plist", "particles/effect_touxiang_star.plist",
                               "particles/heartFall.plist",     "particles/moveParticle.plist",
                               "particles/onPodium.plist",      "particles/tinySound.plist"};
        // Ten systems share six files, so the first four files are used twice. They stand 96
        // points apart, from x = 48 to x = 912.
        for (int i = 0; i < kParticleSystems; ++i) {
            engine::ParticleSystem* p = engine::ParticleSystem::create(files[i % 6]);
            p->setPosition(static_cast<float>(96 * i + 48), 320);
            made->scene->addChild(p, 1);
        }
        director.runWithScene(made->scene.get());
        for (int i = 0; i < 60; ++i) director.step();  // particles fill up
        return made;
    }();
    return w;
}

// Arg 1: every draw clipped to one pixel.
struct Clip {
    // Needs a current GL context, so it is constructed after the renderer check. The scissor also
    // limits glClear, which keeps the clear's fill out of the /1 timings too.
    explicit Clip(const benchmark::State& state) : on(state.range(0) == 1) {
        if (!on) return;
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 1, 1);
    }
    ~Clip() {
        if (on) glDisable(GL_SCISSOR_TEST);
    }
    bool on;
};

// Reads the statistics of the last frame only, not an average, and is called after the timed loop.
void countFrame(benchmark::State& state) {
    const engine::FrameStats& s = world()->renderer->lastFrameStats();
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["quads"] = s.quads;
}

void EngineFrame(benchmark::State& state) {
    if (!world()->renderer) return state.SkipWithError("no headless EGL context");
    Clip clip(state);
    for (auto _ : state) {
        // Updates as well as draws, so the scene keeps changing between iterations and stays
        // changed for later benchmarks.
        engine::Director::instance().step();
        glFinish();
    }
    countFrame(state);
}

void EngineDrawOnly(benchmark::State& state) {
    if (!world()->renderer) return state.SkipWithError("no headless EGL context");
    Clip clip(state);
    for (auto _ : state) {
        engine::Director::instance().drawFrame();
        glFinish();
    }
    countFrame(state);
}

// --- the hand-written loop ---------------------------------------------------------------

struct HandLoop {
    // Neighbouring quads that can go out in one draw call; its first vertex is not stored but
    // follows from the quads of the runs before it.
    struct Run {
        GLuint texture;
        engine::BlendMode blend;
        GLsizei quads;
    };
    GLuint program = 0, vbo = 0, ibo = 0;
    GLint mvp = -1;
    bool allocated = false;
    std::vector<float> vertices;  // x, y, u, v, rgba packed into a float's bytes
    std::vector<Run> runs;
};

// The quads of one engine frame, in draw order, as plain arrays.
HandLoop* handLoop() {
    // The recording is made once and then frozen: rotations and particles stay as they were at the
    // first call, while the engine's scene may move on.
    static HandLoop* h = [] {
        auto* made = new HandLoop();
        engine::RenderQueue queue;
        world()->scene->visit(queue, engine::Affine::identity(), 1.0f, engine::Color3B::white());
        std::vector<const engine::RenderCommand*> sorted;
        for (const auto& c : queue.commands()) sorted.push_back(&c);
        // Must be stable: commands with equal globalZ keep their visit order, on which the overlap
        // of blended quads depends.
        std::stable_sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->globalZ < b->globalZ; });
        for (const engine::RenderCommand* c : sorted) {
            bool premultiplied = c->blend == engine::BlendMode::Premultiplied;
            GLuint texture = engine::TextureStore::instance().nameFor(*c->texture, premultiplied);
            // Only neighbours merge, so draw order is kept: textures A A B A give three runs of 2,
            // 1 and 1 quads.
            if (made->runs.empty() || made->runs.back().texture != texture || made->runs.back().blend != c->blend)
                made->runs.push_back({texture, c->blend, 0});
            ++made->runs.back().quads;
            for (const engine::QuadVertex& v : c->vertices) {
                float colour;
                // Copies the four colour bytes unconverted into a float slot; the attribute at
                // offset 16 reads them back as bytes.
                std::memcpy(&colour, &v.color, 4);
                made->vertices.insert(made->vertices.end(), {v.position.x, v.position.y, v.uv.x, v.uv.y, colour});
            }
        }
        engine::ShaderProgram* p = engine::ShaderProgram::standard();
        p->prepare();
        made->program = p->glName();
        made->mvp = p->mvpLocation();
        std::vector<std::uint16_t> indices;
        // 16000 quads use 64000 vertices, so the highest index, 63999, still fits 16 bits. Quad 1
        // gets 4, 5, 6, 6, 5, 7. Every run draws from the start of this table, so no single run
        // may exceed 16000 quads.
        for (std::uint16_t q = 0; q < 16000; ++q) {
            std::uint16_t v = static_cast<std::uint16_t>(q * 4);
            indices.insert(indices.end(), {v, static_cast<std::uint16_t>(v + 1), static_cast<std::uint16_t>(v + 2),
                                           static_cast<std::uint16_t>(v + 2), static_cast<std::uint16_t>(v + 1),
                                           static_cast<std::uint16_t>(v + 3)});
        }
        glGenBuffers(1, &made->vbo);
        glGenBuffers(1, &made->ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, made->ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 2), indices.data(),
                     GL_STATIC_DRAW);
        return made;
    }();
    return h;
}

void drawHandLoop(HandLoop& h) {
    // Column-major orthographic matrix that maps x 0 to 960 and y 0 to 640 onto -1 to 1; x = 480
    // becomes 0.
    static const float projection[16] = {2.0f / 960, 0, 0, 0, 0, 2.0f / 640, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
    glBindFramebuffer(GL_FRAMEBUFFER, world()->context->screenFramebuffer());
    glViewport(0, 0, 960, 640);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(h.program);
    glUniformMatrix4fv(h.mvp, 1, GL_FALSE, projection);
    glBindBuffer(GL_ARRAY_BUFFER, h.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, h.ibo);
    auto bytes = static_cast<GLsizeiptr>(h.vertices.size() * 4);
    // Storage is allocated on the first draw only; later frames overwrite it, which works because
    // the recorded vertices never change in size.
    if (!h.allocated) glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_DYNAMIC_DRAW);
    h.allocated = true;
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, h.vertices.data());
    glEnable(GL_BLEND);
    for (GLuint slot : {0u, 1u, 2u}) glEnableVertexAttribArray(slot);
    GLsizei first = 0;
    for (const HandLoop::Run& r : h.runs) {
        // Additive multiplies by source alpha in the blend, matching the texture requested without
        // premultiplying; the other branch expects colour already multiplied by alpha.
        if (r.blend == engine::BlendMode::Additive)
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        else
            glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBindTexture(GL_TEXTURE_2D, r.texture);
        // Four vertices of 20 bytes per quad: a run after 15 quads starts at byte 1200. Moving the
        // attribute pointers stands in for a base vertex, which GLES2 draws lack, and lets each
        // run use indices from 0.
        auto base = static_cast<std::uintptr_t>(first) * 4 * 20;
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<const void*>(base));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<const void*>(base + 8));
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 20, reinterpret_cast<const void*>(base + 16));
        glDrawElements(GL_TRIANGLES, r.quads * 6, GL_UNSIGNED_SHORT, nullptr);
        first += r.quads;
    }
}

void HandWrittenGles2(benchmark::State& state) {
    if (!world()->renderer) return state.SkipWithError("no headless EGL context");
    HandLoop& h = *handLoop();
    Clip clip(state);
    for (auto _ : state) {
        drawHandLoop(h);
        glFinish();
    }
    GLsizei quads = 0;
    for (const auto& r : h.runs) quads += r.quads;
    state.counters["draw_calls"] = static_cast<double>(h.runs.size());
    state.counters["quads"] = quads;
    // The loop changed program, buffers, textures and blending behind the renderer's back, so
    // whatever it remembers of GL state no longer holds for the next engine frame.
    world()->renderer->invalidateState();
}

BENCHMARK(EngineFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Arg(0)->Arg(1);
BENCHMARK(EngineDrawOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Arg(0)->Arg(1);
BENCHMARK(HandWrittenGles2)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Arg(0)->Arg(1);

// Keeps each benchmark's time per iteration (or its median over repetitions), so the ratios to
// the hand-written loop can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            // Without repetitions the plain run is kept; with them only the median aggregate is,
            // so individual repetitions don't overwrite each other under the same key.
            bool single = r.run_type == Run::RT_Iteration && r.repetitions <= 1;
            bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if ((single || median) && !r.error_occurred)
                times_[{r.run_name.function_name, r.run_name.args}] = {r.GetAdjustedRealTime(), r.GetAdjustedCPUTime()};
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const auto& [key, t] : times_) {
            // Looks up the hand-written time with the same argument, so /0 is compared with /0 and
            // /1 with /1. Nothing is printed if that benchmark was filtered out or has a zero
            // time. A wall time of 3 ms against 2 ms prints as 1.50.
            auto hand = times_.find({"HandWrittenGles2", key.second});
            if (key.first == "HandWrittenGles2" || hand == times_.end() || hand->second.first <= 0 ||
                hand->second.second <= 0)
                continue;
            std::printf("ratio %s/%s / HandWrittenGles2/%s: wall %.2f, main-thread CPU %.2f\n", key.first.c_str(),
                        key.second.c_str(), key.second.c_str(), t.first / hand->second.first,
                        t.second / hand->second.second);
        }
    }

private:
    // (function, args) → (wall, CPU)
    std::map<std::pair<std::string, std::string>, std::pair<double, double>> times_;
};

}  // namespace

int main(int argc, char** argv) {
    // Takes the library's own flags out of argv, and must run before the benchmarks so that
    // filters and repetitions apply.
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
