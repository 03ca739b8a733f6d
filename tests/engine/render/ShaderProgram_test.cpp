// Shader programs and their uniforms, drawn and read back: each uniform kind reaches the shader,
// both standard programs draw in the same place, and a broken or missing shader falls back to the
// standard program with a `warn`. The blur asset really blurs.
#include <gtest/gtest.h>

#include "engine/base/Trace.hpp"
#include "engine/render/ProgramState.hpp"
#include "engine/render/ShaderProgram.hpp"
#include "tests/support/GlTestSupport.hpp"

using engine::Color4B;
using engine::ProgramState;
using engine::ShaderProgram;
using namespace rendertest;

namespace {

class ShaderTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        // Recording is switched on and then cleared once the base is up, so nothing traced while
        // it started counts as a warning of the test.
        engine::Trace::instance().setRecording(true);
        engine::Trace::instance().clear();
    }
    void TearDown() override {
        engine::Trace::instance().setRecording(false);
        GlTest::TearDown();
    }
    // Counts the warnings whose name contains the given text. The empty string is found in every
    // name, so warnings("") counts them all.
    int warnings(const std::string& name) {
        int n = 0;
        for (const auto& e : engine::Trace::instance().events())
            if (e.ev == "warn" && e["name"].asString().find(name) != std::string::npos) ++n;
        return n;
    }
    // Draws the picture alone in the scene and gives the colour at its middle: an 8 × 8 picture
    // with its corner at (100, 100) is probed at (104, 104). A null state draws with the standard
    // program.
    Color4B drawWith(ProgramState* state, engine::Texture* t) {
        scene().removeAllChildren();
        engine::Sprite* s = spriteAt(t, 100, 100);
        s->setProgramState(state);
        scene().addChild(s);
        drawFrame();
        return screenPixel(104, 104);
    }
};

// Builds a fragment shader that paints one expression over the whole sprite. The declaration
// "uniform float f;" with the colour "vec4(f, 0.0, 0.0, 1.0)" turns the value of f into the red
// that is read back.
std::string fragmentShowing(const std::string& declaration, const std::string& colour) {
    return "precision mediump float;\nvarying vec4 v_color;\nvarying vec2 v_texCoord;\n"
           "uniform sampler2D u_texture;\n" +
           declaration + "\nvoid main() { gl_FragColor = " + colour + "; }\n";
}

TEST_F(ShaderTest, EveryUniformKindReachesTheShader) {
    auto white = picture(8, 8, {255, 255, 255, 255});
    // The sprite draws `white`, so blue on the screen in the sampler case can only have come
    // through the second texture.
    auto second = picture(8, 8, {0, 0, 255, 255});
    struct Case {
        const char* what;
        std::string declaration, colour;
        // A plain function pointer, so the lambdas can't capture anything; the second texture is
        // handed to them as an argument instead.
        void (*set)(ProgramState&, engine::Texture*);
        Color4B expected;
    } cases[] = {
        {"float",
         "uniform float f;",
         "vec4(f, 0.0, 0.0, 1.0)",
         [](ProgramState& s, engine::Texture*) { s.setUniformFloat("f", 0.5f); },
         {128, 0, 0, 255}},
        {"vec2",
         "uniform vec2 v;",
         "vec4(v, 0.0, 1.0)",
         [](ProgramState& s, engine::Texture*) {
             // On the screen 0.25 becomes 0.25 * 255 = 63.75, so about 64, and 1.0 becomes 255.
             // Two different values show a swap of the components.
             s.setUniformVec2("v", {0.25f, 1.0f});
         },
         {64, 255, 0, 255}},
        {"vec4",
         "uniform vec4 v;",
         "v",
         [](ProgramState& s, engine::Texture*) { s.setUniformVec4("v", 0, 1, 0.5f, 1); },
         {0, 255, 128, 255}},
        {"int",
         "uniform int i;",
         "vec4(float(i) / 255.0, 0.0, 0.0, 1.0)",
         [](ProgramState& s, engine::Texture*) { s.setUniformInt("i", 200); },
         {200, 0, 0, 255}},
        {"sampler",
         "uniform sampler2D other;",
         "texture2D(other, v_texCoord)",
         [](ProgramState& s, engine::Texture* t) { s.setUniformSampler("other", 1, t); },
         {0, 0, 255, 255}},
    };
    for (const auto& c : cases) {
        auto* program = ShaderProgram::create(ShaderProgram::standardVertexSource(true),
                                              fragmentShowing(c.declaration, c.colour), c.what);
        auto* state = ProgramState::create(program);
        // The uniform is set before the program has drawn anything, so the state must keep the
        // value until the draw uses it.
        c.set(*state, second.get());
        Color4B got = drawWith(state, white.get());
        EXPECT_TRUE(near(got, c.expected))
            << c.what << ": expected " << describe(c.expected) << ", got " << describe(got);
    }
    // Checked once after the loop: a shader that fell back to the standard program would have left
    // a warning, whichever case it was.
    EXPECT_EQ(warnings(""), 0);
}

TEST_F(ShaderTest, ProgramWithoutProjectionDrawsWhereTheStandardOneDoes) {
    auto red = picture(10, 10, {255, 0, 0, 255});
    auto* noMvp = ProgramState::create(ShaderProgram::standard(ShaderProgram::Standard::PositionTextureColorNoMvp));
    // The cast gives both entries one type; a bare nullptr beside a ProgramState* would not
    // compile here. The null entry stands for the standard program.
    for (ProgramState* state : {static_cast<ProgramState*>(nullptr), noMvp}) {
        scene().removeAllChildren();
        // The sprite covers 700 to 709 across, far from the corner and the middle of the screen,
        // so a wrong projection would move it off the probes.
        engine::Sprite* s = spriteAt(red.get(), 700, 500);
        s->setProgramState(state);
        scene().addChild(s);
        drawFrame();
        const char* which = state ? "without projection" : "standard";
        EXPECT_TRUE(near(screenPixel(705, 505), {255, 0, 0, 255}))
            << which << ": got " << describe(screenPixel(705, 505));
        // Five pixels left of the sprite must stay black, which rules out a picture that is
        // stretched or shifted over the first probe.
        EXPECT_TRUE(near(screenPixel(695, 505), {0, 0, 0, 255}))
            << which << ": got " << describe(screenPixel(695, 505));
    }
}

TEST_F(ShaderTest, BrokenOrMissingShaderDrawsWithTheStandardProgram) {
    auto picture1 = picture(8, 8, {10, 200, 30, 255});
    // The fallback is compared with what the standard program really puts on the screen, not with
    // the bytes of the picture.
    Color4B standard = drawWith(nullptr, picture1.get());
    struct Case {
        const char* what;
        // The program is made inside the loop, after the trace is cleared, so its warning is
        // counted whether it comes at creation or at the first draw.
        ShaderProgram* (*make)();
    } cases[] = {
        {"fragment does not compile",
         [] {
             // The name `oops` is not declared, so this stage fails by itself while the vertex
             // stage is sound.
             return ShaderProgram::create(ShaderProgram::standardVertexSource(true), "void main() { oops }",
                                          "broken-fragment");
         }},
        {"vertex does not compile",
         [] {
             return ShaderProgram::create("attribute nonsense;", ShaderProgram::standardFragmentSource(),
                                          "broken-vertex");
         }},
        {"stages do not link",
         [] {
             // The fragment stage is valid alone, but it reads a varying that the vertex stage
             // does not write, so the failure comes at linking.
             return ShaderProgram::create(ShaderProgram::standardVertexSource(true),
                                          "precision mediump float; varying vec3 v_unknown; void main() { gl_FragColor "
                                          "= vec4(v_unknown, 1.0); }",
                                          "broken-link");
         }},
        {"file missing", [] { return ShaderProgram::createFromFiles("shader/NoSuch.vsh", "shader/NoSuch.fsh"); }},
    };
    for (const auto& c : cases) {
        engine::Trace::instance().clear();
        auto* state = ProgramState::create(c.make());
        Color4B got = drawWith(state, picture1.get());
        EXPECT_TRUE(near(got, standard)) << c.what << ": expected the standard " << describe(standard) << ", got "
                                         << describe(got);
        EXPECT_EQ(warnings(""), 1) << c.what << ": one warn";
        // Draws the same scene and state again. A program that was retried and reported at each
        // draw would bring the count to 2.
        drawFrame();
        EXPECT_EQ(warnings(""), 1) << c.what << ": warned once, not every frame";
    }
}

TEST_F(ShaderTest, ProgramMadeBeforeAnyContextBuildsOnFirstUse) {
    auto picture1 = picture(8, 8, {255, 255, 255, 255});
    stop();  // no context: a game scene set up without a renderer
    // The reference keeps the state alive while the context is stopped and started again.
    engine::RefPtr<ProgramState> state(ProgramState::create(ShaderProgram::create(
        ShaderProgram::standardVertexSource(true), fragmentShowing("uniform vec4 v;", "v"), "early")));
    // There is no context to send the value to yet; it stays in the state, where the two checks
    // below read it back.
    state->setUniformVec4("v", 1, 0, 1, 1);
    // Fatal on failure, since the next line reads through the pointer.
    ASSERT_NE(state->uniform("v"), nullptr);
    EXPECT_EQ(state->uniform("v")->values[2], 1.0f);
    start(960, 640);
    // The program is built during this draw, in the new context, and must get the value that was
    // set before: (1, 0, 1, 1) is magenta.
    Color4B got = drawWith(state.get(), picture1.get());
    EXPECT_TRUE(near(got, {255, 0, 255, 255})) << "expected magenta, got " << describe(got);
}

TEST_F(ShaderTest, BlurAssetSoftensASharpEdge) {
    // Left half white, right half black: blurred, the pixels next to the edge are in between.
    std::vector<std::uint8_t> px(64 * 8 * 4, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 64; ++x) {
            // Column 31 is the last white one and 32 the first black one.
            std::uint8_t v = x < 32 ? 255 : 0;
            std::size_t i = (static_cast<std::size_t>(y) * 64 + static_cast<std::size_t>(x)) * 4;
            px[i] = px[i + 1] = px[i + 2] = v;
            px[i + 3] = 255;
        }
    engine::RefPtr<engine::Texture> edge(new engine::Texture("edge", 64, 8, std::move(px), false));
    // A new texture comes with one reference and the RefPtr adds its own. Releasing the first
    // leaves the RefPtr as the one owner.
    edge->release();
    auto* program = ShaderProgram::createWithStandardVertex("Shaders/Blur.fsh", false);
    auto* state = ProgramState::create(program);
    // The size of the picture above; it has to change together with it.
    state->setUniformVec2("resolution", {64, 8});
    state->setUniformFloat("blurRadius", 4.0f);
    state->setUniformFloat("sampleNum", 7.0f);
    scene().removeAllChildren();
    // With its corner at (0, 0), a column on the screen is the same column in the picture.
    engine::Sprite* s = spriteAt(edge.get(), 0, 0);
    s->setProgramState(state);
    scene().addChild(s);
    drawFrame();
    // Both columns lie the same distance from the edge, one beyond the pixel that touches it. The
    // bounds mirror each other too: 255 - 140 = 115 and 255 - 250 = 5.
    int justLeft = screenPixel(30, 4).r, justRight = screenPixel(33, 4).r;
    EXPECT_GT(justLeft, 140) << "left of the edge stays light";
    EXPECT_LT(justLeft, 250) << "left of the edge is softened";
    EXPECT_GT(justRight, 5) << "right of the edge picks up light";
    EXPECT_LT(justRight, 115) << "right of the edge stays dark";
    // Column 10 is 22 columns away from the first black one.
    EXPECT_GT(screenPixel(10, 4).r, 250) << "far from the edge nothing changes";
    // Without this check a failed compile would be harder to tell from a wrong blur, since the
    // standard program would draw the sharp edge.
    EXPECT_EQ(warnings(""), 0) << "the blur asset compiles";
}

}  // namespace
